// Fixture objects and a scratch folder for the library engine's tests.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "objlib/library_manager.h"
#include "toolshared/objectwriter.h"

namespace objlib::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline toolshared::McuInformation TwoByteChip() {
  toolshared::McuInformation chip;
  chip.widthCode = 1;
  chip.fill = 0x3FFF;
  chip.romLast = 0x0FFF;
  chip.mainRam = {0x0000, 0x00FF, 0};
  return chip;
}

// A module with one code section of `codeBytes` (alignment code `align`), one
// data section of 4 bytes and the given publics in the code section.
inline toolshared::ObjectModuleWriter FixtureObject(const std::string& name, const std::vector<std::string>& publics,
                                                    std::uint16_t codeBytes = 0x10, unsigned align = 1) {
  toolshared::ObjectModuleWriter w;
  w.Theadr(name).McuInfo(TwoByteChip()).Coment(1, "VK58G21").LNames({"CODE", "data", "code_" + name, "data_" + name});
  w.SegDef({toolshared::SegmentAttributes(align, 1), 0, codeBytes, 3, 1});
  w.SegDef({toolshared::SegmentAttributes(1, 0), 0, 4, 4, 2});
  std::vector<toolshared::PublicEntry> entries;
  for (std::size_t i = 0; i < publics.size(); ++i) entries.push_back({publics[i], static_cast<std::uint16_t>(i), 0});
  if (!entries.empty()) w.PubDef(1, entries);
  w.LeData(1, 0, {0x01, 0x02, 0x03, 0x04});
  return w.ModEnd();
}

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a '/': the folder is one level, which the end removes whole.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = fs::temp_directory_path() / ("objlib-test-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    manager_.SetWorkFolder(dir_.string());
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string SaveObject(const std::string& file, const toolshared::ObjectModuleWriter& w) const {
    EXPECT_TRUE(w.Save(Path(file)));
    return Path(file);
  }
  static Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  }
  // A new library with the fixture objects added in order.
  std::string LibraryWith(const std::vector<std::pair<std::string, std::vector<std::string>>>& objects) {
    const std::string lib = Path("test.lib");
    EXPECT_TRUE(manager_.Create(lib));
    for (const auto& [file, publics] : objects) {
      const std::string stem = file.substr(0, file.find('.'));
      EXPECT_TRUE(manager_.Add(lib, SaveObject(file, FixtureObject(stem, publics)), file));
    }
    return lib;
  }
  std::vector<std::string> TakeShown() { return std::exchange(shown_, {}); }
  // What lies in the work folder beside libraries and objects: a copy or a
  // temporary file a write left behind.
  std::vector<std::string> LeftOver() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      std::string extension = entry.path().extension().string();
      for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!entry.is_directory() && extension != ".lib" && extension != ".obj")
        names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path dir_;
  std::vector<std::string> shown_;
  LibraryManager manager_{[this](const std::string& text) { shown_.push_back(text); }};
};

}  // namespace objlib::testing
