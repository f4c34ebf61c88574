// The files of the endpoints in the per-user folder: per handle a lock file
// (held with flock by the owner for the endpoint's life, so a dead owner is
// detected without trusting process ids), the socket, and an info file with
// class and title for FindWindow.
#pragma once
#include <optional>
#include <string>
#include <vector>
#include "platform/message.h"

namespace plat::msg::registry {

// The endpoint folder, created when missing; nullopt when it cannot be made,
// is not a plain folder, is owned by another user or is open to others.
std::optional<std::string> UsableFolder(std::string* why = nullptr);

std::string SocketPath(const std::string& folder, Handle h);

struct Claim {
  Handle handle = 0;
  int lockFd = -1;
};
// Takes a free handle (or one whose owner died) and holds its lock.
std::optional<Claim> ClaimHandle(const std::string& folder);
// Removes the endpoint's files and lets go of its lock.
void Release(const std::string& folder, const Claim& claim);

// True while a process holds the handle's lock.
bool IsLive(const std::string& folder, Handle h);
// Removes the files of a handle whose owner has gone.
void ReclaimIfDead(const std::string& folder, Handle h);

// Class and title, replaced atomically so a reader never sees half of them.
bool WriteInfo(const std::string& folder, Handle h, const std::string& className, const std::string& title);
struct Info {
  std::string className;
  std::string title;
};
std::optional<Info> ReadInfo(const std::string& folder, Handle h);
// Handles that have an info file (live or not).
std::vector<Handle> ListedHandles(const std::string& folder);

}  // namespace plat::msg::registry
