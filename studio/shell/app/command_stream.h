// What a later start sends the first instance (single_instance.h), read as
// it arrives: commands each ended by a zero byte, and the byte that confirms
// all the commands taken so far. A peer that sends more of one command than
// any start sends is to be dropped: its bytes are not kept without end.
#pragma once
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace studio {

// The byte a start sends once all its commands are taken. No command begins with it.
inline constexpr char kCommandsConfirmed = '\6';

class CommandStream {
 public:
  // An open command's path, each byte at most three in UTF-8 (a byte of a
  // name that is no UTF-8 becomes a replacement character), in its frame.
  static constexpr std::size_t kMostCommandBytes = 3 * PATH_MAX + 64;

  struct Piece {
    bool confirmed = false;  // the confirmation; else a command
    std::string command;
  };
  // Reads `bytes`, adding what they end to `pieces` in order. False once a
  // command has passed kMostCommandBytes: nothing more is read.
  bool Take(std::string_view bytes, std::vector<Piece>& pieces);
  // The bytes of a command not yet ended.
  std::size_t Pending() const { return pending_.size(); }

 private:
  std::string pending_;
  bool overlong_ = false;
};

}  // namespace studio
