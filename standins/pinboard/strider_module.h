// The frame-playing servo modules: they load a stored frame, play it on
// every servo, and take an offset per channel.
#pragma once
#include "module.h"

namespace pinboard {

class StriderModule : public Module {
 public:
  using Module::Module;
  bool Take(uint8_t command, const std::vector<uint8_t>& arguments, ModuleSide& bus) override;
};

}  // namespace pinboard
