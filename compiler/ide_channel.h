// The channel to the IDE window: ToolReport messages with the compiler's
// sender kind, or the debugger output (standard error) when no window was named.
#pragma once
#include <cstdint>
#include <string_view>

namespace brisbc {

class IdeChannel {
 public:
  static constexpr std::uint16_t kStarted = 1;
  static constexpr std::uint16_t kText = 2;
  static constexpr std::uint16_t kFinished = 0x8000;

  void SetWindow(std::uint32_t window) { window_ = window; }
  // One text line, sent as it is (the texts carry their own line feed).
  void SendText(std::string_view text) const;
  // A status; without a window the trace line "QUILL(0x%04x,0x%04x)".
  void SendStatus(std::uint16_t type, std::uint16_t value) const;

 private:
  std::uint32_t window_ = 0;
};

}  // namespace brisbc
