// The board's module bus at one data address, and the modules plugged into
// it. The chip sends a frame as its length and then its bytes (the module's
// id, the command, its arguments); the module of that id takes it, and a
// read gives the next byte of its answer. An id no module has takes no
// frame and answers nothing: a read then gives 255, as on an open bus. A
// frame that its module cannot take is reported ('U').
//
// Its lines of the devices file (after "module"):
//   <id> lcd[: <keys>]                  a display, and the keys it answers
//   <id> servo16                        a servo module of sixteen channels
//   <id> strider                        a frame-playing servo module
//   <id> load <channel>: <values>       what GetLoad reads on a servo module's
//                                       channel, in turn (the last repeats)
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "module.h"

struct avr_t;

namespace pinboard {

class ModuleBus : public ModuleSide {
 public:
  ModuleBus(avr_t* avr, uint16_t address, std::function<uint32_t()> now,
            std::function<void(const std::vector<uint8_t>&)> post, std::function<void(const std::string&)> log);
  // A module line of the devices file (the words after "module"); false
  // when it cannot be read.
  bool Read(const std::string& line);

  uint32_t NowMs() const override { return now_(); }
  void Answer(const std::vector<uint8_t>& bytes) override { answer_.assign(bytes.begin(), bytes.end()); }
  void Post(const std::vector<uint8_t>& report) override { post_(report); }

 private:
  static void Written(avr_t*, uint16_t, uint8_t value, void* self);
  static uint8_t Give(avr_t*, uint16_t, void* self);
  void Deliver();

  std::function<uint32_t()> now_;
  std::function<void(const std::vector<uint8_t>&)> post_;
  std::function<void(const std::string&)> log_;
  std::map<uint8_t, std::unique_ptr<Module>> modules_;
  std::vector<uint8_t> frame_;
  std::size_t length_ = 0;  // the frame's length; 0 while the next byte is a length
  std::deque<uint8_t> answer_;
};

}  // namespace pinboard
