// Reaping children that are still ending when their parent is done with them:
// the event loop waits for each to end, so none stays behind as a zombie.
#pragma once
#include "platform/process.h"

namespace plat::qt {

// Takes over `child`; once it has ended the event loop of this thread reaps it.
void ReapWhenEnded(ChildProcess child);

}  // namespace plat::qt
