// build_bench: times the IDE's Build of a generated 200-line program, from
// the press of Build to the end of the download to the simulated board, with
// the fixed pauses of the sequence and of the USB link set to zero, and splits
// the time at the lines the tools report. When the cc65 chain (cl65) is on the
// PATH it also times it compiling and linking the same program's C.
// Beside the wall times it prints CPU time (user + system of this process and
// of the programs it started and waited for), which a loaded machine moves less.
//   build_bench [--lines N] [--runs N] [--trace]   (--trace: every output line with its time)
//   build_bench --memory [N]   the IDE's resident memory after 1, 100 and N (500) Builds in one
//                              session, of a program with debug commands (the terminal runs between)
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "build_commands.h"
#include "build_sequence.h"
#include "debug/dbg_dlg.h"
#include "dialogs/output_msg_dialog.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "panes/output_wnd.h"
#include "program_generator.h"
#include "simboard_process.h"
#include "usb/target_link.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// User + system time so far of this process and of its waited-for children, in ms.
double CpuMs() {
  double total = 0;
  for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage use{};
    getrusage(who, &use);
    for (const timeval& t : {use.ru_utime, use.ru_stime}) total += t.tv_sec * 1000.0 + t.tv_usec / 1000.0;
  }
  return total;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "build_bench: %s\n", why.c_str());
  std::exit(1);
}

// A program folder of its own beside the staged one: the builder's INI is
// written by every build, so it is a copy; the rest are links.
std::string MakeProgramFolder(const std::string& work) {
  const std::string prog = work + "/prog/";
  fs::create_directories(prog + "Bin");
  fs::create_directories(prog + "Lib");
  fs::create_directories(prog + "Def");
  for (const auto& e : fs::directory_iterator(STAGE_BIN)) {
    const std::string name = e.path().filename().string();
    if (name == "VK-Sorrel.INI") fs::copy_file(e.path(), prog + "Bin/" + name);
    else fs::create_symlink(e.path(), prog + "Bin/" + name);
  }
  for (const auto& e : fs::directory_iterator(std::string(STAGE_DIR) + "/Lib"))
    fs::copy(e.path(), prog + "Lib/" + e.path().filename().string(), fs::copy_options::recursive);
  for (const auto& e : fs::directory_iterator(std::string(STAGE_DIR) + "/Def"))
    fs::create_symlink(e.path(), prog + "Def/" + e.path().filename().string());
  fs::create_symlink(std::string(STAGE_DIR) + "/Include", prog + "Include");
  fs::create_symlink(BRISBC_PATH, prog + "brisbc");
  return prog;
}

