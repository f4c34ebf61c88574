// The robot link: the editor's one channel to the two servo modules, through
// the servo manager that it downloads to the board. States:
//   Closed      device closed, no worker
//   Linked      device open, request block and worker running
//   Stop image  device open, no worker (requests answer 0 at once; the next
//               EnsureServoManager outside stop mode links again)
// All operations but the worker's run on the GUI thread.
#pragma once
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "link/link_request.h"
#include "link/link_timings.h"
#include "link/robot_link_ui.h"
#include "usb/target_link.h"

namespace motion {

inline constexpr int kStartMaxFrameId = 120;
inline constexpr int kLargeMaxFrameId = 250;
// Modules of this version or later store frames up to kLargeMaxFrameId.
inline constexpr int kLargeFramesVersion = 45;
// The IDE's main window class and the request that makes it let go of the board.
inline constexpr char kIdeWindowClass[] = "BRIS-ST";
inline constexpr std::uint32_t kUsbReleaseRequestWord = 0x80800;
inline constexpr int kFrameReplyItems = 32;

class RobotLink : public usb::LinkHost {
 public:
  explicit RobotLink(RobotLinkUi* ui, RobotLinkTimings timings = {});
  ~RobotLink() override;  // stops the worker and closes the device
  RobotLink(const RobotLink&) = delete;
  RobotLink& operator=(const RobotLink&) = delete;

  // The editor's link for the whole run (no UI until SetUi).
  static RobotLink& Instance();
  void SetUi(RobotLinkUi* ui) { ui_ = ui; }
  RobotLinkUi* Ui() const { return ui_; }
  // Between the requests of a long run: the windows paint and take input
  // (the transfer box's Cancel among it).
  void PumpUi() {
    if (ui_) ui_->PumpEvents();
  }
  void SetTimings(const RobotLinkTimings& timings);
  const RobotLinkTimings& Timings() const { return timings_; }
  // Which transports the device search may try (tests keep to the simulated board).
  void SetSearch(const usb::BoardSearch& search) { device_.SetSearch(search); }

  // Every request refuses to start, false or 0 with no message, while the
  // windows handle events for another one (InsideRequest): it would run inside that one.
  bool ConnectServoManager();
  bool EnsureServoManager();
  // 1 when the worker fed every item; 0 on a failure, a closed link, or when
  // `timeout` passed before the servo manager took them.
  int PostLinkRequest(const LinkItem* items, int count, std::chrono::milliseconds timeout);
  // Whether the last PostLinkRequest failed with a box that already told the
  // user why: its caller then says nothing more.
  bool LastPostFailureTold() const { return lastPostFailureTold_; }
  // 1 when `count` reply records arrived into `items`; 0 on a failure, a
  // closed link, or when the reply wait ran out (items that came stay filled).
  int WaitLinkReply(LinkItem* items, int count);
  QString ReadModuleVersion(int module);
  // Module `module`'s 32 items go to frames[32 * module ...]; `frames` holds 64.
  bool ReadFrameFromModule(int frame, int module, LinkItem* frames);
  void ReleaseDeviceForIde();
  void AbortRobotLink();
  void CloseRobotLink();

  // RobotLinkState
  void SetTempFolder(const std::string& folder) { tempFolder_ = folder; }
  const std::string& TempFolder() const { return tempFolder_; }
  // Whether the robot has a module 1 (its kind is not "Off"): a module it
  // lacks is never addressed.
  void SetModule1InUse(bool inUse) { module1InUse_ = inUse; }
  bool Module1InUse() const { return module1InUse_; }
  void SetStopMode(bool on) { stopMode_ = on; }
  bool StopMode() const { return stopMode_; }
  int ModuleVersion(int module) const { return moduleVersion_[module & 1]; }
  int MaxFrameId() const { return maxFrameId_; }
  std::atomic<bool>& FrameTransferActive() { return frameTransferActive_; }
  bool DeviceOpen() const { return device_.IsOpen(); }
  bool WorkerRunning() const;
  int BoardId() const { return boardId_; }

  // usb::LinkHost: the transport's boxes, with the editor's own texts.
  void ShowLinkMessage(usb::LinkMessage message, usb::UsbStatusWord status) override;

 private:
  bool InsideRequest() const { return ui_ && ui_->HandlingEvents(); }
  void SendUsbReleaseRequest();
  void StopWorker();
  void ResetBoard();
  std::shared_ptr<LinkRequestBlock> CurrentBlock() const;
  void ReadVersionAfterConnect();

  // The worker (link_worker.cpp).
  void DebugOutWorker(std::shared_ptr<LinkRequestBlock> block);
  struct RecordRead {
    bool pendingId = false;
    int length = -1;  // -1: no record was read
  };
  RecordRead ReadDebugOutRecord(usb::DebugOutBuffer& buffer);
  void FailLinkRequest(LinkRequestBlock& block, const QString& message);
  void Signal(LinkRequestBlock& block, bool request, bool reply);
  bool FeedInputItem(LinkRequestBlock& block);
  bool HandleOutputItem(LinkRequestBlock& block, bool quoted, bool typed, bool& recordEnds);

  RobotLinkUi* ui_;
  RobotLinkTimings timings_;
  usb::CTargetLink device_;
  mutable std::mutex stateMutex_;  // the block pointer, between the GUI thread and the worker
  std::shared_ptr<LinkRequestBlock> block_;
  std::thread worker_;
  mutable std::mutex workerEndMutex_;
  std::condition_variable workerEnded_;
  bool workerRunning_ = false;
  std::string tempFolder_;
  bool stopMode_ = false;
  bool module1InUse_ = true;
  int moduleVersion_[2] = {0, 0};
  int maxFrameId_ = kStartMaxFrameId;
  std::atomic<bool> frameTransferActive_{false};
  int boardId_ = -1;
  bool lastPostFailureTold_ = false;
};

// One wait box for a whole run of requests: the requests' own boxes update
// its text instead of coming and going, and it closes when the run ends.
class WaitRun {
 public:
  explicit WaitRun(RobotLink& link) : ui_(link.Ui()) {
    if (ui_) ui_->HoldWait(true);
  }
  ~WaitRun() {
    if (!ui_) return;
    ui_->HoldWait(false);
    ui_->CloseWait();
  }
  WaitRun(const WaitRun&) = delete;
  WaitRun& operator=(const WaitRun&) = delete;

 private:
  RobotLinkUi* ui_;
};

// The editor's side of sharing the USB device with the IDE: stops the link's
// worker and leaves the device closed.
void ReleaseDeviceForIde();

}  // namespace motion
