// Times the editor on a long source: opening it until the visible lines are
// drawn in colour, and each typed key until the window has been repainted.
// Run offscreen: QT_QPA_PLATFORM=offscreen editor_bench [lines] [keys] [line typed on] [its length]
// With a length the line typed on is made that long (statements joined by
// ":"), and the keys go to its middle. EDITOR_BENCH_NAME names the file
// (default long.brb; a ".txt" name times the editor without BrisBASIC colours).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench_frame.h"
#include "brb_view.h"
#include "custom_edit_ctrl.h"

namespace {

// A program of `lines` lines in the shape hobbyist sources have: peripheral
// declarations, subs with loops, strings, comments and numbers.
QByteArray GenerateSource(int lines) {
  QByteArray out;
  out.reserve(lines * 32);
  int n = 0;
  const auto add = [&](const QByteArray& line) {
    out += line;
    out += "\r\n";
    ++n;
  };
  add("' generated program");
  add("peripheral m as Motor @ 0");
  add("Dim count As Integer");
  for (int sub = 0; n < lines - 8; ++sub) {
    add("Sub Step" + QByteArray::number(sub) + "(x As Byte)");
    for (int k = 0; k < 12 && n < lines - 8; ++k) {
      add("  For i = 1 To " + QByteArray::number(k + 10) + " ' count up");
      add("    count = count + &H1F * Abs(x) - 1.5");
      add("    Debug \"step \", %DEC5 count, CR");
      add("  Next");
    }
    add("End Sub");
  }
  add("Sub main()");
  while (n < lines - 1) add("  Pause 100");
  add("End Sub");
  return out;
}

// The source with its 1-based line `line` replaced by statements of `bytes` bytes in all.
QByteArray WithLongLine(const QByteArray& source, int line, qsizetype bytes) {
  qsizetype start = 0;
  for (int n = 1; n < line && start >= 0; ++n) start = source.indexOf('\n', start) + 1;
  const qsizetype end = source.indexOf('\r', start);
  if (start <= 0 || end < 0) return source;
  QByteArray longLine;
  longLine.reserve(bytes);
  for (int k = 0; longLine.size() < bytes; ++k)
    longLine += "count = count + &H1F * Abs(x" + QByteArray::number(k) + ") - 1.5 : Debug \"s\", count : ";
  longLine.truncate(bytes);
  return source.left(start) + longLine + source.mid(end);
}

void Settle(QWidget* view) {
  QCoreApplication::sendPostedEvents();
  QApplication::processEvents();
  view->repaint();
}

double Ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

// CPU time of this thread: on a loaded machine the wall clock also counts
// the time other programs had the processor.
qint64 CpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());  // leaves the user's settings alone
  QApplication app(argc, argv);
  const int lineCount = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int keyCount = argc > 2 ? std::atoi(argv[2]) : 200;

  const QString path = home.filePath(QString::fromLocal8Bit(qgetenv("EDITOR_BENCH_NAME").isEmpty() ? "long.brb" : qgetenv("EDITOR_BENCH_NAME")));
  const int typedLine = argc > 3 ? std::atoi(argv[3]) : lineCount / 2;
  const qsizetype longLine = argc > 4 ? std::atoll(argv[4]) : 0;
  QByteArray source = GenerateSource(lineCount);
  if (longLine > 0) source = WithLongLine(source, typedLine, longLine);
  if (!bench::WriteSource(path, source)) return 1;
  const std::unique_ptr<studio::CMainFrame> shown = bench::ShowFrame();
  studio::CMainFrame& frame = *shown;

  QElapsedTimer clock;
  clock.start();
  qint64 cpu = CpuNs();
  if (!frame.OpenDocument(path)) return 1;
  editor::CCustomEditCtrl* control = frame.ActiveView()->EditControl();
  Settle(control->viewport());
  const qint64 open = clock.nsecsElapsed();
  std::printf("open %d lines and colour the visible ones: %.1f ms (CPU %.1f ms; goal for 100,000 lines: 150 ms)\n", control->lines(), Ms(open),
              Ms(CpuNs() - cpu));

  // EDITOR_BENCH_SHOT names a PNG file for a picture of the frame as opened.
  if (const QByteArray shot = qgetenv("EDITOR_BENCH_SHOT"); !shot.isEmpty()) {
    frame.grab().save(QString::fromLocal8Bit(shot));
  }

  // Typing in the middle of the text, one key at a time.
  const int line = typedLine;
  control->setFocus();
  control->GoToLine(line);
  control->SetCaretPosition(control->LineStartPosition(line - 1) + static_cast<int>(longLine / 2));
  Settle(control->viewport());
  const QString keys = QStringLiteral("x = abs(count) + \"text ' %dec5 &hff\n");
  std::vector<qint64> times, cpuTimes;
  for (int k = 0; k < keyCount; ++k) {
    const QChar key = keys[k % keys.size()];
    clock.restart();
    cpu = CpuNs();
    if (key == QLatin1Char('\n')) {
      QTest::keyClick(control, Qt::Key_Return);
    } else {
      QTest::keyClicks(control, QString(key));
    }
    Settle(control->viewport());
    times.push_back(clock.nsecsElapsed());
    cpuTimes.push_back(CpuNs() - cpu);
  }
  std::sort(times.begin(), times.end());
  std::sort(cpuTimes.begin(), cpuTimes.end());
  std::printf("keystroke to repaint on line %d, over %d keys: median %.2f ms, 95th %.2f ms, max %.2f ms (goal: 4 and 8 ms)\n", line, keyCount,
              Ms(times[times.size() / 2]), Ms(times[times.size() * 95 / 100]), Ms(times.back()));
  std::printf("  CPU: median %.2f ms, 95th %.2f ms, max %.2f ms\n", Ms(cpuTimes[cpuTimes.size() / 2]),
              Ms(cpuTimes[cpuTimes.size() * 95 / 100]), Ms(cpuTimes.back()));

  // A typed dot asks for the completion list, which reads the declarations.
  clock.restart();
  QTest::keyClicks(control, QStringLiteral("m."));
  Settle(control->viewport());
  std::printf("\"m.\" with its completion list: %.2f ms (goal: 30 ms)\n", Ms(clock.nsecsElapsed()));
  return 0;
}
