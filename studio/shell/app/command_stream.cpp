/*
 * Splits arriving bytes into zero-ended commands and confirmation bytes. An unended command is
 * carried in pending_ across calls. Once a command would pass kMostCommandBytes, the buffer is
 * freed and nothing more is read.
 */
#include "app/command_stream.h"

#include <utility>

namespace studio {

bool CommandStream::Take(std::string_view bytes, std::vector<Piece>& pieces) {
  while (!overlong_ && !bytes.empty()) {
    // A confirmation byte counts only between commands; inside one it is part of the command.
    if (pending_.empty() && bytes.front() == kCommandsConfirmed) {
      pieces.push_back({true, {}});
      bytes.remove_prefix(1);
      continue;
    }
    const std::size_t end = bytes.find('\0');
    const std::string_view part = bytes.substr(0, end);
    if (pending_.size() + part.size() > kMostCommandBytes) {
      overlong_ = true;
      pending_.clear();
      pending_.shrink_to_fit();
      break;
    }
    pending_ += part;
    if (end == std::string_view::npos) break;
    pieces.push_back({false, std::exchange(pending_, {})});
    bytes.remove_prefix(end + 1);
  }
  return !overlong_;
}

}  // namespace studio
