// Folders and sockets that only this user can reach. A folder in a place
// others can write (/tmp, a shared TMP) is only used when it is ours and
// closed to everyone else; a peer on a socket is only served when it runs as
// this user.
#pragma once
#include <optional>
#include <string>

namespace plat {

// `path` as a folder of this user with mode 0700, made so when missing;
// nullopt when it is something else (a link, a file, another user's folder,
// a folder open to others) or cannot be made, with `why` saying which.
std::optional<std::string> EnsurePrivateFolder(const std::string& path, std::string* why = nullptr);

// `path` with its links resolved, when no other user can move, remove or
// replace it or a folder on the way to it, so that a folder checked once stays
// the folder checked: each of them belongs to root or this user, and one that
// others may write has the sticky bit. nullopt otherwise, with `why` naming
// the first folder that fails.
std::optional<std::string> SafeRealPath(const std::string& path, std::string* why = nullptr);

// True when something of another user's stands at `path`.
bool TakenByAnotherUser(const std::string& path);

// `foreseeable`, a name in a folder others can write (/tmp/brisvane-<uid>),
// unless another user took it first. Then a folder of this user's, mode 0700,
// named `foreseeable` with an ending nobody can guess: made by the first
// program that needs it and found by every other program of this user on the
// same machine through a record in the user's own cache folder
// ($XDG_CACHE_HOME/Brisvane, else ~/.cache/Brisvane). Once recorded, that
// folder is the answer while it exists and is this user's alone, whatever
// becomes of `foreseeable` meanwhile, so that programs started later meet
// those started before. `foreseeable` itself when no such record can be
// kept, for the caller to refuse as before.
std::string UntakenPlace(const std::string& foreseeable);

// True when the process at the other end of the connected Unix socket `fd`
// runs as this process's user.
bool PeerIsThisUser(int fd);

}  // namespace plat
