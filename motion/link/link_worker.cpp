// The link worker: it carries every record of the debug channel while the
// link is up, feeds posted items to the servo manager's input statements and
// fills reply items from its output statements.
#include <QString>
#include <algorithm>
#include <thread>

#include "catalog/debug_info.h"
#include "catalog/string_parser.h"
#include "common/motion_strings.h"
#include "link/robot_link.h"

namespace motion {

extern thread_local bool tOnLinkWorker;
extern thread_local bool tTransportToldFailure;

namespace {

constexpr unsigned kUsbCommunicationFail = 113;
// The longest reply (a stored frame) has 32 records.
constexpr int kMaxEarlyRecords = 64;

QString Trimmed(const char16_t* item) {
  const QString text = QString::fromUtf16(item);
  return text.contains(QLatin1Char('"')) ? text : text.trimmed();
}

bool IsAlarm(const QString& item, char letter) {
  return item == QStringLiteral("\"%1\"").arg(QLatin1Char(letter));
}

}  // namespace

void RobotLink::Signal(LinkRequestBlock& block, bool request, bool reply) {
  if (request) block.requestSignalled = true;
  if (reply) block.replySignalled = true;
  block.changed.notify_all();
}

void RobotLink::FailLinkRequest(LinkRequestBlock& block, const QString& message) {
  // One failure, one box: the transport's, when it has told the user already.
  const bool transportTold = tOnLinkWorker && tTransportToldFailure;
  if (!message.isEmpty() && !transportTold && ui_) ui_->ShowWorkerError(message);
  // Closed before the waiter wakes, so that a failed request always finds the link Closed.
  device_.Close();
  {
    std::lock_guard lock(block.mutex);
    // Only a standing request fails; one already answered keeps its result for its waiter.
    if (block.mode != LinkMode::Idle) block.result = 0;
    if (!message.isEmpty() || transportTold) block.failureTold = true;
    block.mode = LinkMode::Idle;
    block.stop.store(true);
    Signal(block, true, true);
  }
  CloseRobotLink();
}

RobotLink::RecordRead RobotLink::ReadDebugOutRecord(usb::DebugOutBuffer& buffer) {
  for (int report = 0; report < timings_.recordReports; ++report) {
    device_.ClearPendingDebugId();
    if (!device_.IsOpen()) return {};
    int count = 0;
    switch (device_.ReadDebugOutData(count, buffer)) {
      case usb::status::kSuccess: return {false, count};
      case usb::status::kDebugIdRead: return {true, -1};
      case usb::status::kNothingToRead:  // the board waits for input
      case usb::status::kDeviceBusy:     // a packet of no record
        continue;
      default:  // target reset, or a read that failed (the transport closed the device)
        return {};
    }
  }
  return {};
}

bool RobotLink::FeedInputItem(LinkRequestBlock& block) {
  for (;;) {
    if (block.stop.load()) return false;
    std::unique_lock lock(block.mutex);
    if (block.mode == LinkMode::Read) {
      lock.unlock();
      FailLinkRequest(block, LoadString(ids::kServoServerInRead));
      return false;
    }
    if (block.mode == LinkMode::Post && block.done >= block.expected) {
      // The request is taken whole while the statement wants more: it is done.
      block.mode = LinkMode::Idle;
      Signal(block, true, false);
    }
    if (block.mode == LinkMode::Post) {
      const LinkItem item = block.items[block.done];
      lock.unlock();
      const usb::UsbStatusWord fed = device_.WriteDebugIn(item.data.data(), std::clamp(item.count, 0, kLinkItemBytes));
      if (fed != usb::status::kSuccess) {
        FailLinkRequest(block, LoadString(ids::kFeedFailed));
        return false;
      }
      lock.lock();
      ++block.done;
      block.countdown = timings_.countdown;
      return true;
    }
    lock.unlock();
    // Idle: the servo manager waits in its input statement until a request comes.
    std::uint16_t id = 0;
    const usb::UsbStatusWord state = device_.ReadDebugId(id);
    if (block.stop.load()) {
      FailLinkRequest(block, QString());
      return false;
    }
    if (state == usb::status::kTargetReset) {
      FailLinkRequest(block, LoadString(ids::kTargetResetWhileWaiting));
      return false;
    }
    if (state == usb::status::kCommunicationFailed || state == usb::status::kProtocolError) {
      FailLinkRequest(block, LoadString(kUsbCommunicationFail));
      return false;
    }
    if (!device_.IsOpen()) {
      FailLinkRequest(block, LoadString(kUsbCommunicationFail));
      return false;
    }
  }
}

bool RobotLink::HandleOutputItem(LinkRequestBlock& block, bool quoted, bool typed, bool& recordEnds) {
  LinkMode mode;
  {
    std::lock_guard lock(block.mutex);
    mode = block.mode;
  }
  bool exhausted = false;
  if (!typed) {
    std::lock_guard lock(block.mutex);
    if (block.mode != LinkMode::Idle) exhausted = block.CountDown();
  } else if (mode == LinkMode::Read && quoted) {
    // A constant text of the statement carries no record.
  } else {
    usb::DebugOutBuffer buffer{};
    const RecordRead record = ReadDebugOutRecord(buffer);
    recordEnds = record.pendingId;
    std::lock_guard lock(block.mutex);
    if (block.mode == LinkMode::Read && record.length >= 0) {
      if (block.done < block.expected) {
        LinkItem& item = block.items[block.done];
        const int kept = std::min(record.length, kLinkItemBytes);
        std::copy_n(buffer.begin(), kept, item.data.begin());
        item.count = kept;
        ++block.done;
        block.countdown = timings_.countdown;
        if (kept < record.length && ui_)
          ui_->DebuggerOutput(QStringLiteral("Reply record of %1 bytes cut to %2\n").arg(record.length).arg(kept));
      } else if (ui_) {
        ui_->DebuggerOutput(QStringLiteral("Reply record beyond the %1 expected dropped\n").arg(block.expected));
      }
    } else if (block.mode == LinkMode::Idle && record.length >= 0 && !quoted &&
               block.early.size() < static_cast<std::size_t>(kMaxEarlyRecords)) {
      // Between a request and the call for its reply: the reply's first records.
      LinkItem item;
      item.count = std::min(record.length, kLinkItemBytes);
      std::copy_n(buffer.begin(), item.count, item.data.begin());
      block.early.push_back(item);
      if (item.count < record.length && ui_)
        ui_->DebuggerOutput(QStringLiteral("Reply record of %1 bytes cut to %2\n").arg(record.length).arg(item.count));
    } else if (block.mode != LinkMode::Idle) {
      exhausted = block.CountDown();
    }
  }
  if (exhausted) {
    FailLinkRequest(block, LoadString(ids::kOutputTimeOut));
    return false;
  }
  return true;
}

void RobotLink::DebugOutWorker(std::shared_ptr<LinkRequestBlock> blockRef) {
  tOnLinkWorker = true;
  tTransportToldFailure = false;
  LinkRequestBlock& block = *blockRef;
  catalog::CStringParser statementParser, typeParser;
  catalog::ParserOptions options;
  options.delimiter = u',';
  options.quote = u'"';
  options.keepQuotes = 1;
  options.collapseRepeats = 1;
  options.noTrailingEmpty = 1;

  while (!block.stop.load()) {
    std::this_thread::yield();
    std::uint16_t id = device_.PendingDebugId();
    if (id != 0) {
      device_.ClearPendingDebugId();
    } else {
      const usb::UsbStatusWord state = device_.ReadDebugId(id);
      if (state == usb::status::kDebugIdRead) tTransportToldFailure = false;  // the board answers again
      if (state != usb::status::kDebugIdRead) {
        if (state == usb::status::kCommunicationFailed) FailLinkRequest(block, LoadString(ids::kRecordCommunicationFail));
        else if (state == usb::status::kProtocolError) {
          if (ui_) ui_->ShowWorkerError(LoadString(ids::kRecordUnknownFail));
          AbortRobotLink();
        } else if (state == usb::status::kTargetReset) FailLinkRequest(block, LoadString(ids::kRecordTargetReset));
        else {
          bool exhausted, idle;
          {
            std::lock_guard lock(block.mutex);
            exhausted = block.CountDown();
            idle = block.mode == LinkMode::Idle;
          }
          if (exhausted) FailLinkRequest(block, LoadString(ids::kRecordTimeOut));
          // A closed device answers at once: with no request standing, poll it at the read pace.
          else if (idle && state == usb::status::kNotReady) std::this_thread::sleep_for(timings_.transport.readPause);
        }
        continue;
      }
    }

    std::int32_t kind = 0;
    const char16_t* command = catalog::GetDebugCommand(id, &kind);
    const char16_t* types = catalog::GetDebugDataType(id);
    const int itemCount = statementParser.Parse(command, &options);
    const bool typed = typeParser.Parse(types, &options) > 0;
    if (itemCount == 0) {
      FailLinkRequest(block, LoadString(ids::kInvalidDebugInfo));
      continue;
    }

    bool failed = false;
    for (int k = 0; k < itemCount && !failed; ++k) {
      if (block.stop.load()) {
        FailLinkRequest(block, QString());
        failed = true;
        break;
      }
      std::this_thread::yield();
      const QString item = Trimmed(statementParser.Item(k));
      if (item.compare(QStringLiteral("CR"), Qt::CaseInsensitive) == 0) continue;
      if (IsAlarm(item, 'T') || IsAlarm(item, 'E')) {
        if (ui_) ui_->DebuggerOutput(item + QLatin1Char('\n'));
        if (IsAlarm(item, 'T')) {
          FailLinkRequest(block, LoadString(ids::kModuleTimeout));
        } else {
          if (ui_) ui_->ShowWorkerError(LoadString(ids::kModuleError));
          AbortRobotLink();
        }
        failed = true;
        break;
      }
      if (IsAlarm(item, 'R')) {
        if (ui_) {
          ui_->DebuggerOutput(item);
          ui_->ShowWorkerError(LoadString(ids::kModuleReset));
        }
        ResetBoard();
        break;  // the link and the standing request stay
      }
      if (kind != 0) {
        bool recordEnds = false;
        if (!HandleOutputItem(block, item.contains(QLatin1Char('"')), typed, recordEnds)) failed = true;
        if (recordEnds) break;
      } else if (!FeedInputItem(block)) {
        failed = true;
      }
    }
    if (failed) continue;

    std::lock_guard lock(block.mutex);
    if (block.mode == LinkMode::Post && block.done == block.expected) {
      block.mode = LinkMode::Idle;
      Signal(block, true, false);
    } else if (block.mode == LinkMode::Read && block.done == block.expected) {
      block.mode = LinkMode::Idle;
      Signal(block, false, true);
    }
  }

  // Stopped by the editor: let go of the device and the block.
  CloseRobotLink();
  {
    std::lock_guard lock(workerEndMutex_);
    workerRunning_ = false;
  }
  workerEnded_.notify_all();
}

}  // namespace motion
