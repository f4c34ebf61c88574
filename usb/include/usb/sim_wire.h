// How the simulated board and its client talk over the stream socket
// "simboard.sock" in the per-user endpoint folder. After connecting, the
// client reads one greeting byte: kGreetingReady, or kGreetingBusy when the
// board serves another program (then the board hangs up). Then the client
// sends requests and the board answers every read request with one packet:
//   kWriteRequest + 8 bytes   a packet for the board (no answer)
//   kReadRequest              the board's next packet (8 bytes back)
#pragma once
#include <chrono>
#include <string>

namespace usb::sim {

inline constexpr char kSocketName[] = "simboard.sock";
inline constexpr char kGreetingReady = 'B';
inline constexpr char kGreetingBusy = 'X';
inline constexpr char kWriteRequest = 'W';
inline constexpr char kReadRequest = 'R';
// The board answers at once; a longer silence means it is gone or hung.
inline constexpr std::chrono::milliseconds kReplyLimit{3000};

// The socket's path in the per-user endpoint folder.
std::string SocketPath();

}  // namespace usb::sim
