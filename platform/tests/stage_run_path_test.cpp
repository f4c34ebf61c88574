// Every program and library of the program folder finds the project's
// libraries only inside the installation: its run path names folders by
// $ORIGIN, never one above the program folder (a library planted beside a
// copied installation would run as its user) nor an absolute build path (a
// planting place once the tree moves). System libraries need no entry.
#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The run path entries (DT_RPATH and DT_RUNPATH) of a 64-bit ELF file, or
// nullopt when the file is no ELF file.
std::optional<std::vector<std::string>> RunPaths(const fs::path& file) {
  // Read in one piece: the programs of a sanitizer build are large.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (size < static_cast<std::streamoff>(sizeof(Elf64_Ehdr))) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size) || bytes.compare(0, SELFMAG, ELFMAG) != 0) return std::nullopt;
  std::vector<std::string> found;
  EXPECT_EQ(ELFCLASS64, bytes[EI_CLASS]) << file;
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  const auto section = [&](std::size_t index) {
    Elf64_Shdr s{};
    const std::size_t at = header.e_shoff + index * header.e_shentsize;
    if (index < header.e_shnum && at + sizeof s <= bytes.size()) std::memcpy(&s, bytes.data() + at, sizeof s);
    return s;
  };
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr dynamic = section(i);
    if (dynamic.sh_type != SHT_DYNAMIC) continue;
    const Elf64_Shdr strings = section(dynamic.sh_link);
    for (std::size_t at = dynamic.sh_offset; at + sizeof(Elf64_Dyn) <= dynamic.sh_offset + dynamic.sh_size; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry;
      std::memcpy(&entry, bytes.data() + at, sizeof entry);
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag != DT_RPATH && entry.d_tag != DT_RUNPATH) continue;
      const std::string list(bytes.c_str() + strings.sh_offset + entry.d_un.d_val);
      // An empty entry, at either end or between two colons, means the current folder.
      std::size_t start = 0;
      for (;;) {
        const std::size_t colon = list.find(':', start);
        found.push_back(list.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
      }
    }
  }
  return found;
}

// Whether `entry`, in the run path of a file in `folder`, names a folder
// inside the program folder `stage` by $ORIGIN.
bool InsideTheInstallation(const std::string& entry, const fs::path& folder, const fs::path& stage) {
  std::string rest;
  if (entry.starts_with("$ORIGIN"))
    rest = entry.substr(7);
  else if (entry.starts_with("${ORIGIN}"))
    rest = entry.substr(9);
  else
    return false;
  if (!rest.empty() && rest[0] != '/') return false;
  const fs::path target = (folder / ("." + rest)).lexically_normal();
  const fs::path inside = target.lexically_relative(stage);
  return !inside.empty() && *inside.begin() != "..";
}

TEST(ProgramFolder, EveryRunPathStaysInsideTheInstallation) {
  const char* stageVariable = std::getenv("BRIS_STAGE");
  ASSERT_NE(nullptr, stageVariable);
  const fs::path stage = fs::path(stageVariable).lexically_normal();
  std::vector<std::string> programs;
  for (const auto& item : fs::recursive_directory_iterator(stage)) {
    if (!item.is_regular_file() || item.is_symlink()) continue;
    const auto entries = RunPaths(item.path());
    if (!entries) continue;
    const std::string shown = item.path().lexically_relative(stage).string();
    programs.push_back(shown);
    for (const std::string& entry : *entries)
      EXPECT_TRUE(InsideTheInstallation(entry, item.path().parent_path(), stage))
          << shown << " searches '" << entry << "' for libraries";
  }
  // The check means something only when it saw the programs the issue is about.
  std::vector<const char*> expected = {"brisbc", "usblink-probe", "Bin/simboard", "Bin/TetherW32",
                                       "libmodcatalog.so", "libusblink.so", "Bin/libSpindle32.so"};
  if (BRIS_WITH_GUI) expected.insert(expected.end(), {"BrisStudio2", "KinemoraIII"});
  for (const char* program : expected)
    EXPECT_NE(std::find(programs.begin(), programs.end(), program), programs.end()) << program << " is not staged";
}

// The rule itself, on the entries earlier builds wrote.
TEST(ProgramFolder, OnlyOriginEntriesThatStayInsideAreAccepted) {
  const fs::path stage = "/opt/bris/stage";
  struct Case {
    const char* entry;
    const char* folder;
    bool inside;
  } cases[] = {{"$ORIGIN", "/opt/bris/stage", true},         {"$ORIGIN/..", "/opt/bris/stage/Bin", true},
               {"${ORIGIN}/..", "/opt/bris/stage/Bin", true},  {"$ORIGIN/Bin", "/opt/bris/stage", true},
               {"$ORIGIN/..", "/opt/bris/stage", false},       {"$ORIGIN/../..", "/opt/bris/stage/Bin", false},
               {"/opt/bris/stage", "/opt/bris/stage", false},  {"", "/opt/bris/stage", false},
               {"$ORIGINAL", "/opt/bris/stage", false},        {"/usr/lib/x86_64-linux-gnu", "/opt/bris/stage", false}};
  for (const Case& c : cases) EXPECT_EQ(c.inside, InsideTheInstallation(c.entry, c.folder, stage)) << c.entry << " in " << c.folder;
}

}  // namespace
