// A scratch folder for one linker test, fixture objects, and runs of the real program.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "toolshared/objectwriter.h"
#include "tooltesting/tool_run.h"

namespace tether::testing {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A chip with two-byte ROM words, 16K words of ROM (banks 0 and 1) and RAM
// banks 0 and 1.
inline toolshared::McuInformation TestChip() {
  toolshared::McuInformation chip;
  chip.widthCode = 1;
  chip.fill = 0x3FFF;
  chip.romFirst = 0;
  chip.romLast = 0x3FFF;
  chip.further = 0x0010;
  chip.mainRam = {0x0000, 0x00FF, 0x00};
  chip.ramBanks = {{0x0100, 0x01FF, 0x00}};
  return chip;
}

// Names 1 "CODE", 2 "DATA", 3 "code_a", 4 "data_a"; sections 1 (code, private)
// and 2 (data, local).
inline toolshared::ObjectModuleWriter ModuleStart(const std::string& name,
                                                  const toolshared::McuInformation& chip = TestChip()) {
  toolshared::ObjectModuleWriter w;
  w.Theadr(name).McuInfo(chip).Coment(1, "VK58G21").LNames({"CODE", "DATA", "code_" + name, "data_" + name});
  w.SegDef({toolshared::SegmentAttributes(1, 0), 0, 0x20, 3, 1});
  w.SegDef({toolshared::SegmentAttributes(1, 3), 0, 0x04, 4, 2});
  return w;
}

class LinkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tether-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "lib");
    setenv("VKLIB", (dir_ / "lib").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Quoted(const std::string& name) const { return "\"" + Path(name) + "\""; }

  std::string Save(const std::string& name, toolshared::ObjectModuleWriter& w) const {
    EXPECT_TRUE(w.Save(Path(name)));
    return Path(name);
  }
  std::string WriteText(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }

  // Runs the linker with a report window; `commandText` follows "/HIDE=%08x ".
  static tooltesting::ToolRun Link(const std::string& commandText) {
    return tooltesting::RunToolWithWindow(TETHERW32_PATH, commandText);
  }
  // The text reports of a run.
  static Lines Texts(const tooltesting::ToolRun& run) {
    Lines texts;
    for (const std::string& line : run.Described())
      if (line.rfind("4 text ", 0) == 0) texts.push_back(line.substr(7));
    return texts;
  }

  fs::path dir_;
};

}  // namespace tether::testing
