// What later starts send the first instance, read in pieces of any size:
// however the bytes arrive, the same commands and confirmations come out in
// the same order, each command whole and without its end, and no more than
// one command's bytes are kept while the peer has not ended it. The first
// byte sets the size of the pieces the rest arrives in.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_stream.h"

namespace {

using studio::CommandStream;

bool Read(std::string_view bytes, std::size_t piece, std::vector<CommandStream::Piece>& pieces) {
  CommandStream stream;
  bool fits = true;
  for (std::size_t at = 0; fits && at < bytes.size(); at += piece) {
    fits = stream.Take(bytes.substr(at, piece), pieces);
    if (stream.Pending() > CommandStream::kMostCommandBytes) std::abort();
  }
  return fits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = std::size_t{data[0]} + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<CommandStream::Piece> whole, pieces;
  const bool fits = Read(bytes, bytes.size() + 1, whole);
  if (Read(bytes, piece, pieces) != fits || pieces.size() != whole.size()) std::abort();
  // The pieces put back together are the bytes they were read from.
  std::string again;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (pieces[i].confirmed != whole[i].confirmed || pieces[i].command != whole[i].command) std::abort();
    const std::string& command = whole[i].command;
    if (command.find('\0') != std::string::npos || command.size() > CommandStream::kMostCommandBytes) std::abort();
    if (whole[i].confirmed && !command.empty()) std::abort();
    again += whole[i].confirmed ? std::string(1, studio::kCommandsConfirmed) : command + '\0';
  }
  if (bytes.substr(0, again.size()) != again) std::abort();
  return 0;
}
