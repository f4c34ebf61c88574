/*
 * Checks each display command's number and argument count, then passes it through `bus`: most as a
 * named line, characters and bitmap parts as reports, the key query as an answer.
 */
#include "lcd_module.h"

namespace pinboard {

namespace {

// Numbered up from kClear = 1, so kKey is 11.
enum : uint8_t {
  kClear = 0x01, kLocate, kBacklight, kFont, kChar, kLeft, kRight, kBitmap, kRow, kChars, kKey
};

}  // namespace

// Every command but the eight characters and the key query carries two bytes.
bool LcdModule::Take(uint8_t command, const std::vector<uint8_t>& a, ModuleSide& bus) {
  const std::size_t wanted = command == kChars ? 8 : command == kKey ? 0 : 2;
  // A command out of range or with the wrong count returns false and is not taken.
  if (command < kClear || command > kKey || a.size() != wanted) return false;
  const auto n = [&](std::size_t i) { return " " + std::to_string(a[i]); };
  switch (command) {
    case kClear: Line(bus, "clear"); break;
    case kLocate: Line(bus, "locate" + n(0) + n(1)); break;
    case kBacklight: Line(bus, "backlight" + n(0)); break;
    case kFont: Line(bus, "font" + n(0)); break;
    case kChar: bus.Post({'P', id(), a[0]}); break;
    case kLeft: Line(bus, "left" + n(0)); break;
    case kRight: Line(bus, "right" + n(0)); break;
    case kBitmap: bus.Post({'B', id(), a[0], a[1]}); break;
    case kRow: bus.Post({'R', id(), a[0]}); break;
    case kChars: Line(bus, "chars", a); break;
    // Keys {3, 7} answer 3, then 7, then 0 each time.
    case kKey: bus.Answer({pressed_ < keys_.size() ? keys_[pressed_++] : uint8_t{0}}); break;
  }
  return true;
}

}  // namespace pinboard
