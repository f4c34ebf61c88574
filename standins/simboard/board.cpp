/*
 * A small state machine over expect_. In Command each packet is decoded, logged, and either
 * refused or carried out. Commands that carry data switch expect_, so the packets after them go to
 * Data until remaining_ reaches zero. Replies wait in replies_ and go out one per NextReply; when
 * none wait, the running program's Poll refills the queue, and with nothing at all the answer is
 * busy. A program runs only once a reset finds a completed download.
 */
#include "board.h"

#include <cstdio>
#include <span>

#include "platform/binio.h"
#include "usb/mtp_image.h"

namespace simboard {
namespace {

std::string Hex(int value) {
  char text[8];
  // At least two uppercase digits: 10 gives "0A".
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// Little-endian: bytes 0x00, 0x02 give 0x200.
int Word(const usb::Packet& p, int at) { return p[at] | (p[at + 1] << 8); }

}  // namespace

Board::Board(BoardOptions options, ProgramFactory programs, PacketLog* log)
    : options_(std::move(options)), programs_(std::move(programs)), log_(log), program_(usb::kImageSize, 0) {}

void Board::HostChanged() {
  // Replies queued for the old host are dropped.
  replies_.clear();
  expect_ = Expect::Command;
}

void Board::Queue(const usb::Packet& p, std::string meaning) { replies_.push_back({p, std::move(meaning)}); }

void Board::Ack() {
  // With busyReplies 2 the queue gets busy, busy, ack.
  for (int i = 0; i < options_.busyReplies; ++i) Queue(usb::ReplyPacket(usb::ReplyKind::Busy), "busy");
  Queue(usb::ReplyPacket(usb::ReplyKind::Ack), "ack");
}

void Board::Refuse(char letter) {
  Queue(usb::ReplyPacket(usb::ReplyKind::Refusal, static_cast<std::uint8_t>(letter)),
        std::string("refusal '") + letter + "'");
}

void Board::Receive(const usb::Packet& p) {
  if (expect_ == Expect::Command) {
    Command(p);
  } else {
    // Data packets are logged here; Command logs command packets itself, after decoding their
    // meaning.
    if (log_) log_->Write(true, p, "data");
    Data(p);
  }
}

void Board::Command(const usb::Packet& p) {
  const auto log = [&](const std::string& meaning) {
    if (log_) log_->Write(true, p, meaning);
  };
  if (!usb::IsCommandFrame(p)) {
    log("not a command");
    Refuse('p');
    return;
  }
  const std::uint8_t cmd = p[0];
  std::string meaning;
  switch (cmd) {
    case usb::command::kPowerOn: meaning = "power on"; break;
    case usb::command::kPowerOff: meaning = "power off"; break;
    case usb::command::kReset: meaning = "reset"; break;
    case usb::command::kErase: meaning = "erase"; break;
    case usb::command::kTargetState: meaning = "state query"; break;
    case usb::command::kWriteBlock:
      meaning = "write block at " + Hex(Word(p, 2)) + " length " + std::to_string(Word(p, 4));
      break;
    case usb::command::kDownload: meaning = "download " + std::to_string(Word(p, 4)) + " bytes"; break;
    case usb::command::kOptionBlock: meaning = "option block"; break;
    case usb::command::kDebugInput: meaning = "debug input " + std::to_string(p[4]) + " bytes"; break;
    default: meaning = "unknown command"; break;
  }
  // Logged before the refusal check, so refused commands still show their meaning in the log.
  log(meaning);
  // A configured refusal wins over any command, known or not, and leaves all state unchanged.
  if (auto refusal = options_.refusals.find(cmd); refusal != options_.refusals.end()) {
    Refuse(refusal->second);
    return;
  }
  switch (cmd) {
    case usb::command::kPowerOn:
    case usb::command::kPowerOff:
      Ack();
      break;
    case usb::command::kReset:
      Ack();
      Reset();
      break;
    case usb::command::kErase:
      // Erase clears program memory and stops the program; the EEPROM and option block stay.
      std::fill(program_.begin(), program_.end(), 0);
      imageLoaded_ = false;
      running_.reset();
      Ack();
      break;
    case usb::command::kTargetState: {
      usb::Packet answer{};
      answer[0] = options_.idByte;
      answer[1] = options_.badId ? 1 : 0;
      // The state packet is queued before the acknowledge, so the host reads state, any busy
      // replies, then ack.
      Queue(answer, "state");
      Ack();
      break;
    }
    case usb::command::kWriteBlock:
      address_ = Word(p, 2);
      remaining_ = Word(p, 4);
      // A zero-length block write is only acknowledged and stays in Command.
      expect_ = remaining_ > 0 ? Expect::BlockData : Expect::Command;
      Ack();
      break;
    case usb::command::kDownload:
      imageLength_ = Word(p, 4);
      received_ = 0;
      lastImage_.clear();
      // Rounded up to whole download blocks: one block plus one byte takes two blocks of data.
      remaining_ = usb::PacketsFor(imageLength_) == 0 ? 0
                   : (imageLength_ + usb::kDownloadBlockSize - 1) / usb::kDownloadBlockSize * usb::kDownloadBlockSize;
      expect_ = remaining_ > 0 ? Expect::ImageData : Expect::Command;
      Ack();
      // A zero-length download finishes at once, marking an image loaded with an empty lastImage_.
      if (remaining_ == 0) FinishDownload();
      break;
    case usb::command::kOptionBlock:
      expect_ = Expect::OptionData;
      Ack();
      break;
    case usb::command::kDebugInput:
      input_.clear();
      // The count is one byte, so debug input is at most 255 bytes.
      remaining_ = p[4];
      if (remaining_ > 0) {
        expect_ = Expect::DebugInputData;
      } else {
        if (running_) running_->Input(input_);
        Ack();
      }
      break;
    default:
      Refuse('S');
      break;
  }
}

void Board::Data(const usb::Packet& p) {
  switch (expect_) {
    case Expect::BlockData: {
      const int n = std::min<int>(remaining_, usb::kPacketSize);
      // The address wraps at 16 bits; packet bytes past n are ignored.
      for (int i = 0; i < n; ++i) eeprom_[(address_ + i) & 0xFFFF] = p[i];
      address_ += n;
      remaining_ -= n;
      if (remaining_ == 0) {
        expect_ = Expect::Command;
        // The EEPROM copy is written once, after the block's last packet.
        SaveEeprom();
      }
      Ack();
      break;
    }
    case Expect::ImageData: {
      // Every packet is taken whole. Bytes past program memory are not stored there, and the
      // padding past imageLength_ stays out of lastImage_.
      for (std::size_t i = 0; i < usb::kPacketSize; ++i, ++received_) {
        if (received_ < static_cast<int>(program_.size())) program_[received_] = p[i];
        if (received_ < imageLength_) lastImage_.push_back(p[i]);
      }
      remaining_ -= usb::kPacketSize;
      // The acknowledge comes only when a whole download block has arrived, not after every
      // packet.
      if (received_ % usb::kDownloadBlockSize == 0) Ack();
      if (remaining_ == 0) {
        expect_ = Expect::Command;
        FinishDownload();
      }
      break;
    }
    case Expect::OptionData:
      option_ = p;
      expect_ = Expect::Command;
      Ack();
      break;
    case Expect::DebugInputData: {
      const int n = std::min<int>(remaining_, usb::kPacketSize);
      input_.insert(input_.end(), p.begin(), p.begin() + n);
      remaining_ -= n;
      if (remaining_ == 0) {
        expect_ = Expect::Command;
        if (running_) running_->Input(input_);
        Ack();
      }
      break;
    }
    // Receive never sends a packet here in this state.
    case Expect::Command:
      break;
  }
}

// A copy of a memory for whoever watches the board; one that cannot be written
// is said, and the board goes on as a real one would.
void Board::KeepCopy(const std::string& path, const char* what, const std::vector<std::uint8_t>& bytes) {
  if (path.empty()) return;
  if (!plat::WriteFileAtomic(path, std::span<const std::uint8_t>(bytes.data(), bytes.size()), plat::Flush::kNone))
    std::fprintf(stderr, "simboard: cannot write the %s %s: %s\n", what, path.c_str(), plat::WriteFailureReason().c_str());
}

void Board::FinishDownload() {
  imageLoaded_ = true;
  KeepCopy(options_.imagePath, "image", lastImage_);
}

void Board::SaveEeprom() { KeepCopy(options_.eepromPath, "EEPROM", eeprom_); }

void Board::Reset() {
  // With no loaded image or no factory, running_ becomes null, which also ends any program that
  // was running.
  running_ = imageLoaded_ && programs_ ? programs_(program_) : nullptr;
  if (running_) running_->Start();
}

usb::Packet Board::NextReply() {
  // The program is polled only when the queue is empty, so the board's own replies always go
  // first.
  if (replies_.empty() && running_) {
    for (OutPacket& out : running_->Poll()) replies_.push_back(std::move(out));
  }
  OutPacket reply = replies_.empty() ? OutPacket{usb::ReplyPacket(usb::ReplyKind::Busy), "busy"} : replies_.front();
  if (!replies_.empty()) replies_.pop_front();
  if (log_) log_->Write(false, reply.packet, reply.meaning);
  return reply.packet;
}

}  // namespace simboard
