/*
 * Ties the message layer's descriptor to the Qt event loop: each time it turns readable, Pump runs
 * with a zero wait. A negative descriptor leaves nothing watched.
 */
#include "platform_qt/message_pump.h"

#include <QSocketNotifier>
#include <chrono>

#include "platform/message.h"

namespace plat::qt {

MessagePump::MessagePump(QObject* parent) : QObject(parent) {
  const int fd = plat::msg::WatchFd();
  if (fd < 0) return;
  notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [] { plat::msg::Pump(std::chrono::milliseconds(0)); });
}

MessagePump::~MessagePump() = default;

}  // namespace plat::qt
