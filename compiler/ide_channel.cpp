#include "ide_channel.h"

#include <cstdio>

#include "platform/toolreport.h"

namespace brisbc {

namespace {
// Handles are 16-bit here; the IDE passes only the low bits of its own.
plat::msg::Handle HandleOf(std::uint32_t window) { return static_cast<plat::msg::Handle>(window & 0xFFFF); }
}  // namespace

void IdeChannel::SendText(std::string_view text) const {
  if (HandleOf(window_) == 0) {
    // Buffered: a source full of errors writes its lines in few calls;
    // every status flushes them.
    std::fwrite(text.data(), 1, text.size(), stderr);
    return;
  }
  plat::report::SendText(HandleOf(window_), plat::report::kBrisCompiler, text, kText);
}

void IdeChannel::SendStatus(std::uint16_t type, std::uint16_t value) const {
  if (HandleOf(window_) == 0) {
    std::fprintf(stderr, "QUILL(0x%04x,0x%04x)\n", type, value);
    std::fflush(stderr);
    return;
  }
  plat::report::SendValue(HandleOf(window_), plat::report::kBrisCompiler, type, value);
}

}  // namespace brisbc
