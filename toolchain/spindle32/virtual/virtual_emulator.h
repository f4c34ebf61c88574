// A virtual emulator for the tests and the probe program: four memory spaces,
// core and trace boards, I/O boards, static RAM or two flash lanes, behind
// both the adaptor channel and the driver channel. It logs every frame and
// request it is given.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adaptor.h"
#include "driver.h"

namespace spindle {

class VirtualEmulator {
 public:
  VirtualEmulator();

  // Installs this emulator behind the library's adaptor and driver channels.
  static std::shared_ptr<VirtualEmulator> Install();

  std::vector<std::uint8_t>& Space(int space) { return spaces_[space]; }
  std::uint16_t ProgramWord(std::uint32_t address) const;

  bool flash = false;          // program memory in two flash lanes instead of static RAM
  int answeringSpeed = 1;      // on the driver, the slowest connection speed that answers
  bool adaptorPresent = true;  // false: the adaptor does not open
  bool failWrites = false;     // every adaptor write fails
  // A byte lane whose stored bits come out wrong in every element (-1: none).
  int failingLane = -1;
  // A system-space address whose stored bits come out wrong (-1: none).
  long failingSystemAddress = -1;

  struct Request {
    std::uint32_t code;
    std::vector<std::uint8_t> input;
  };
  std::vector<std::vector<std::uint8_t>> frames;  // every frame written to the adaptor
  std::vector<Request> requests;                  // every driver request
  int speed = 0;
  std::string Log() const;  // one line a frame: hexadecimal bytes

  // Channel sides.
  bool AdaptorWrite(const std::vector<std::uint8_t>& frame);
  std::vector<std::uint8_t> pendingReply;
  bool DriverRequest(std::uint32_t code, const std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& output);

 private:
  std::uint8_t ReadByte(int space, std::uint32_t address, int lane);
  void WriteByte(int space, std::uint32_t address, std::uint8_t value, int lane);
  void FlashCycle(int lane, std::uint16_t address, std::uint8_t value);
  void Reply(std::uint8_t code, const std::vector<std::uint8_t>& data);

  std::vector<std::uint8_t> spaces_[4];
  int flashStep_[2] = {0, 0};
  std::uint32_t driverAddress_ = 0;
  std::uint8_t driverControl_[3] = {};
  bool configuration_ = false;
};

}  // namespace spindle
