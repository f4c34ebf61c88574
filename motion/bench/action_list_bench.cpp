// action_list_bench: times the save of a continuous-frames list of 450 items
// (the most the page holds), the .frs alone and the Save's program with it,
// in an empty folder and in one that holds many other files; with --load, the
// page's Load of a list of N items and then its Save of that list (the save
// Play runs too), for each N given (offscreen).
//   action_list_bench [--files N] [--runs N]
//   action_list_bench --load N [--load N]...
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "continuous/servo_action_page.h"
#include "generate/basic_program.h"
#include "grid/x_list_ctrl.h"
#include "platform_qt/recording_prompts.h"

namespace {

using Clock = std::chrono::steady_clock;

motion::GenerationInput FullList() {
  motion::GenerationInput in;
  for (int i = 0; i < motion::CServoAction::kMaxItems; ++i)
    in.items.push_back({QStringLiteral("Frame%1").arg(i % 250), QStringLiteral("Frame%1").arg((i * 7) % 250),
                        QStringLiteral("%1ms").arg(100 + i), true, i % 3 != 0});
  in.run0 = in.run1 = true;
  return in;
}

// Empty files beside the list, as a folder of a user's many frame files has them.
bool Fill(const QString& folder, int files) {
  for (int i = 0; i < files; ++i) {
    const std::string path = (folder + QStringLiteral("/pose%1.ftxt").arg(i)).toStdString();
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
  }
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename Save>
double TimeSaves(int runs, Save save) {
  std::vector<double> ms;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    if (!save()) {
      std::fprintf(stderr, "action_list_bench: the save failed\n");
      std::exit(1);
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Median(ms);
}

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The page's Load of a list of `items` items and its Save of the list loaded,
// each as a user's click runs it.
bool TimeLoadAndSave(int items) {
  QTemporaryDir dir;
  const QString frs = dir.filePath(QStringLiteral("long.frs"));
  QFile file(frs);
  if (!dir.isValid() || !file.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "action_list_bench: cannot write the list\n");
    return false;
  }
  file.write("[ID]\r\nSignature=FRAMES\r\nM1=en: 1 ,  0\r\nM2=en: 1 ,  1\r\nREPEAT=0\r\n[FRAMES]\r\n");
  for (int i = 0; i < items; ++i)
    file.write(QStringLiteral("%1=  Frame%2 : 1 ,   Frame%3 : 1 , 1000\r\n").arg(i).arg(i % 100).arg(i % 50).toLatin1());
  file.close();
  plat::qt::test::ScopedPrompts prompts;
  prompts.prompts->nextPath = frs;
  motion::CServoAction page;
  page.resize(1040, 600);
  page.show();
  QApplication::processEvents();
  auto start = Clock::now();
  page.LoadActionList();
  const double loadMs = MsSince(start);
  const int rows = page.Grid()->GetItemCount();
  const QString program = dir.filePath(QStringLiteral("saved.brb"));
  prompts.prompts->nextPath = program;
  start = Clock::now();
  page.SaveActionList();
  const double saveMs = MsSince(start);
  const QString saved = dir.filePath(QStringLiteral("saved.frs"));
  std::printf("%9d items (%9lld bytes): load %8.0f ms (%d rows), save %8.0f ms (.frs %lld bytes, .brb %lld bytes), %zu messages\n",
              items, static_cast<long long>(QFile(frs).size()), loadMs, rows, saveMs,
              static_cast<long long>(QFile(saved).size()), static_cast<long long>(QFile(program).size()),
              prompts.prompts->shown.size());
  return rows == items && QFile::exists(saved) && prompts.prompts->shown.empty();
}

}  // namespace

int main(int argc, char** argv) {
  int files = 20000;
  int runs = 15;
  std::vector<int> lists;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--load") == 0) lists.push_back(std::max(0, std::atoi(argv[i + 1])));
    else if (std::strcmp(argv[i], "--files") == 0) files = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  if (!lists.empty()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const int items : lists)
      if (!TimeLoadAndSave(items)) {
        std::fprintf(stderr, "action_list_bench: the list of %d items did not load and save whole\n", items);
        return 1;
      }
    return 0;
  }
  const motion::GenerationInput list = FullList();
  std::printf("a list of %zu items, median of %d saves\n", list.items.size(), runs);
  std::printf("%-28s %12s %16s\n", "folder", ".frs (ms)", "program+.frs (ms)");
  for (const int others : {0, files}) {
    QTemporaryDir dir;
    if (!dir.isValid() || !Fill(dir.path(), others)) {
      std::fprintf(stderr, "action_list_bench: cannot fill a folder\n");
      return 1;
    }
    const QString frs = dir.filePath(QStringLiteral("walk.frs"));
    const QString brb = dir.filePath(QStringLiteral("walk.brb"));
    const double listMs = TimeSaves(runs, [&] { return motion::WriteActionListOf(list, frs).Ok(); });
    const double saveMs = TimeSaves(runs, [&] { return motion::GenerateBasicProgram(list, brb, frs).Ok(); });
    std::printf("%-28s %12.2f %16.2f\n", (std::to_string(others) + " other files").c_str(), listMs, saveMs);
  }
  return 0;
}
