#include "link/robot_link.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "common/motion_strings.h"
#include "platform/message.h"
#include "platform/paths.h"

namespace motion {
namespace {

namespace str {
constexpr unsigned kDownloadManager = 108;
constexpr unsigned kSendFrameToPc = 112;
constexpr unsigned kDownloadStopManager = 135;
constexpr unsigned kCommandTimeOut = 138;
constexpr unsigned kUnknownNull = 140;
constexpr unsigned kCommunicationFailed = 143;
constexpr unsigned kOpenServoServerFailed = 36875;
constexpr unsigned kDownloadFailed = 36878;
constexpr unsigned kBoardNotSupported = 36879;
constexpr unsigned kUnknownError = 37120;
}  // namespace str

}  // namespace

thread_local bool tOnLinkWorker = false;
// On the worker: the transport has shown a box about the board since it last answered.
thread_local bool tTransportToldFailure = false;

RobotLink::RobotLink(RobotLinkUi* ui, RobotLinkTimings timings) : ui_(ui), timings_(timings), device_(this) {
  device_.SetTimings(timings_.transport);
}

RobotLink::~RobotLink() { ReleaseDeviceForIde(); }

RobotLink& RobotLink::Instance() {
  static RobotLink link(nullptr);
  return link;
}

void RobotLink::SetTimings(const RobotLinkTimings& timings) {
  timings_ = timings;
  device_.SetTimings(timings.transport);
}

bool RobotLink::WorkerRunning() const {
  std::lock_guard lock(workerEndMutex_);
  return workerRunning_;
}

std::shared_ptr<LinkRequestBlock> RobotLink::CurrentBlock() const {
  std::lock_guard lock(stateMutex_);
  return block_;
}

void RobotLink::ShowLinkMessage(usb::LinkMessage message, usb::UsbStatusWord status) {
  if (!ui_) return;
  unsigned id = str::kUnknownError;
  switch (message) {
    case usb::LinkMessage::ReadFailed: id = str::kCommunicationFailed; break;
    case usb::LinkMessage::TimeOut: id = str::kCommandTimeOut; break;
    case usb::LinkMessage::UnknownReply: id = str::kUnknownNull; break;
    case usb::LinkMessage::Refusal:
      // The refusal letters p, q, r, s and S have the editor's strings 36867 to 36871.
      id = status >= usb::status::kRefusedP && status <= usb::status::kRefusedUpperS
               ? 36867u + (status - usb::status::kRefusedP)
               : str::kUnknownError;
      break;
  }
  // The worker reaches the transport too: its boxes must not wait for the GUI thread.
  if (tOnLinkWorker) {
    ui_->ShowWorkerError(LoadString(id));
    tTransportToldFailure = true;
  } else {
    ui_->ShowStringBox(id, 0);
  }
}

void RobotLink::SendUsbReleaseRequest() {
  const plat::msg::Handle ide = plat::msg::FindWindow(kIdeWindowClass, "");
  if (ide == 0) return;
  const std::uint8_t nothing[2] = {0, 0};
  // The IDE answers once its device is closed; a hung IDE does not hang the editor.
  plat::msg::SendCopyData(ide, 0, kUsbReleaseRequestWord, nothing, sizeof nothing, timings_.ideReleaseWait);
}

void RobotLink::ResetBoard() {
  device_.SendCommand(usb::command::kReset, nullptr, 0, false);
  std::this_thread::sleep_for(timings_.resetPause);
}

bool RobotLink::ConnectServoManager() {
  if (InsideRequest()) return false;
  SendUsbReleaseRequest();
  ReleaseDeviceForIde();

  int boardId = -1;
  if (device_.QueryTargetState(boardId) != usb::status::kSuccess) return false;
  boardId_ = boardId;
  if (device_.Open() != usb::status::kSuccess) return false;
  const usb::UsbStatusWord reset = device_.SendCommand(usb::command::kReset, nullptr, 0, false);
  std::this_thread::sleep_for(timings_.resetPause);
  if (reset != usb::status::kSuccess) {
    device_.Close();
    return false;
  }

  const std::string name = std::string(stopMode_ ? "ServoStop" : "ServoUI") + std::to_string(boardId) + ".mtp";
  const auto image = plat::FindFixedName(tempFolder_, name);
  if (tempFolder_.empty() || !image) {
    if (ui_) ui_->ShowStringBox(str::kBoardNotSupported, boardId);
    device_.Close();
    return false;
  }

  if (ui_) ui_->ShowWait(stopMode_ ? str::kDownloadStopManager : str::kDownloadManager, 0);
  int used = 0;
  if (device_.DownloadFile(*image, used) != usb::status::kSuccess) {
    if (ui_) {
      ui_->ShowStringBox(str::kDownloadFailed, 0);
      ui_->CloseWait();
    }
    device_.Close();
    return false;
  }
  ResetBoard();

  if (stopMode_) {
    if (ui_) ui_->CloseWait();
    ResetBoard();
    return true;
  }

  auto block = std::make_shared<LinkRequestBlock>();
  {
    std::lock_guard lock(stateMutex_);
    block_ = block;
  }
  {
    std::lock_guard lock(workerEndMutex_);
    workerRunning_ = true;
  }
  worker_ = std::thread([this, block] { DebugOutWorker(block); });
  // The box stays up through the version read: it holds the input, so that no
  // click starts a request inside the read's reply wait.
  ReadVersionAfterConnect();
  if (ui_) ui_->CloseWait();
  return true;
}

void RobotLink::ReadVersionAfterConnect() {
  // Only a text that starts with a number changes a version.
  const auto number = [](const QString& version) -> std::optional<int> {
    int digits = 0;
    while (digits < version.size() && version[digits].isDigit()) ++digits;
    if (digits == 0) return std::nullopt;
    return version.left(digits).toInt();
  };
  const QString version0 = ReadModuleVersion(0).left(4);
  if (ui_) ui_->ShowModuleVersion(0, version0);
  const std::optional<int> number0 = number(version0);
  if (number0) moduleVersion_[0] = moduleVersion_[1] = *number0;
  // A second module is asked for its own only when the robot has one.
  if (module1InUse_) {
    const QString version1 = ReadModuleVersion(1).left(4);
    if (ui_) ui_->ShowModuleVersion(1, version1);
    if (const std::optional<int> number1 = number(version1)) moduleVersion_[1] = *number1;
  }
  // Once a module holds large frame numbers the editor keeps them for the run.
  if (moduleVersion_[0] >= kLargeFramesVersion && moduleVersion_[1] >= kLargeFramesVersion)
    maxFrameId_ = kLargeMaxFrameId;
}

bool RobotLink::EnsureServoManager() {
  if (InsideRequest()) return false;
  // The stop image holds the device with no worker: outside stop mode a request
  // downloads the servo manager again, as after a restart.
  if (device_.IsOpen() && (stopMode_ || WorkerRunning())) return true;
  if (ConnectServoManager()) {
    if (ui_) ui_->PostConnected();
    return true;
  }
  if (ui_) ui_->ShowStringBox(str::kOpenServoServerFailed, 0);
  return false;
}

int RobotLink::PostLinkRequest(const LinkItem* items, int count, std::chrono::milliseconds timeout) {
  lastPostFailureTold_ = false;
  const auto block = CurrentBlock();
  if (!block || !device_.IsOpen() || !items || count <= 0 || InsideRequest()) return 0;
  // A module the robot lacks is never addressed: its requests would reach another one.
  if (items[0].data[1] == 1 && !module1InUse_) return 0;
  std::unique_lock lock(block->mutex);
  if (block->released) return 0;
  block->items.assign(items, items + count);
  block->expected = count;
  block->result = 1;
  block->done = 0;
  block->countdown = timings_.countdown;
  block->early.clear();
  block->requestSignalled = false;
  block->mode = LinkMode::Post;
  block->changed.notify_all();
  block->changed.wait_for(lock, timeout, [&] { return block->requestSignalled || block->released; });
  // A request taken whole keeps its result even when the link fails before this thread wakes.
  const bool taken = block->requestSignalled;
  block->requestSignalled = false;
  lastPostFailureTold_ = block->failureTold;
  if (!taken) {
    // A request the servo manager did not take in time has failed.
    if (!block->released) block->mode = LinkMode::Idle;
    return 0;
  }
  return block->result;
}

int RobotLink::WaitLinkReply(LinkItem* items, int count) {
  const auto block = CurrentBlock();
  if (!block || !device_.IsOpen() || !items || count <= 0 || InsideRequest()) return 0;
  const auto deadline = std::chrono::steady_clock::now() + timings_.replyWait;
  {
    std::lock_guard lock(block->mutex);
    if (block->released) return 0;
    block->items.assign(items, items + count);
    block->expected = count;
    block->result = 1;
    block->done = 0;
    block->countdown = timings_.countdown;
    block->replySignalled = false;
    // The reply may have begun before it was asked for.
    const int early = std::min(static_cast<int>(block->early.size()), count);
    if (static_cast<int>(block->early.size()) > count && ui_)
      ui_->DebuggerOutput(QStringLiteral("Reply record beyond the %1 expected dropped\n").arg(count));
    std::copy_n(block->early.begin(), early, block->items.begin());
    block->early.clear();
    block->done = early;
    if (early == count) {
      std::copy(block->items.begin(), block->items.end(), items);
      return block->result;
    }
    block->mode = LinkMode::Read;
    block->changed.notify_all();
  }
  for (;;) {
    {
      std::unique_lock lock(block->mutex);
      const auto slice = std::min(std::chrono::steady_clock::now() + timings_.replyPumpSlice, deadline);
      block->changed.wait_until(lock, slice, [&] { return block->replySignalled || block->released; });
      // A reply filled whole is the caller's even when the link failed after it.
      if (block->replySignalled) {
        block->replySignalled = false;
        std::copy(block->items.begin(), block->items.end(), items);
        return block->result;
      }
      if (block->released) return 0;
      if (std::chrono::steady_clock::now() >= deadline) {
        // Records that come later stay in the block; what came is the caller's.
        block->mode = LinkMode::Idle;
        std::copy(block->items.begin(), block->items.begin() + std::min(block->done, count), items);
        return 0;
      }
    }
    // The IDE's release request may come in here and close the link.
    if (ui_) ui_->PumpEvents();
  }
}

QString RobotLink::ReadModuleVersion(int module) {
  const LinkItem request[2] = {RequestHeader(0, static_cast<std::uint8_t>(module), 11), ZeroItem(4)};
  LinkItem reply[1];
  if (PostLinkRequest(request, 2, RequestTimeout(timings_, 11)) != 1 || WaitLinkReply(reply, 1) != 1)
    return QStringLiteral("0000");
  const int count = std::clamp(reply[0].count, 0, kLinkItemBytes);
  int length = 0;
  while (length < count && reply[0].data[length] != 0) ++length;
  return QString::fromUtf8(reinterpret_cast<const char*>(reply[0].data.data()), length);
}

bool RobotLink::ReadFrameFromModule(int frame, int module, LinkItem* frames) {
  if (!EnsureServoManager()) return false;
  if (ui_) ui_->ShowWait(str::kSendFrameToPc, frame);
  const LinkItem request[2] = {
      RequestHeader(static_cast<std::uint8_t>(frame), static_cast<std::uint8_t>(module), 6), ZeroItem(4)};
  bool ok = PostLinkRequest(request, 2, RequestTimeout(timings_, 6)) == 1;
  if (ok) ok = WaitLinkReply(frames + (module & 1) * kFrameReplyItems, kFrameReplyItems) == 1;
  if (ui_) ui_->CloseWait();
  return ok;
}

void RobotLink::StopWorker() {
  if (!worker_.joinable()) return;
  if (const auto block = CurrentBlock()) block->stop.store(true);
  bool ended;
  {
    std::unique_lock lock(workerEndMutex_);
    ended = workerEnded_.wait_for(lock, timings_.releaseWait, [&] { return !workerRunning_; });
  }
  if (!ended) {
    // A transfer that hangs: abort the device so the worker's next step
    // returns at once, then wait for it. No thread is ever left running.
    device_.Abort();
  }
  worker_.join();
  if (!ended) device_.InitState();  // clears the abort mark for the next connect
}

void RobotLink::ReleaseDeviceForIde() {
  StopWorker();
  CloseRobotLink();
}

void RobotLink::AbortRobotLink() {
  if (const auto block = CurrentBlock()) {
    FailLinkRequest(*block, QString());
    return;
  }
  CloseRobotLink();
}

void RobotLink::CloseRobotLink() {
  device_.Close();
  std::shared_ptr<LinkRequestBlock> block;
  {
    std::lock_guard lock(stateMutex_);
    block = std::move(block_);
  }
  if (block) {
    std::lock_guard lock(block->mutex);
    block->released = true;
    block->changed.notify_all();
  }
}

void ReleaseDeviceForIde() { RobotLink::Instance().ReleaseDeviceForIde(); }

}  // namespace motion
