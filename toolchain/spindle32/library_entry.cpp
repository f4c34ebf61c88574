// Loading and unloading the library: a process counts as a user of the shared
// state from the moment it loads the library until it unloads it.
#include "library_state.h"

namespace {

__attribute__((constructor)) void OnLibraryLoad() { spindle::Shared(); }

__attribute__((destructor)) void OnLibraryUnload() { spindle::DetachShared(); }

}  // namespace
