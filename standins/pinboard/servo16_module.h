// The servo module of sixteen channels. A servo set to a position stands
// there at once; one told to move goes from where it stands to the position
// evenly over the move's time on the board's clock, and moves until then. A
// channel's load is what the world states for it, read after read, the last
// repeating (0 when it states none).
#pragma once
#include <array>
#include <map>

#include "module.h"

namespace pinboard {

class Servo16Module : public Module {
 public:
  using Module::Module;
  // The loads channel `channel` reports, in turn.
  void SetLoads(int channel, std::vector<int> loads) { if (channel >= 0 && channel < static_cast<int>(channels_.size())) channels_[channel].loads = std::move(loads); }
  bool Take(uint8_t command, const std::vector<uint8_t>& arguments, ModuleSide& bus) override;

 private:
  struct Channel {
    unsigned from = 0, to = 0;  // the move's start and end positions
    uint32_t start = 0, time = 0;  // when it began and how long it takes, in ms
    std::vector<int> loads;
    std::size_t loadsRead = 0;

    bool Moving(uint32_t now) const { return now - start < time; }
    unsigned Position(uint32_t now) const;
    // Stands at `position` from `now` on.
    void Stand(unsigned position) { from = to = position, time = 0; }
  };
  std::array<Channel, 16> channels_;
};

}  // namespace pinboard
