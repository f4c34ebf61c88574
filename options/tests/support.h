// Helpers for the option library's tests: a recorder of message boxes and
// models parsed from small configuration texts.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chipconfig.h"
#include "texts.h"

namespace options::test {

// Records every message box while it lives.
class Messages {
 public:
  Messages() {
    SetMessageSink([this](const std::string& text) { shown.push_back(text); });
  }
  ~Messages() { SetMessageSink(nullptr); }
  std::vector<std::string> shown;
};

inline OptionModel Parse(const std::string& text, int socketFilter = 0) {
  OptionModel model;
  model.socketFilter = socketFilter;
  ParseChipConfig(model, text);
  return model;
}

// A scratch folder removed at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("opttest-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  std::string Folder() const { return path_.string() + "/"; }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

}  // namespace options::test
