// A module on the board's module bus as the bus hands it frames: a module
// model takes a frame's command and arguments, answers what the chip reads
// next, and reports what it was told as its record gives it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pinboard {

// What a module reaches on the bus: the board's clock, the answer the chip
// reads next, and the mailbox (mailbox.h gives the reports' kinds).
class ModuleSide {
 public:
  virtual ~ModuleSide() = default;
  virtual uint32_t NowMs() const = 0;
  virtual void Answer(const std::vector<uint8_t>& bytes) = 0;
  virtual void Post(const std::vector<uint8_t>& report) = 0;
};

class Module {
 public:
  explicit Module(uint8_t id) : id_(id) {}
  virtual ~Module() = default;
  // A frame for this module; false when it has no such command or the
  // arguments are not the command's.
  virtual bool Take(uint8_t command, const std::vector<uint8_t>& arguments, ModuleSide& bus) = 0;

 protected:
  // A command as the record shows it: its words, then `bytes` as bytes.
  void Line(ModuleSide& bus, const std::string& words, const std::vector<uint8_t>& bytes = {}) const;
  uint8_t id() const { return id_; }

 private:
  uint8_t id_;
};

// A Word of the frame, low byte first.
inline unsigned WordAt(const std::vector<uint8_t>& bytes, std::size_t at) {
  return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace pinboard
