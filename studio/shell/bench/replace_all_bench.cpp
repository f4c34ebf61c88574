// Times Replace All in a long source against opening it: by default 375,000
// places in a source of 5 MB, "tally" put back as the keyword "count".
// Run by hand: QT_QPA_PLATFORM=offscreen replace_all_bench [lines]
// (two places a line, 27 bytes a line). Prints wall and CPU times and the
// memory the process holds before and after.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "bench_frame.h"
#include "brb_view.h"
#include "custom_edit_ctrl.h"

namespace {

double Ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

qint64 CpuNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A line of /proc/self/status in MB: VmRSS now, VmHWM the most held.
double StatusMb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return 0;
}

void Settle() {
  QCoreApplication::sendPostedEvents();
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());  // leaves the user's settings alone
  QApplication app(argc, argv);
  const int lineCount = argc > 1 ? std::atoi(argv[1]) : 187500;
  QByteArray source;
  source.reserve(static_cast<qsizetype>(lineCount) * 27);
  for (int n = 0; n < lineCount; ++n) source += "  tally = tally + " + QByteArray::number(1000000 + n % 9000000) + "\r\n";
  const QString path = home.filePath(QStringLiteral("long.brb"));
  if (!bench::WriteSource(path, source)) return 1;
  const std::unique_ptr<studio::CMainFrame> shown = bench::ShowFrame();
  studio::CMainFrame& frame = *shown;
  std::printf("source: %d lines, %.2f MB; memory held %.0f MB\n", lineCount, source.size() / 1e6, StatusMb("VmRSS"));

  QElapsedTimer clock;
  clock.start();
  qint64 cpu = CpuNs();
  if (!frame.OpenDocument(path)) return 1;
  editor::CbrbView* view = frame.ActiveView();
  Settle();
  std::printf("open: %.0f ms (CPU %.0f ms); memory held %.0f MB\n", Ms(clock.nsecsElapsed()), Ms(CpuNs() - cpu),
              StatusMb("VmRSS"));

  editor::SearchRequest request;
  request.text = QStringLiteral("tally");
  request.replacement = QStringLiteral("count");
  clock.restart();
  cpu = CpuNs();
  view->ReplaceAll(request);
  const qint64 replaced = clock.nsecsElapsed(), replacedCpu = CpuNs() - cpu;
  Settle();  // the outline and colours of the new text
  const qint64 settled = clock.nsecsElapsed();
  const QByteArrayView text = view->EditControl()->TextInPlace();
  const qsizetype places = text.count("Count");
  std::printf("Replace All of %lld places: %.0f ms (CPU %.0f ms), %.0f ms with the redraw after; memory held %.0f MB, "
              "most %.0f MB\n",
              static_cast<long long>(places), Ms(replaced), Ms(replacedCpu), Ms(settled), StatusMb("VmRSS"),
              StatusMb("VmHWM"));
  return places == 2LL * lineCount ? 0 : 2;
}
