/*
 * Each of the three frame commands is taken only with its exact argument count and becomes a text
 * line through Line; anything else returns false.
 */
#include "strider_module.h"

namespace pinboard {

bool StriderModule::Take(uint8_t command, const std::vector<uint8_t>& a, ModuleSide& bus) {
  if (command == 0x10 && a.size() == 1) Line(bus, "loadframe " + std::to_string(a[0]));
  else if (command == 0x11 && a.empty()) Line(bus, "runallservo");
  else if (command == 0x12 && a.size() == 2) Line(bus, "setposoffset " + std::to_string(a[0]) + " " + std::to_string(a[1]));
  else return false;
  return true;
}

}  // namespace pinboard
