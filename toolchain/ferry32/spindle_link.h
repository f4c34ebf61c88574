// Spindle32 loaded from Ferry32's own folder, with the current shared
// execution mode selected again to get the machine.
#pragma once
#include <string>

#include "spindle/machine.h"

namespace ferry {

// "SPINDLE32.dll" beside the loader.
inline constexpr const char* kSpindleLibrary = "libSpindle32.so";

class SpindleLink {
 public:
  SpindleLink() = default;
  ~SpindleLink();
  SpindleLink(const SpindleLink&) = delete;
  SpindleLink& operator=(const SpindleLink&) = delete;

  // False when the library does not load, lacks an export or gives no machine.
  bool Open(const std::string& programFolder);
  spindle::Machine& Machine() { return *machine_; }
  // Frees the library; the machine is neither closed nor deleted.
  void Free();

 private:
  void* library_ = nullptr;
  spindle::Machine* machine_ = nullptr;
};

}  // namespace ferry
