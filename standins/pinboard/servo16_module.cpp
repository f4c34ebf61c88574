/*
 * Carries out the servo module's bus commands on sixteen channel records, checked against the
 * bus's millisecond clock. Each command's argument count is checked first, then the channel byte
 * is range-checked and picked out. A channel is then set to stand, started on a timed move, or
 * asked for its state. A moving servo's position is worked out from the move's start, end and time
 * when asked, so nothing updates it tick by tick. Commands that change a servo also pass a text
 * line to Line, and queries answer through bus.Answer.
 */
#include "servo16_module.h"

#include <algorithm>

namespace pinboard {

namespace {

// The commands are numbered in order from 0x01, each one more than the one before.
enum : uint8_t { kSetPosition = 0x01, kGetPosition, kMove, kSetSpeed, kIsMoving, kGetLoad, kRelease, kStop };

// Two bytes, low byte first, and any bits above 16 are dropped: 0x1234 gives {0x34, 0x12}.
std::vector<uint8_t> Word(unsigned w) { return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)}; }

}  // namespace

unsigned Servo16Module::Channel::Position(uint32_t now) const {
  if (!Moving(now)) return to;
  const long way = static_cast<long>(to) - static_cast<long>(from);
  // The difference is signed, so a move can go down as well as up. From 100 to 200 over 1000 ms,
  // 250 ms in gives 100 + 100*250/1000 = 125. Moving is false when time is 0, so this division
  // never meets zero.
  return static_cast<unsigned>(static_cast<long>(from) + way * static_cast<long>(now - start) / static_cast<long>(time));
}

// The first argument of every command but Stop is the channel.
bool Servo16Module::Take(uint8_t command, const std::vector<uint8_t>& a, ModuleSide& bus) {
  // Move's six bytes hold the channel, the target word from byte 1 and the time word from byte 4;
  // SetSpeed's speed is byte 2.
  static const std::map<uint8_t, std::size_t> kArguments = {{kSetPosition, 3}, {kGetPosition, 1}, {kMove, 6},
                                                            {kSetSpeed, 3},    {kIsMoving, 1},    {kGetLoad, 1},
                                                            {kRelease, 1},     {kStop, 0}};
  const auto wanted = kArguments.find(command);
  // An unknown command or a wrong count returns false without touching any channel.
  if (wanted == kArguments.end() || a.size() != wanted->second) return false;
  // Sixteen channels: a channel past them is no channel of this module.
  if (!a.empty() && a[0] >= channels_.size()) return false;
  const uint32_t now = bus.NowMs();
  const std::string channel = a.empty() ? "" : std::to_string(a[0]);
  // Only Stop has no arguments, so c is null only in the one case that never uses it.
  Channel* c = a.empty() ? nullptr : &channels_[a[0]];
  switch (command) {
    case kSetPosition:
      c->Stand(WordAt(a, 1));
      Line(bus, "setposition " + channel + " " + std::to_string(WordAt(a, 1)));
      break;
    case kGetPosition: bus.Answer(Word(c->Position(now))); break;
    case kMove:
      // A new move starts from where the servo is now, so a move given mid-move goes on without a
      // jump.
      c->from = c->Position(now);
      c->to = WordAt(a, 1);
      c->start = now;
      c->time = WordAt(a, 4);
      Line(bus, "move " + channel + " " + std::to_string(c->to) + " " + std::to_string(c->time));
      break;
    case kSetSpeed: Line(bus, "setspeed " + channel + " " + std::to_string(a[2])); break;
    case kIsMoving: bus.Answer({c->Moving(now) ? uint8_t{1} : uint8_t{0}}); break;
    case kGetLoad: {
      // loadsRead grows on every read and the index is clamped to the last entry: loads {5, 7}
      // read as 5, 7, 7, 7...
      const int load = c->loads.empty() ? 0 : c->loads[std::min(c->loadsRead++, c->loads.size() - 1)];
      // A negative load goes out in two's complement: -1 is sent as 0xFFFF.
      bus.Answer(Word(static_cast<unsigned>(load) & 0xFFFF));
      break;
    }
    case kRelease:
      // A limp servo stays where it is.
      c->Stand(c->Position(now));
      Line(bus, "release " + channel);
      break;
    case kStop:
      for (Channel& each : channels_) each.Stand(each.Position(now));
      Line(bus, "stop");
      break;
  }
  return true;
}

}  // namespace pinboard
