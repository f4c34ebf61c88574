/*
 * Simulates the emulator's hardware in memory as four spaces, each element stored as eight byte
 * lanes, and answers through two channel sides. AdaptorSide hands each written frame to
 * AdaptorWrite, which takes the command from byte 2, a little-endian 16-bit parameter from bytes
 * 3–4 and data from byte 5 on, then reads or stores lanes and queues a reply for AdaptorSide::Read
 * to drain. DriverSide forwards requests to DriverRequest, which keeps an address and three
 * control bytes between calls. Each frame or request is logged before it is interpreted. Both
 * sides hold a shared_ptr to the emulator, so it lives as long as the installed channels.
 */
#include "virtual_emulator.h"

#include <algorithm>
#include <cstdio>

#include "registers.h"
#include "spaces.h"

namespace spindle {
namespace {

// Byte j of element a sits at index a * kLanes + j, so lane 1 of element 3 is index 25.
constexpr std::size_t kLanes = 8;  // bytes kept per element of every space

// Little-endian read: bytes 34 12 give 0x1234; with fewer than two bytes left it returns 0, so a
// short frame reads as a zero parameter.
std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return at + 1 < b.size() ? static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8)) : 0;
}
// Low half first; if only the low half fits, the high half reads 0.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

// Open succeeds only while adaptorPresent is set.
class AdaptorSide : public AdaptorChannel {
 public:
  explicit AdaptorSide(std::shared_ptr<VirtualEmulator> e) : e_(std::move(e)) {}
  bool Open(const char*) override { return e_->adaptorPresent; }
  bool Write(std::span<const std::uint8_t> bytes) override {
    return e_->AdaptorWrite(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  // Never waits: it hands out what pendingReply holds, possibly fewer than count bytes or none,
  // and removes what it gave, so a reply is read once.
  bool Read(std::uint8_t* to, std::size_t count, std::size_t& got) override {
    got = std::min(count, e_->pendingReply.size());
    std::copy_n(e_->pendingReply.begin(), got, to);
    e_->pendingReply.erase(e_->pendingReply.begin(), e_->pendingReply.begin() + static_cast<std::ptrdiff_t>(got));
    return true;
  }
  void SetTimeouts(int, int) override {}
  // Unread reply bytes are dropped, so a reopened channel starts empty.
  void Close() override { e_->pendingReply.clear(); }

 private:
  std::shared_ptr<VirtualEmulator> e_;
};

class DriverSide : public DriverChannel {
 public:
  explicit DriverSide(std::shared_ptr<VirtualEmulator> e) : e_(std::move(e)) {}
  bool Request(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
               std::uint32_t& returned) override {
    std::vector<std::uint8_t> out;
    const bool ok = e_->DriverRequest(code, std::vector<std::uint8_t>(input.begin(), input.end()), out);
    // DriverRequest always fills four bytes, so returned is the smaller of 4 and the caller's
    // buffer size.
    returned = static_cast<std::uint32_t>(std::min(out.size(), output.size()));
    std::copy_n(out.begin(), returned, output.begin());
    return ok;
  }

 private:
  std::shared_ptr<VirtualEmulator> e_;
};

}  // namespace

VirtualEmulator::VirtualEmulator() {
  // Every space starts zeroed.
  for (auto& space : spaces_) space.assign(kSpaceElements * kLanes, 0);
  auto& sys = spaces_[kSystemSpace];
  sys[kCoreType * kLanes] = 0x80;
  sys[kCoreVersion * kLanes] = 0x01;
  sys[kTraceType * kLanes] = 0xA0;
  sys[kTraceVersion * kLanes] = 0x01;
  auto& data = spaces_[kDataSpace];
  // Each socket's two bytes go in lane 0 of two consecutive elements; only socket 0 gets bytes
  // other than 0xFF.
  for (int s = 0; s < 4; ++s) {
    const std::size_t base = (kSocketBase + kSocketStride * s) * kLanes;
    data[base] = s == 0 ? 0x41 : 0xFF;
    data[base + kLanes] = s == 0 ? 0x01 : 0xFF;
  }
}

std::shared_ptr<VirtualEmulator> VirtualEmulator::Install() {
  auto emulator = std::make_shared<VirtualEmulator>();
  SetAdaptorChannel(std::make_unique<AdaptorSide>(emulator));
  SetDriverChannel(std::make_unique<DriverSide>(emulator));
  return emulator;
}

// Lane 0 is the low byte and lane 1 the high byte of the word.
std::uint16_t VirtualEmulator::ProgramWord(std::uint32_t address) const {
  const auto& p = spaces_[kProgramSpace];
  return static_cast<std::uint16_t>(p[address * kLanes] | (p[address * kLanes + 1] << 8));
}

// Each frame shows at most its first 16 bytes; a 20-byte frame ends with "... (20 bytes)".
std::string VirtualEmulator::Log() const {
  std::string log;
  // " %02X" needs three characters plus the terminator.
  char hex[4];
  for (const auto& frame : frames) {
    for (std::size_t i = 0; i < frame.size() && i < 16; ++i) {
      std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", frame[i]);
      log += hex;
    }
    if (frame.size() > 16) log += " ... (" + std::to_string(frame.size()) + " bytes)";
    log += '\n';
  }
  return log;
}

std::uint8_t VirtualEmulator::ReadByte(int space, std::uint32_t address, int lane) {
  // An out-of-range address or lane reads 0 instead of indexing past the space.
  if (address >= kSpaceElements || lane < 0 || lane >= static_cast<int>(kLanes)) return 0;
  return spaces_[space][address * kLanes + lane];
}

void VirtualEmulator::WriteByte(int space, std::uint32_t address, std::uint8_t value, int lane) {
  // Out-of-range writes are dropped without notice.
  if (address >= kSpaceElements || lane < 0 || lane >= static_cast<int>(kLanes)) return;
  if (space == kProgramSpace && flash) return;  // flash takes only its command cycles
  // Flipping bit 0 makes a verify read differ: 0x5A written to the failing lane is stored as 0x5B.
  if (lane == failingLane) value ^= 0x01;
  if (space == kSystemSpace && static_cast<long>(address) == failingSystemAddress) value ^= 0x01;
  spaces_[space][address * kLanes + lane] = value;
}

// Erase: AA 55 80 AA 55 10; program one byte: AA 55 A0, then the byte; F0
// or 90 after AA 55 end the sequence.
void VirtualEmulator::FlashCycle(int lane, std::uint16_t address, std::uint8_t value) {
  // Each lane keeps its own step, so the two flash lanes can be partway through different
  // sequences.
  int& step = flashStep_[lane];
  switch (step) {
    case 0: step = value == 0xAA ? 1 : 0; break;
    // A repeated AA keeps the sequence at step 1 instead of restarting it.
    case 1: step = value == 0x55 ? 2 : (value == 0xAA ? 1 : 0); break;
    // 80 goes on to the erase branch; A0 goes to step 6, where the next byte is programmed.
    case 2: step = value == 0x80 ? 3 : (value == 0xA0 ? 6 : 0); break;
    case 3: step = value == 0xAA ? 4 : 0; break;
    case 4: step = value == 0x55 ? 5 : 0; break;
    case 5:
      // Erase fills only this lane of program space with 0xFF; the other lane keeps its bytes.
      if (value == 0x10)
        for (std::size_t a = 0; a < kSpaceElements; ++a) spaces_[kProgramSpace][a * kLanes + lane] = 0xFF;
      step = 0;
      break;
    default:  // the byte to program
      // The value replaces the stored byte outright and skips WriteByte, so the failing-lane
      // setting does not apply here.
      spaces_[kProgramSpace][static_cast<std::size_t>(address) * kLanes + lane] = value;
      step = 0;
      break;
  }
}

void VirtualEmulator::Reply(std::uint8_t code, const std::vector<std::uint8_t>& data) {
  // Any earlier unread reply is replaced; the two zero bytes put the reply code at byte 2, as in
  // frames.
  pendingReply = {0, 0, code};
  pendingReply.insert(pendingReply.end(), data.begin(), data.end());
}

bool VirtualEmulator::AdaptorWrite(const std::vector<std::uint8_t>& frame) {
  frames.push_back(frame);
  // The frame is logged even when the write fails; a failed write queues no reply.
  if (failWrites || frame.size() < 3) return false;
  const std::uint8_t command = frame[2];
  const std::uint32_t parameter = U16(frame, 3);
  // A 4-byte frame gives empty data and, since U16 needs two bytes, a parameter of 0.
  const std::vector<std::uint8_t> data(frame.begin() + std::min<std::size_t>(5, frame.size()), frame.end());
  // Reads count lanes of one element: count 2 at 0x10 returns lanes 0 and 1; lanes past 7 read 0.
  auto lanes = [&](int space, std::uint32_t address, std::size_t count) {
    std::vector<std::uint8_t> out;
    for (std::size_t j = 0; j < count; ++j) out.push_back(ReadByte(space, address, static_cast<int>(j)));
    return out;
  };
  // Element-major: address 5, count 2, width 2 returns (5,0), (5,1), (6,0), (6,1).
  auto elements = [&](int space, std::uint32_t address, std::size_t count, std::size_t width) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < count; ++i)
      for (std::size_t j = 0; j < width; ++j)
        out.push_back(ReadByte(space, static_cast<std::uint32_t>(address + i), static_cast<int>(j)));
    return out;
  };
  // Goes through WriteByte, so bounds, the flash guard and failing bits all apply.
  auto store = [&](int space, std::uint32_t address, const std::uint8_t* bytes, std::size_t count, std::size_t width) {
    for (std::size_t i = 0; i < count; ++i)
      for (std::size_t j = 0; j < width; ++j)
        WriteByte(space, static_cast<std::uint32_t>(address + i), bytes[i * width + j], static_cast<int>(j));
  };
  const auto& sys = spaces_[kSystemSpace];
  const auto& ram = spaces_[kDataSpace];
  // Read commands reply with 0x80 plus the command; write commands queue no reply.
  switch (command) {
    case 0x00: Reply(0x80, lanes(kProgramSpace, parameter, data.empty() ? 0 : data[0])); break;
    // 0x01 reads lane 0 and 0x02 lane 1 of one program element.
    case 0x01: case 0x02: Reply(static_cast<std::uint8_t>(0x80 + command), {ReadByte(kProgramSpace, parameter, command - 1)}); break;
    case 0x03: Reply(0x83, elements(kProgramSpace, parameter, U16(data, 0), 2)); break;
    // With no count byte this reads one lane, where 0x00, 0x06 and 0x08 read none.
    case 0x04: Reply(0x84, lanes(kDataSpace, parameter, data.empty() ? 1 : data[0])); break;
    case 0x05: Reply(0x85, elements(kDataSpace, parameter, U16(data, 0), 1)); break;
    case 0x06: Reply(0x86, lanes(kTraceSpace, parameter, data.empty() ? 0 : data[0])); break;
    case 0x07: Reply(0x87, elements(kTraceSpace, parameter, U16(data, 0), 5)); break;
    case 0x08: Reply(0x88, lanes(kSystemSpace, parameter, data.empty() ? 0 : data[0])); break;
    // data[0] is the width; the element count sits in data bytes 1–2.
    case 0x09: Reply(0x89, elements(kSystemSpace, parameter, U16(data, 1), data.empty() ? 1 : data[0])); break;
    case 0x10: store(kProgramSpace, parameter, data.data(), 1, data.size()); break;
    case 0x11: case 0x12:
      if (!data.empty()) {
        // In flash mode the byte feeds the flash sequence of lane 0 or 1 instead of being stored.
        if (flash) FlashCycle(command - 0x11, static_cast<std::uint16_t>(parameter), data[0]);
        else WriteByte(kProgramSpace, parameter, data[0], command - 0x11);
      }
      break;
    // Pairs fill lanes 0 and 1 of consecutive elements; an odd trailing byte is ignored.
    case 0x13: store(kProgramSpace, parameter, data.data(), data.size() / 2, 2); break;
    case 0x14: case 0x17: {
      // These write the array directly, so neither the flash guard nor the failing-lane setting
      // affects them.
      auto& p = spaces_[kProgramSpace];
      for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        p[(parameter + i / 2) * kLanes] = data[i];
        p[(parameter + i / 2) * kLanes + 1] = data[i + 1];
      }
      break;
    }
    case 0x18: store(kDataSpace, parameter, data.data(), 1, data.size()); break;
    case 0x19: store(kDataSpace, parameter, data.data(), data.size(), 1); break;
    case 0x1A: store(kTraceSpace, parameter, data.data(), 1, data.size()); break;
    case 0x1B: store(kTraceSpace, parameter, data.data(), data.size() / 5, 5); break;
    // The first data byte is skipped; the rest become lanes of one system element.
    case 0x1C: if (!data.empty()) store(kSystemSpace, parameter, data.data() + 1, 1, data.size() - 1); break;
    case 0x1E:
      // data[0] is the width, and the check keeps the division off zero; width 2 with 5 more bytes
      // stores two elements and drops the last byte.
      if (!data.empty() && data[0] > 0) store(kSystemSpace, parameter, data.data() + 1, (data.size() - 1) / data[0], data[0]);
      break;
    case 0x20:
      // Seven bytes, each from lane 0 of its system register.
      Reply(0xC0, {sys[kCoreType * kLanes], sys[kCoreVersion * kLanes], sys[kUcStatus * kLanes], sys[kTraceType * kLanes],
                   sys[kTraceVersion * kLanes], sys[kControlPort * kLanes], sys[kTraceStatus * kLanes]});
      break;
    // The program counter's low byte comes from data space and its high byte from system space;
    // the reply code is 0xC1 or 0xC2.
    case 0x21: case 0x22: Reply(static_cast<std::uint8_t>(0xA0 + command), {ram[kPcLow * kLanes], sys[kPcHigh * kLanes]}); break;
    // At most 32 option bytes are returned, whatever the parameter asks.
    case 0x23: Reply(0xC3, elements(kDataSpace, kResourceOptions, std::min<std::uint32_t>(parameter, 32), 1)); break;
    case 0x24: {
      std::vector<std::uint8_t> id = {sys[kCoreType * kLanes], sys[kCoreVersion * kLanes], sys[kTraceType * kLanes],
                                      sys[kTraceVersion * kLanes]};
      // Four board bytes plus two per socket make a 12-byte reply.
      for (int s = 0; s < 4; ++s) {
        id.push_back(ram[(kSocketBase + kSocketStride * s) * kLanes]);
        id.push_back(ram[(kSocketBase + kSocketStride * s + 1) * kLanes]);
      }
      Reply(0xC4, id);
      break;
    }
    case 0x31: configuration_ = true; break;
    case 0x32: configuration_ = false; break;
    case 0x33: {
      // The parameter is stored as the first two option bytes, low first, ahead of the data.
      std::vector<std::uint8_t> options = {static_cast<std::uint8_t>(parameter), static_cast<std::uint8_t>(parameter >> 8)};
      options.insert(options.end(), data.begin(), data.end());
      store(kDataSpace, kResourceOptions, options.data(), options.size(), 1);
      break;
    }
    default: break;
  }
  // Any frame of three or more bytes succeeds, including unknown commands.
  return true;
}

