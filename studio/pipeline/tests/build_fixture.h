// A program folder of our own per test (Bin, Include, Lib and the toolchain
// INI), chip files packed as the installation packs them, and TMP pointed
// where a test wants it.
#pragma once
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "scratch_folder.h"
#include "toolshared/cfgcontainer.h"

namespace studio::testing {

namespace fs = std::filesystem;

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TMP and the three tool variables are saved before anything changes them, so TearDown can put
    // back each value or its absence.
    savedTmp_ = Env("TMP");
    for (const char* name : {"VKBIN", "VKINCLUDE", "VKLIB"}) savedToolEnv_.push_back(Env(name));
    // With TMP unset, a test that never calls UseTmp gets BuildTempFolder's fallback.
    unsetenv("TMP");
    // Each test gets a new scratch folder; TearDown resets it only after the environment is
    // restored.
    scratch_.emplace();
    for (const char* folder : {"prog/Bin", "prog/Include", "prog/Lib", "src", "tmp"})
      fs::create_directories(Path(folder));
    // The INI starts with its area code and an empty Path section, which project construction is
    // expected to fill.
    plat::testing::WriteBytes(Path("prog/Bin/VK-Sorrel.INI"), "[Area Code]\r\nArea=0\r\n\r\n[Path]\r\n");
  }
  void TearDown() override {
    Restore("TMP", savedTmp_);
    const char* names[] = {"VKBIN", "VKINCLUDE", "VKLIB"};
    // savedToolEnv_ is indexed in the order SetUp pushed the same three names, so the two lists
    // must stay in step.
    for (std::size_t i = 0; i < 3; ++i) Restore(names[i], savedToolEnv_[i]);
    scratch_.reset();
  }

  std::string Path(const std::string& relative) const { return *scratch_ / relative; }
  QString QPath(const std::string& relative) const { return QString::fromStdString(Path(relative)); }
  void Write(const std::string& relative, const std::string& bytes) const {
    plat::testing::WriteBytes(Path(relative), bytes);
  }
  std::string Read(const std::string& relative) const { return plat::testing::ReadBytes(Path(relative)); }
  // symlink_status counts a link as existing even when what it leads to is gone.
  bool Exists(const std::string& relative) const { return fs::exists(fs::symlink_status(Path(relative))); }

  // Stores a plain chip configuration text as prog/Bin/<chip>.CFG.
  void WriteChip(const std::string& chip, const std::string& plainText) const {
    // The chip text is stored scrambled, so CMCUConfig::Load has to undo the scrambling to read
    // it.
    const std::vector<std::uint8_t> stored =
        toolshared::ScrambleCfgText({reinterpret_cast<const std::uint8_t*>(plainText.data()), plainText.size()});
    Write("prog/Bin/" + chip + ".CFG", std::string(stored.begin(), stored.end()));
  }

  // The last argument 1 overwrites any TMP a test set before.
  void UseTmp(const std::string& relative) const { setenv("TMP", Path(relative).c_str(), 1); }

 private:
  static std::optional<std::string> Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

  std::optional<plat::testing::ScratchFolder> scratch_;
  std::optional<std::string> savedTmp_;
  std::vector<std::optional<std::string>> savedToolEnv_;
};

}  // namespace studio::testing
