/*
 * Loads Spindle32 by its fixed name from the program folder and gets the machine by handing
 * GetExecMode's result straight back to SetExecMode. Open unloads and fails unless both exports
 * resolve and a machine comes back.
 */
#include "spindle_link.h"

#include <dlfcn.h>

#include "platform/paths.h"
#include "spindle/exports.h"

namespace ferry {

SpindleLink::~SpindleLink() { Free(); }

bool SpindleLink::Open(const std::string& programFolder) {
  const std::string path = plat::ResolveFixedName(programFolder, kSpindleLibrary);
  library_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) return false;
  const auto setMode = reinterpret_cast<decltype(&SetExecMode)>(::dlsym(library_, "SetExecMode"));
  const auto getMode = reinterpret_cast<decltype(&GetExecMode)>(::dlsym(library_, "GetExecMode"));
  if (setMode != nullptr && getMode != nullptr) machine_ = setMode(getMode());
  if (machine_ != nullptr) return true;
  Free();
  return false;
}

void SpindleLink::Free() {
  // Clearing both pointers makes any later Free, such as the destructor's, do nothing.
  if (library_ != nullptr) ::dlclose(library_);
  library_ = nullptr;
  machine_ = nullptr;
}

}  // namespace ferry
