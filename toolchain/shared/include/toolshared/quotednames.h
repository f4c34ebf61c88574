// Names in double quotes taken from the end of a command line, as the loader,
// the BOT generator and the task-file patcher read theirs.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace toolshared {

// The texts between the last 2 x `count` double quotes, in their order on the
// line; nothing when fewer quotes stand there.
std::optional<std::vector<std::string_view>> LastQuotedNames(std::string_view text, std::size_t count);

}  // namespace toolshared
