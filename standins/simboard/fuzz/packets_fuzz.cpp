// The board's packets as the simulated board takes them from the host: the
// input is cut into 8-byte packets, every reply drained after each one.
#include <cstdint>
#include <cstring>
#include <memory>

#include "board.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  simboard::BoardOptions options;
  options.busyReplies = size > 0 ? data[0] % 3 : 0;
  simboard::Board board(options, [](const std::vector<std::uint8_t>&) { return nullptr; });
  for (std::size_t at = 0; at < size; at += usb::kPacketSize) {
    usb::Packet packet{};
    std::memcpy(packet.data(), data + at, std::min(usb::kPacketSize, size - at));
    board.Receive(packet);
    // A quiet board answers with an all-zero packet; never more than a few queued.
    for (int i = 0; i < 64 && board.NextReply() != usb::Packet{}; ++i) {
    }
    (void)usb::ClassifyReply(packet);
  }
  return 0;
}
