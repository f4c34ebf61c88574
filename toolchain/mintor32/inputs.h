// What Mintor32 takes from the task file and the option file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mintor {

inline constexpr std::size_t kMaxSockets = 5;

struct TaskImage {
  std::string chipName;
  std::uint32_t imageSize = 0;
  std::vector<std::uint8_t> image;
};

struct OptionInfo {
  std::string chipName;
  std::uint16_t cfgVersion = 0;
  std::uint16_t opnVersion = 0;
  std::uint32_t binaryOffset = 0;
  std::uint32_t binarySize = 0;
  std::uint32_t bodyOptionOffset = 0;
  std::vector<std::uint8_t> bodyOption;  // as long as its size field says
  std::optional<std::vector<std::uint8_t>> misc;
  std::uint32_t voiceOffset = 0;
  std::uint32_t voiceSize = 0;
  std::uint32_t memoryOffset = 0;
  std::uint32_t memorySize = 0;
  std::vector<std::vector<std::uint8_t>> sockets;
};

// Each gives 0 or a message number with `errorLine` set.
int ReadTaskFile(const std::string& path, TaskImage& task, std::string& errorLine);
int ReadOptionFile(const std::string& path, OptionInfo& info, std::string& errorLine);

// Both files, in the order a writer names them, and their chip names compared.
int ReadInputs(const std::string& taskPath, const std::string& optionPath, bool optionFirst, TaskImage& task,
               OptionInfo& info, std::string& errorLine);

}  // namespace mintor
