// Exclusive creation of a file under a name that nobody holds yet, for the
// temporary-file helpers (CreateUniqueFile, CreateUniqueTempFile).
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace plat::detail {

// 16 hexadecimal digits another user cannot guess, for names nobody can foresee.
std::string RandomHex();

// Tries makeName(1), makeName(2), ... up to maxTries in `folder`, creating the
// first free name with O_EXCL and `mode` (before the umask). Returns the open
// descriptor and sets `path`, or -1 with errno telling why (EEXIST when every
// candidate was taken).
int OpenUniqueFile(std::string_view folder, std::string (*makeName)(unsigned counter, void* ctx),
                   void* ctx, unsigned maxTries, std::string& path, mode_t mode = 0666);

// The same for "<prefix><RandomHex()><suffix>", of this user's alone (mode
// 0600): the temporary files that nobody can foresee.
int OpenRandomFile(std::string_view folder, std::string_view prefix, std::string_view suffix, std::string& path);

}  // namespace plat::detail
