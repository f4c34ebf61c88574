// The simulated board's side of the packet protocol: it takes the host's
// packets, carries out the commands on its memories (program, EEPROM, option
// block) and queues its replies; a read with nothing queued goes to the
// running program, else it answers busy. A frame whose second byte is not
// the complement of its first is refused with 'p', an unknown command with 'S'.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "board_options.h"
#include "board_program.h"
#include "packet_log.h"

namespace simboard {

// Makes the program that runs an image; null when nothing runs.
using ProgramFactory = std::function<std::unique_ptr<BoardProgram>(const std::vector<std::uint8_t>& image)>;

class Board {
 public:
  Board(BoardOptions options, ProgramFactory programs, PacketLog* log = nullptr);

  // A host connected or went away: the protocol waits for a command again.
  // The memories and the running program stay, as on a board that is unplugged.
  void HostChanged();
  void Receive(const usb::Packet& packet);
  usb::Packet NextReply();

  const std::vector<std::uint8_t>& ProgramMemory() const { return program_; }
  const std::vector<std::uint8_t>& LastImage() const { return lastImage_; }
  const std::vector<std::uint8_t>& Eeprom() const { return eeprom_; }
  const usb::Packet& OptionBlock() const { return option_; }
  bool Running() const { return running_ != nullptr; }

 private:
  enum class Expect { Command, BlockData, ImageData, OptionData, DebugInputData };
  void Command(const usb::Packet& p);
  void Data(const usb::Packet& p);
  void Queue(const usb::Packet& p, std::string meaning);
  void Ack();
  void Refuse(char letter);
  void KeepCopy(const std::string& path, const char* what, const std::vector<std::uint8_t>& bytes);
  void FinishDownload();
  void SaveEeprom();
  void Reset();

  BoardOptions options_;
  ProgramFactory programs_;
  PacketLog* log_;
  std::deque<OutPacket> replies_;
  Expect expect_ = Expect::Command;
  int address_ = 0;         // next EEPROM byte of a block write
  int remaining_ = 0;       // bytes still to come of the command under way
  int received_ = 0;        // image bytes received
  int imageLength_ = 0;
  std::vector<std::uint8_t> input_;
  std::vector<std::uint8_t> program_;
  std::vector<std::uint8_t> lastImage_;
  bool imageLoaded_ = false;
  std::vector<std::uint8_t> eeprom_ = std::vector<std::uint8_t>(0x10000, 0);
  usb::Packet option_{};
  std::unique_ptr<BoardProgram> running_;
};

}  // namespace simboard
