// The display module: text of 4 rows and 20 columns, bitmaps, and a keypad
// whose keys it answers GetKey with, one each, 0 once they run out.
#pragma once
#include "module.h"

namespace pinboard {

class LcdModule : public Module {
 public:
  LcdModule(uint8_t id, std::vector<uint8_t> keys) : Module(id), keys_(std::move(keys)) {}
  bool Take(uint8_t command, const std::vector<uint8_t>& arguments, ModuleSide& bus) override;

 private:
  std::vector<uint8_t> keys_;
  std::size_t pressed_ = 0;
};

}  // namespace pinboard
