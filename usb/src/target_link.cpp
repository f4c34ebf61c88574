// Opening and closing the channel, the acknowledge wait, refusals and the board id.
#include "usb/target_link.h"

#include <algorithm>
#include <thread>

namespace usb {

// Search choices come from the environment, and the HID layer is the system one until
// SetHidBackend replaces it; InitState then puts the link in its detached, default state.
CTargetLink::CTargetLink(LinkHost* host)
    : host_(host), search_(BoardSearch::FromEnvironment()), hid_(SystemHidBackend()) {
  InitState();
}

// Closing here means destroying the link releases whatever device is still open.
CTargetLink::~CTargetLink() { channel_.Close(); }

// A function-local static, so there is one shared link, built on first use.
CTargetLink& CTargetLink::Instance() {
  static CTargetLink link;
  return link;
}

void CTargetLink::InitState() {
  channel_.Attach(nullptr);
  isHid_ = isChipLibrary_ = isSim_ = false;
  dataBuffer_.fill(0);
  optionBlock_.fill(0);
  // The default option block is copied over the zeroed array, so any bytes past its length stay
  // zero.
  std::copy(kDefaultOptionBlock.begin(), kDefaultOptionBlock.end(), optionBlock_.begin());
  pendingDebugId_.store(0);
  progressCount_ = 0;
}

UsbStatusWord CTargetLink::Open() {
  channel_.Attach(nullptr);  // closes an open device and clears the abort mark
  pendingDebugId_.store(0);
  isHid_ = isChipLibrary_ = isSim_ = false;
  // The reason left by an earlier failed Open is cleared, so a successful Open leaves
  // NotFoundReason empty.
  notFound_.clear();
  // The search order is fixed: the vendor device, then HID, then the simulated board. The first
  // that opens wins and sets exactly one of the three transport flags.
  if (search_.wt65f4) {
    if (auto device = OpenWt65f4Device(0)) {
      channel_.Attach(std::move(device));
      isChipLibrary_ = true;
      return status::kSuccess;
    }
  }
  if (search_.hid && OpenHidDevice() == status::kSuccess) {
    isHid_ = true;
    return status::kSuccess;
  }
  std::string simFailure;
  if (search_.sim) {
    if (auto device = OpenSimBoard(&simFailure)) {
      channel_.Attach(std::move(device));
      isSim_ = true;
      return status::kSuccess;
    }
  }
  // Example: with HID and the simulated board both searched and neither found, the reason reads
  // "no board answers on USB, and " followed by the simulated board's own reason. With only the
  // simulated board searched, it is that reason alone.
  if (search_.wt65f4 || search_.hid) notFound_ = "no board answers on USB";
  if (!simFailure.empty()) notFound_ += (notFound_.empty() ? "" : ", and ") + simFailure;
  return status::kNoDevice;
}

UsbStatusWord CTargetLink::OpenHidDevice() {
  std::unique_ptr<PacketDevice> device;
  const UsbStatusWord result = SearchHidBoard(*hid_, device);
  // Attaches only on success; on failure the channel stays detached, as Open left it.
  if (result == status::kSuccess) channel_.Attach(std::move(device));
  return result;
}

void CTargetLink::Close() { channel_.Close(); }

// Marks the channel, so Guard and the other IsAborted checks report kAborted; the yield gives
// another thread a chance to run.
void CTargetLink::Abort() {
  channel_.Abort();
  std::this_thread::yield();
}

// Aborted is checked first, so a channel that is both aborted and closed gives kAborted.
UsbStatusWord CTargetLink::Guard() const {
  if (channel_.IsAborted()) return status::kAborted;
  if (!channel_.IsOpen()) return status::kNotReady;
  return status::kSuccess;
}

// Aborted becomes kAborted, and every other outcome, Failed included, becomes kNotReady; callers
// that want Failed to mean a communication failure test for it first.
UsbStatusWord CTargetLink::NotDone(Transfer t) {
  return t == Transfer::Aborted ? status::kAborted : status::kNotReady;
}

// A zero pause, as tests set, still yields rather than sleeping.
void CTargetLink::Pause(std::chrono::milliseconds d) const {
  if (d.count() > 0) std::this_thread::sleep_for(d);
  else std::this_thread::yield();
}

void CTargetLink::Show(LinkMessage message, UsbStatusWord status) {
  if (host_) host_->ShowLinkMessage(message, status);
}

void CTargetLink::AdvanceProgress() {
  ++progressCount_;
  if (host_) host_->ProgressPosition(progressCount_);
}

// The pause follows only a completed read; on any other outcome t is left for the caller to judge.
bool CTargetLink::ReadPaused(Packet& p, Transfer& t) {
  t = channel_.Read(p);
  if (t != Transfer::Done) return false;
  Pause(timings_.readPause);
  return true;
}

// Reads until the target sends something other than busy. An ack is success, a refusal goes
// through ShowTargetError, and any other reply is an unknown ack. Busy replies are counted, and at
// kBusyLimit the call gives up with a time-out, so a target that stays busy cannot hold the loop
// forever.
UsbStatusWord CTargetLink::WaitReply() {
  if (UsbStatusWord g = Guard(); g != status::kSuccess) return g;
  int busy = 0;
  for (;;) {
    Packet p{};
    Transfer t;
    if (!ReadPaused(p, t)) {
      if (t != Transfer::Failed) return NotDone(t);
      Show(LinkMessage::ReadFailed, status::kCommunicationFailed);
      return status::kCommunicationFailed;
    }
    switch (ClassifyReply(p)) {
      case ReplyKind::Busy:
        if (++busy >= kBusyLimit) {
          Show(LinkMessage::TimeOut, status::kTimeOut);
          return status::kTimeOut;
        }
        continue;
      case ReplyKind::Refusal:
        // Byte 2 of a refusal carries the letter that RefusalStatus maps.
        return ShowTargetError(p[2]);
      case ReplyKind::Ack:
        return status::kSuccess;
      default:
        Show(LinkMessage::UnknownReply, status::kUnknownAck);
        return status::kUnknownAck;
    }
  }
}

UsbStatusWord CTargetLink::ShowTargetError(std::uint8_t letter) {
  // An abort wins over the refusal: nothing is shown and the link is not closed.
  if (channel_.IsAborted()) return status::kAborted;
  const UsbStatusWord result = RefusalStatus(letter);
  Show(LinkMessage::Refusal, result);
  Close();
  return result;
}

// Unlike the other commands, this one opens the link itself when it is closed. It closes the link
// on success and when its own write or reads fail. The state is the id byte when the flag byte is
// 0 and the id is at most 4, and -1 otherwise: id 3 with flag 0 gives 3, and id 5 gives -1. A
// target-reset reply returns with the link open and state unchanged.
UsbStatusWord CTargetLink::QueryTargetState(int& state) {
  if (channel_.IsAborted()) return status::kAborted;
  // The comma expression calls Open and then tests whether that left the channel open; Open's
  // status word is not used.
  if (!channel_.IsOpen() && (Open(), !channel_.IsOpen())) return status::kCommunicationFailed;
  const Transfer w = channel_.Write(CommandFrame(command::kTargetState));
  if (w != Transfer::Done) {
    if (w == Transfer::Aborted) return status::kAborted;
    Close();
    return status::kCommunicationFailed;
  }
  Pause(timings_.readPause);
  int busy = 0;
  for (;;) {
    Packet p{};
    Transfer t;
    if (!ReadPaused(p, t)) {
      if (t == Transfer::Aborted) return status::kAborted;
      Close();
      return status::kCommunicationFailed;
    }
    const ReplyKind kind = ClassifyReply(p);
    if (kind == ReplyKind::Busy) {
      if (++busy >= kBusyLimit) {
        Close();
        return status::kTimeOut;
      }
      continue;
    }
    if (kind == ReplyKind::TargetReset) return status::kTargetReset;
    const std::uint8_t id = p[0], flag = p[1];
    // The state packet must be followed by an ack before the state counts.
    if (UsbStatusWord ack = WaitReply(); ack != status::kSuccess) return ack;
    state = (flag == 0 && id <= 4) ? id : -1;
    Close();
    return status::kSuccess;
  }
}

// Reads exactly one packet with no busy retry. Any reply but an ack is a protocol error, and the
// link is left open in that case.
UsbStatusWord CTargetLink::ReadAck() {
  if (UsbStatusWord g = Guard(); g != status::kSuccess) return g;
  Packet p{};
  Transfer t;
  if (!ReadPaused(p, t)) {
    if (t != Transfer::Failed) return NotDone(t);
    Close();
    return status::kCommunicationFailed;
  }
  return ClassifyReply(p) == ReplyKind::Ack ? status::kSuccess : status::kProtocolError;
}

}  // namespace usb