// The first executable `name` along PATH.
std::optional<std::string> OnPath(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string all = path;
  for (std::size_t start = 0; start <= all.size();) {
    const std::size_t colon = std::min(all.find(':', start), all.size());
    const std::string candidate = all.substr(start, colon - start) + "/" + name;
    if (colon > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = colon + 1;
  }
  return std::nullopt;
}

// Runs a program to its end (bounded); its exit code, or -1. With `said`, what
// it printed goes there instead of to this program's error output.
int Run(const std::vector<std::string>& argv, const std::string& folder, std::string* said = nullptr) {
  QProcess process;
  process.setWorkingDirectory(QString::fromStdString(folder));
  process.setProcessChannelMode(said ? QProcess::MergedChannels : QProcess::ForwardedErrorChannel);
  QStringList arguments;
  for (std::size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
  process.start(QString::fromStdString(argv[0]), arguments);
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished(5000);
    return -1;
  }
  if (said) *said = process.readAll().toStdString();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The lines, first and last, of the top-level item (a function or a
// declaration) of a C text that holds line `at`.
std::pair<std::size_t, std::size_t> ItemAround(const std::vector<std::string>& lines, std::size_t at) {
  std::size_t first = 0;
  int depth = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (const char c : lines[i]) depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    if (depth != 0 || lines[i].find_first_of("};") == std::string::npos) continue;
    if (at <= i) return {first, i};
    first = i + 1;
  }
  return {first, lines.size() - 1};
}

// Blanks the item (keeping the line numbers) that holds line `at`; false when it was blank already.
bool LeaveOut(std::vector<std::string>& lines, std::size_t at) {
  const auto [first, last] = ItemAround(lines, at);
  if (std::all_of(lines.begin() + first, lines.begin() + last + 1, [](const std::string& l) { return l.empty(); }))
    return false;
  std::fill(lines.begin() + first, lines.begin() + last + 1, std::string());
  return true;
}

// Compiles a run-time file with cc65 into `object`, leaving out each function
// it cannot compile (cc65 has no floating point): the rest is the same C as
// ours. The functions left out, or nullopt when nothing compiled.
std::optional<int> Cc65Compile(const std::string& cl65, std::vector<std::string> lines, const std::string& copy,
                               const std::string& object, const std::string& include, const std::string& folder) {
  static const std::regex floating(R"(\b(float|double)\b)");
  for (int leftOut = 0;;) {
    {
      std::ofstream out(copy);
      for (const std::string& line : lines) out << line << '\n';
    }
    std::string said;
    if (Run({cl65, "-t", "none", "-O", "-c", "-I", include, "-o", object, copy}, folder, &said) == 0) return leftOut;
    // "<file>(<line>): Error: ..." or Fatal: the item holding that line is blanked, keeping the line numbers.
    const std::string mark = fs::path(copy).filename().string() + "(";
    const std::size_t at = said.find(mark);
    const int line = at == std::string::npos ? 0 : std::atoi(said.c_str() + at + mark.size());
    if (line <= 0 || static_cast<std::size_t>(line) > lines.size()) return std::nullopt;
    if (!LeaveOut(lines, static_cast<std::size_t>(line) - 1)) return std::nullopt;
    ++leftOut;
    // cc65 stops at the first floating point it meets: every other item that
    // names a floating type goes with this run, not with a run of its own each.
    if (said.find("Floating point type is currently unsupported") != std::string::npos)
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (std::regex_search(lines[i], floating) && LeaveOut(lines, i)) ++leftOut;
  }
}

// This process's resident memory in KiB, from /proc.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Debug commands for the program of a memory run: each Build loads their texts.
std::string DebugCommands(int count) {
  std::string text = "Sub Report()\r\n";
  for (int i = 1; i <= count; ++i)
    text += "    debugout \"Report line " + std::to_string(i) + " of the memory bench\"\r\n";
  return text + "End Sub\r\n";
}

// The time marks of one Build, taken as the output pane gets its lines.
struct Marks {
  Clock::time_point press, linking, linked, loaded, end;
};

}  // namespace

int main(int argc, char** argv) {
  int lines = 200, runs = 5, memoryRuns = 0;
  double oursMedian = 0, oursCpu = 0;
  bool trace = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--trace") == 0) trace = true;
    else if (std::strcmp(argv[i], "--memory") == 0)
      memoryRuns = i + 1 < argc && std::atoi(argv[i + 1]) > 0 ? std::max(100, std::atoi(argv[++i])) : 500;
    else if (i + 1 < argc && std::strcmp(argv[i], "--lines") == 0) lines = std::max(10, std::atoi(argv[++i]));
    else if (i + 1 < argc && std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("BRIS_BOARD", "sim", 1);
  simboard::testing::PrivateEndpointFolder endpoints;
  const std::string work = endpoints.Path() + "bench";
  fs::create_directories(work + "/tmp");
  fs::create_directories(work + "/config");
  // A TMP given from outside is kept: two benches may then share one, as two IDEs of a machine do.
  setenv("TMP", (work + "/tmp").c_str(), 0);
  setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
  // The tools' own cache starts empty and is filled by the first, untimed Build.
  fs::create_directories(work + "/cache");
  setenv("XDG_CACHE_HOME", (work + "/cache").c_str(), 1);
  const std::string prog = MakeProgramFolder(work);
  const std::string source = work + "/Bench.brb";
  std::ofstream(source, std::ios::binary) << brisbc_bench::GenerateProgram(lines)
                                          << (memoryRuns ? DebugCommands(100) : std::string());

  simboard::testing::SimBoardProcess board(SIMBOARD, {"--id", "1"});
  if (!board.Ready()) Fail(board.Error());

  QApplication app(argc, argv);
  usb::CTargetLink::Instance().SetTimings({std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                           std::chrono::milliseconds(0)});
  usb::CTargetLink::Instance().SetSearch({false, false, true});
  {
    studio::CMainFrame frame;
    frame.show();
    studio::build::InstallBuildCommands(frame);
    auto* sequencer = frame.findChild<studio::build::BuildSequencer*>();
    sequencer->SetProgramFolder(QString::fromStdString(prog));
    sequencer->SetTimings({studio::build::kToolWait, std::chrono::milliseconds(0), studio::build::kLcdNoticeLimit});
    if (!frame.OpenDocument(QString::fromStdString(source))) Fail("cannot open " + source);

    QListWidget* list = frame.Output()->MessageList()->List();
    if (memoryRuns) {
      // The stop notice of the terminal, which each Build stops, is not waited for.
      studio::build::CDbgDlg::stopNoticeTime = std::chrono::seconds(0);
      std::printf("Resident memory of the IDE over %d Builds of a %d-line program with 100 debug commands\n\n",
                  memoryRuns, lines);
      std::printf("%7s %12s\n", "builds", "RSS KiB");
      for (int run = 1; run <= memoryRuns; ++run) {
        frame.Command(studio::commands::kBuild)->trigger();
        const QString last = list->count() > 0 ? list->item(list->count() - 1)->text() : QString();
        if (!last.startsWith(QStringLiteral("Program size used "))) Fail("the Build did not end with a size: " + last.toStdString());
        if (run == 1 || run == 100 || run == memoryRuns) {
          std::printf("%7d %12ld\n", run, ResidentKiB());
          std::fflush(stdout);
        }
      }
      usb::CTargetLink::Instance().Close();
      return 0;
    }
    Marks marks;
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
      for (int row = first; row <= last; ++row) {
        const QString text = list->item(row) ? list->item(row)->text() : QString();
        const auto now = Clock::now();
        if (trace) std::printf("  %8.1f  %s\n", Ms(now - marks.press), qPrintable(text));
        if (text == QStringLiteral("Linking...")) marks.linking = now;
        else if (text == QStringLiteral("Generating download file...")) marks.linked = now;
        else if (text.startsWith(QStringLiteral("Download ")) && text.endsWith(QStringLiteral(".TSK ..."))) marks.loaded = now;
      }
    });

    std::printf("Build of a %d-line program, press to the end of the download to the simulated board\n", lines);
    std::printf("(pause after brisbc and USB pauses set to 0)\n\n");
    std::printf("%5s %10s %14s %10s %14s %10s %8s\n", "run", "total ms", "compile+C ms", "link ms", "codegen+load",
                "download", "cpu ms");
    std::vector<double> totals, cpus;
    QString report;
    for (int run = 0; run <= runs; ++run) {
      marks = {};
      const double cpuStart = CpuMs();
      marks.press = Clock::now();
      frame.Command(studio::commands::kBuild)->trigger();
      marks.end = Clock::now();
      const double cpu = CpuMs() - cpuStart;
      report = list->count() > 0 ? list->item(list->count() - 1)->text() : QString();
      if (!report.startsWith(QStringLiteral("Program size used "))) Fail("the Build did not end with a size: " + report.toStdString());
      if (run == 0) continue;  // the first run warms the file cache
      totals.push_back(Ms(marks.end - marks.press));
      cpus.push_back(cpu);
      std::printf("%5d %10.1f %14.1f %10.1f %14.1f %10.1f %8.1f\n", run, totals.back(), Ms(marks.linking - marks.press),
                  Ms(marks.linked - marks.linking), Ms(marks.loaded - marks.linked), Ms(marks.end - marks.loaded), cpu);
    }
    oursMedian = Median(totals);
    oursCpu = Median(cpus);
    std::printf("\nours:  median %.1f ms, best %.1f ms, cpu median %.1f ms  (%s)\n", oursMedian,
                *std::min_element(totals.begin(), totals.end()), oursCpu, qPrintable(report));
  }
  usb::CTargetLink::Instance().Close();

  // The same program's C through the cc65 chain, for comparison only.
  const std::optional<std::string> cl65 = OnPath("cl65");
  if (!cl65) {
    std::printf("cc65:  not installed\n");
    return 0;
  }
  const std::string cdir = work + "/cc65";
  fs::create_directories(cdir);
  if (Run({BRISBC_PATH, "/BAS=" + source, "/C=" + cdir + "/bench.C", "/Map=" + cdir + "/bench.map"}, cdir) != 0)
    Fail("brisbc did not compile the program for cc65");
  std::ofstream(cdir + "/main.c") << "#include \"_Header16.H\"\n#include \"bench.C\"\n";
  // The run-time library is built once, before the timing, as ours is part of the core library.
  const std::string include = std::string(STAGE_DIR) + "/Include";
  std::vector<std::string> archive{"ar65", "a", cdir + "/runtime.lib"};
  for (const auto& entry : fs::directory_iterator(RUNTIME_DIR)) {
    if (entry.path().extension() != ".c") continue;
    // Our target's inline assembly (#asm .. #endasm) means nothing to cc65: its blocks are left out.
    std::vector<std::string> lines;
    {
      std::ifstream in(entry.path());
      bool inAsm = false;
      for (std::string line; std::getline(in, line);) {
        if (line.rfind("#asm", 0) == 0) inAsm = true;
        lines.push_back(inAsm ? std::string() : line);
        if (line.rfind("#endasm", 0) == 0) inAsm = false;
      }
    }
    const std::string copy = cdir + "/rt_" + entry.path().filename().string();
    const std::string object = cdir + "/" + entry.path().stem().string() + ".o";
    // The link then says whether the program needed what was left out.
    const std::optional<int> leftOut = Cc65Compile(*cl65, std::move(lines), copy, object, include, cdir);
    if (!leftOut) {
      std::printf("cc65:  run-time %s left out\n", entry.path().filename().c_str());
      continue;
    }
    if (*leftOut > 0)
      std::printf("cc65:  run-time %s without %d function(s) cc65 cannot compile\n", entry.path().filename().c_str(),
                  *leftOut);
    archive.push_back(object);
  }
  if (Run(archive, cdir) != 0) {
    std::printf("cc65:  ar65 failed on the run-time library\n");
    return 0;
  }
  std::vector<double> times, cpus;
  int code = 0;
  const double ours = oursMedian;
  for (int run = 0; run <= runs && code == 0; ++run) {
    const double cpuStart = CpuMs();
    const auto start = Clock::now();
    code = Run({*cl65, "-t", "none", "-O", "-I", include, "-o", cdir + "/bench.bin", cdir + "/main.c",
                cdir + "/runtime.lib"},
               cdir);
    if (run > 0) {
      times.push_back(Ms(Clock::now() - start));
      cpus.push_back(CpuMs() - cpuStart);
    }
  }
  if (code != 0) {
    std::printf("cc65:  failed on the program's C (exit %d)\n", code);
    return 0;
  }
  const double peer = Median(times);
  const double peerCpu = Median(cpus);
  std::printf("cc65:  median %.1f ms, best %.1f ms, cpu median %.1f ms  (cl65 compile and link of the same C)\n", peer,
              *std::min_element(times.begin(), times.end()), peerCpu);
  std::printf("goal:  ours <= cc65's median: %.1f ms against %.1f ms, %s (cpu %.1f ms against %.1f ms)\n", ours, peer,
              ours <= peer ? "met" : "not met", oursCpu, peerCpu);
  return 0;
}
