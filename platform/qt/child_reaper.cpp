#include "platform_qt/child_reaper.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <memory>

namespace plat::qt {

void ReapWhenEnded(ChildProcess child) {
  if (!child.Running()) return;
  auto owned = std::make_shared<ChildProcess>(std::move(child));
  // A process descriptor turns readable when the child ends.
  const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, owned->Pid(), 0));
  if (pidFd >= 0) {
    auto* notifier = new QSocketNotifier(pidFd, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, owned, pidFd] {
      if (owned->Running()) return;
      notifier->setEnabled(false);
      ::close(pidFd);
      notifier->deleteLater();
    });
    return;
  }
  // Without process descriptors: a look now and then.
  auto* timer = new QTimer;
  timer->setInterval(50);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, owned] {
    if (!owned->Running()) timer->deleteLater();
  });
  timer->start();
}

}  // namespace plat::qt