bool VirtualEmulator::DriverRequest(std::uint32_t code, const std::vector<std::uint8_t>& input,
                                    std::vector<std::uint8_t>& output) {
  requests.push_back({code, input});
  // Every request yields four bytes, zero unless a case sets byte 0.
  output.assign(4, 0);
  // The speed is read before this request runs, so a new speed takes effect from the next request.
  const bool answering = speed >= answeringSpeed;
  const bool autoIncrement = ReadByte(kSystemSpace, kAutoIncrement, 0) == 2;
  switch (code) {
    case kDriverSetSpeed: speed = input.empty() ? 0 : input[0]; break;
    case kDriverReadByte:
      // Input words are space (low two bits), address and lane; it reads 0 until speed reaches
      // answeringSpeed.
      output[0] = answering ? ReadByte(static_cast<int>(U16(input, 0) & 3), U16(input, 2), static_cast<int>(U16(input, 4))) : 0;
      break;
    case kDriverWriteByte:
      // Writes happen at any speed.
      WriteByte(static_cast<int>(U16(input, 0) & 3), U16(input, 2), static_cast<std::uint8_t>(U16(input, 4)),
                static_cast<int>(U16(input, 6)));
      break;
    case kDriverSetAddress: driverAddress_ = U16(input, 0); break;
    // Control bytes select the space, the lane and, for nibble reads, which half.
    case kDriverSetControl: std::copy_n(input.begin(), std::min<std::size_t>(3, input.size()), driverControl_); break;
    case kDriverSetData: {
      const std::uint8_t value = input.empty() ? 0 : input[0];
      const int lane = driverControl_[1];
      // Lane 0 then lane 1 fills one word, because only a lane-1 write advances the address; the
      // write skips WriteByte.
      if (autoIncrement) {
        spaces_[driverControl_[0] & 3][driverAddress_ * kLanes + lane] = value;
        if (lane == 1) ++driverAddress_;
      } else if (flash) {
        FlashCycle(lane & 1, static_cast<std::uint16_t>(driverAddress_), value);
      }
      break;
    }
    case kDriverReadNibble: {
      const std::uint8_t byte = ReadByte(kProgramSpace, driverAddress_, driverControl_[1]);
      // A stored 0xA7 gives 7 when control byte 2 is 0, otherwise 0xA.
      output[0] = driverControl_[2] == 0 ? byte & 0x0F : byte >> 4;
      break;
    }
    case kDriverFastDownload: {
      // Space in bytes 2–3, first element in 4–5, count in 6–9, words from byte 10; the loop stops
      // at count or at the end of input.
      const std::uint32_t space = U16(input, 2), first = U16(input, 4), count = U32(input, 6);
      for (std::uint32_t i = 0; i < count && 10 + 2 * i + 1 < input.size(); ++i) {
        WriteByte(static_cast<int>(space & 3), first + i, input[10 + 2 * i], 0);
        WriteByte(static_cast<int>(space & 3), first + i, input[11 + 2 * i], 1);
      }
      break;
    }
    case kDriverFlashProgram: {
      // First element in bytes 0–1, count in 2–5, words from byte 6, stored directly even in flash
      // mode.
      const std::uint32_t first = U16(input, 0), count = U32(input, 2);
      auto& p = spaces_[kProgramSpace];
      for (std::uint32_t i = 0; i < count && 6 + 2 * i + 1 < input.size(); ++i) {
        p[(first + i) * kLanes] = input[6 + 2 * i];
        p[(first + i) * kLanes + 1] = input[7 + 2 * i];
      }
      break;
    }
    default: break;
  }
  return true;
}

}  // namespace spindle
