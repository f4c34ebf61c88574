// Where this user's programs leave each other notes.
#pragma once
#include <optional>
#include <string>

namespace plat::detail {

// The user's own cache folder, closed to others ($XDG_CACHE_HOME/Brisvane,
// else ~/.cache/Brisvane): the one place where programs of this user can leave
// each other a note that nobody else can write or swap. Made when missing only
// for a program that leaves a note (`make`).
std::optional<std::string> RecordFolder(bool make);

}  // namespace plat::detail
