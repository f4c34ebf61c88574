// What a batch of writes or look-ups costs, in lines the INI document parses,
// stores or steps over in a search: a write or a look-up costs the same however
// long the file is, so n of them go through the file a few times, never n times.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ini_document.h"
#include "platform/ini.h"
#include "scratch_folder.h"

namespace {

namespace ini = plat::ini;
using plat::testing::ScratchFolder;
using plat::testing::WriteBytes;

constexpr int kItems = 3000;
// The file is read, indexed and stored once or twice: a few visits per line.
constexpr std::size_t kVisitsPerLine = 4;

// A file of `sections` sections, each with `keys` keys "k<i>".
std::string FileOf(int sections, int keys) {
  std::string b;
  for (int s = 0; s < sections; ++s) {
    b += "[S" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < keys; ++k) b += "k" + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
    b += "\r\n";
  }
  return b;
}

TEST(IniCost, ABatchGoesThroughTheFileAFewTimesWhateverItsLength) {
  struct Case {
    const char* what;
    std::string before;
    std::function<bool(const std::string&)> run;
  };
  // Every text first: the entries point into them.
  std::vector<std::string> names, values;
  for (int i = 0; i < kItems; ++i) {
    names.push_back("K" + std::to_string(i));
    values.push_back("  Frame" + std::to_string(i % 250) + " : 1 , 1000");
  }
  const auto batch = [&](const char* section, ini::Start start, bool sectionPerItem = false) {
    return [&, section, start, sectionPerItem](const std::string& file) {
      std::vector<ini::Entry> entries;
      for (int i = 0; i < kItems; ++i)
        entries.push_back({sectionPerItem ? std::string_view(names[i]) : section, names[i], values[i], true});
      return ini::WriteStrings(file, entries, start);
    };
  };
  const Case cases[] = {
      {"a long list into an empty file", FileOf(1, kItems), batch("FRAMES", ini::Start::kEmpty)},
      {"new keys at the end of the first of two long sections", FileOf(2, kItems), batch("s0", ini::Start::kFile)},
      {"every key of a long section again, in another case", FileOf(1, kItems), batch("S0", ini::Start::kFile)},
      {"a new section per write", FileOf(1, kItems), batch("", ini::Start::kFile, true)},
      {"look-ups of every key of a long section", FileOf(1, kItems),
       [&](const std::string& file) {
         const ini::Snapshot snapshot(file);
         bool all = true;
         for (int i = 0; i < kItems; ++i) all = all && snapshot.ReadString("s0", names[i]) == std::to_string(i);
         return all;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    const std::string file = dir / "long.ini";
    WriteBytes(file, c.before);
    const std::size_t lines = 2 * kItems + 3 + kItems;  // the file's before and what the batch adds at most
    const std::size_t start = ini::detail::LineVisits();
    ASSERT_TRUE(c.run(file));
    EXPECT_LE(ini::detail::LineVisits() - start, kVisitsPerLine * lines);
  }
}

}  // namespace
