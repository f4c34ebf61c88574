// The IDE's cost beside a large folder: fills the file view's folder with many
// files, opens the main frame on it and prints the CPU the process uses while
// idle, the longest the event loop was kept from answering, and how long a
// menu takes to open; then the same while a file is added every 3 seconds.
// Run offscreen: QT_QPA_PLATFORM=offscreen file_view_bench [files] [seconds per phase]
#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "frame/main_frame.h"
#include "panes/file_view.h"
#include "settings/colour_model.h"
#include "settings/profile_store.h"

namespace {

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool Touch(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd >= 0 && ::close(fd) == 0;
}

// Runs the event loop for `seconds`, with a 50 ms ticker that notes how late it came at worst.
struct Phase {
  double cpuPercent = 0;
  double worstLateMs = 0;
};

Phase RunIdle(int seconds, const std::function<void()>& every3s = {}) {
  Phase phase;
  QElapsedTimer clock;
  clock.start();
  qint64 lastTick = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (lastTick > 0) phase.worstLateMs = std::max(phase.worstLateMs, (now - lastTick) / 1e6 - 50.0);
    lastTick = now;
  });
  ticker.start(50);
  QTimer changer;
  if (every3s) {
    QObject::connect(&changer, &QTimer::timeout, every3s);
    changer.start(3000);
  }
  const double cpu = ProcessCpuSeconds();
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  phase.cpuPercent = 100.0 * (ProcessCpuSeconds() - cpu) / (clock.nsecsElapsed() / 1e9);
  return phase;
}

double OpenMenuMs(QMenu* menu) {
  QElapsedTimer clock;
  clock.start();
  menu->popup(QPoint(20, 20));
  while (!menu->isVisible()) QApplication::processEvents();
  QApplication::processEvents();
  const double ms = clock.nsecsElapsed() / 1e6;
  menu->hide();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());  // leaves the user's settings alone
  QApplication app(argc, argv);
  const int fileCount = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;

  QTemporaryDir folder;
  for (int i = 0; i < fileCount; ++i) {
    if (!Touch(folder.filePath(QStringLiteral("f%1.brb").arg(i, 6, 10, QLatin1Char('0'))))) return 1;
  }
  studio::CProfileStore().SetActiveFolder(folder.path());
  studio::LoadColourSettings(studio::Colours(), studio::CProfileStore());

  QElapsedTimer clock;
  clock.start();
  studio::CMainFrame frame;
  frame.resize(1024, 768);
  frame.show();
  QApplication::processEvents();
  std::printf("frame opened on %d files, %d listed: %.0f ms\n", fileCount, frame.FileView()->FileList()->count(),
              clock.nsecsElapsed() / 1e6);
  QMenu* file = frame.menuBar()->actions().value(0)->menu();
  if (!file) return 1;

  const Phase idle = RunIdle(seconds);
  std::printf("idle %d s: CPU %.2f%% of a core, event loop late by at most %.1f ms\n", seconds, idle.cpuPercent,
              idle.worstLateMs);
  std::printf("File menu opens in %.1f ms\n", OpenMenuMs(file));

  int added = 0;
  const Phase busy = RunIdle(seconds, [&] { Touch(folder.filePath(QStringLiteral("new%1.brb").arg(++added))); });
  std::printf("a new file every 3 s for %d s: CPU %.2f%% of a core, event loop late by at most %.1f ms, %d listed\n",
              seconds, busy.cpuPercent, busy.worstLateMs, frame.FileView()->FileList()->count());
  std::printf("File menu opens in %.1f ms\n", OpenMenuMs(file));
  return 0;
}
