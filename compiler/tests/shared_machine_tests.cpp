// brisbc as it runs on a busy shared machine: under a limit on processes
// that leaves it no thread of its own, under a limit on its memory, and
// beside another compile of the same program into the same folders.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "compiler_process.h"
#include "hostrun/direct_run.h"

namespace brisbc_test {
namespace {

namespace fs = std::filesystem;

// Enough globals for the large lists, which are written on threads of their own.
std::string ProgramWithLargeLists() {
  std::string text;
  for (int n = 0; n < 1500; ++n) text += "Dim v" + std::to_string(n) + " As Integer\n";
  return text + "Sub Main()\n  v1 = 1\nEnd Sub\n";
}

// Runs the deliverable on prog.brb in `folder` with TMP at `tmp`, `prefix`
// before it on the shell line; its exit status, its output in `out`.
int Compile(const std::string& folder, const std::string& tmp, const std::string& prefix, const std::string& out) {
  const std::string command = "cd '" + folder + "' && TMP='" + tmp + "' timeout 60 " + prefix + " '" + BRISBC_PATH +
                              "' '/BAS=" + folder + "/prog.brb' > '" + out + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A compile's end that never came: it ran past kCompileLimit and was ended.
constexpr int kTimedOut = -1;
// A compile that could not be started (no output file, no process).
constexpr int kNotStarted = -2;
constexpr std::chrono::seconds kCompileLimit{60};

int StatusOf(hostrun::DirectRun run);

// A compile under a limit on its address space: `kib` KiB, and thread stacks of
// 256 KiB (the compile needs far less), so that each thread's start costs
// little of the sweep below and the sweep passes them all in few steps. It is
// started from here, limits set between fork and exec: a shell, timeout and
// prlimit before it would be three more programs to start for every one of
// the sweep's compiles, each waiting for a core on a busy machine.
int CompileWithin(const std::string& folder, long kib) {
  hostrun::DirectRun run;
  run.program = BRISBC_PATH;
  run.arguments = {"/BAS=" + folder + "/prog.brb"};
  run.environment = {"TMP=" + folder + "/tmp"};
  run.folder = folder;
  run.output = run.errors = folder + "/out.txt";
  run.limits = {{RLIMIT_STACK, 256 << 10}, {RLIMIT_AS, static_cast<rlim_t>(kib) * 1024}};
  return StatusOf(run);
}

// A compile whose every operator new fails from call `from` on (0: none
// fails), counting from the first call on any of its threads, told to report
// to a window (which is not there) or not; where `countTo` is given, the
// number of calls is written there at the end.
int CompileFailingFrom(const std::string& folder, unsigned long from, bool window, const std::string& countTo = "") {
  hostrun::DirectRun run;
  run.program = BRISBC_PATH;
  run.arguments = {"/BAS=" + folder + "/prog.brb"};
  if (window) run.arguments.push_back("/HIDE=0000F00D");
  run.environment = {"TMP=" + folder + "/tmp", std::string("LD_PRELOAD=") + BRISBC_FAILING_NEW,
                     "BRIS_FAIL_NEW_FROM=" + std::to_string(from)};
  if (!countTo.empty()) run.environment.push_back("BRIS_COUNT_NEW_TO=" + countTo);
  run.folder = folder;
  run.output = run.errors = folder + "/out.txt";
  return StatusOf(run);
}

// The exit status of `run`, 128 plus the signal that ended it, or one of the two above.
int StatusOf(hostrun::DirectRun run) {
  run.timeLimit = kCompileLimit;
  const hostrun::DirectEnd end = hostrun::RunDirect(run);
  switch (end.how) {
    case hostrun::DirectEnd::How::kExited:
      return end.value;
    case hostrun::DirectEnd::How::kSignalled:
      return 128 + end.value;
    case hostrun::DirectEnd::How::kPastTimeLimit:
      return kTimedOut;
    case hostrun::DirectEnd::How::kNotStarted:
      break;
  }
  return kNotStarted;
}

// Whether the system's loader gave up before any of brisbc ran: it could not
// map a library or set up the first thread (it says so and exits with 127),
// or it crashed setting up the thread's storage, before anything was written.
bool LoaderFailed(int status, const std::string& out) {
  if (status == 127)
    return out.find("error while loading shared libraries") != std::string::npos ||
           out.find("cannot allocate TLS data structures") != std::string::npos;
  return status == 128 + SIGSEGV && out.empty();
}

// What a compile told: nothing wrong where it finished with its report, and
// where it stopped, with the reason before it. Once the loader has done its
// part every compile reports its start, whatever memory is left.
std::string Misbehaviour(int status, const std::string& out) {
  if (status == kTimedOut) return "no end within " + std::to_string(kCompileLimit.count()) + " s";
  if (status == kNotStarted) return "not started";
  if (LoaderFailed(status, out)) return "";
  if (status > 128) return "killed by signal " + std::to_string(status - 128);
  if (out.find("QUILL(0x0001,0x0000)\n") != 0) return "no start reported, exit " + std::to_string(status);
  if (status == 0 && out.ends_with("\nQUILL(0x8000,0x0000)\n")) return "";
  const bool told = out.find("\nCompile stopped: ") != std::string::npos || out.find("\nFailed to ") != std::string::npos;
  if (status == 1 && told && out.ends_with("\nQUILL(0x8000,0x0001)\n")) return "";
  return "exit " + std::to_string(status);
}

// A folder "w<n>" a worker, each with its own TMP and `program`; fewer
// folders than asked where one could not be made.
std::vector<std::string> WorkerFolders(Scratch& s, int workers, const std::string& program) {
  std::vector<std::string> folders;
  for (int w = 0; w < workers; ++w) {
    const std::string folder = s.Path("w" + std::to_string(w));
    std::error_code ec;
    if (!fs::create_directories(folder + "/tmp", ec)) break;
    std::ofstream(folder + "/prog.brb") << program;
    folders.push_back(folder);
  }
  return folders;
}

// Runs `job` on each of `items` at once, a thread each; the results in order.
template <typename Item, typename Job>
auto AtOnce(const std::vector<Item>& items, Job job) {
  std::vector<std::future<decltype(job(items[0], 0))>> running;
  for (std::size_t i = 0; i < items.size(); ++i) running.push_back(std::async(std::launch::async, job, items[i], int(i)));
  std::vector<decltype(job(items[0], 0))> results;
  for (auto& r : running) results.push_back(r.get());
  return results;
}

// Whatever memory runs out and on whichever of its threads, a compile of a
// program with lists written ahead ends by itself: it compiles, or it stops
// saying why and sends its finished report. The sweep goes from the least
// address space in which the loader hands over to brisbc (below it nothing of
// brisbc runs, not even its libraries' initialisers), in small steps, past
// the start of every thread (the reading of the tokens, the lists' writers,
// the savers), up to where a whole round of limits compiles. Compiles run
// side by side in rounds, so that the chain of compiles each waiting on the
// last stays short on a busy machine: the search for the loader's least space
// tries as many limits at once as there are workers.
TEST(BrisbcSharedMachine, ACompileShortOfMemoryStopsWithItsReportAtEveryLimit) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit a limit on the address space";
#endif
  constexpr int kWorkers = 8;
  Scratch s;
  const std::vector<std::string> folders = WorkerFolders(s, kWorkers, ProgramWithLargeLists());
  ASSERT_EQ(folders.size(), std::size_t(kWorkers));
  const auto loaded = [&](long kib, int w) {
    const int status = CompileWithin(folders[w], kib);
    return !LoaderFailed(status, s.Read("w" + std::to_string(w) + "/out.txt"));
  };
  long low = 1024, high = 256 * 1024;
  ASSERT_TRUE(loaded(high, 0)) << s.Read("w0/out.txt");
  while (high - low > 16) {
    std::vector<long> tried;
    for (int w = 1; w <= kWorkers; ++w) tried.push_back(low + (high - low) * w / (kWorkers + 1));
    const std::vector<bool> ran = AtOnce(tried, loaded);
    long below = low;
    for (std::size_t i = 0; i < tried.size() && tried[i] < high; ++i) {
      if (ran[i]) high = tried[i];
      else below = tried[i];
    }
    low = below;
  }
  struct End {
    int status;
    std::string out;
  };
  const auto compile = [&](long kib, int w) {
    const int status = CompileWithin(folders[w], kib);
    return End{status, s.Read("w" + std::to_string(w) + "/out.txt")};
  };
  constexpr long kStepKiB = 32, kSpanKiB = 4 * 1024;
  std::string faults;
  bool roundCompiled = false;
  for (long first = high; first <= high + kSpanKiB && !roundCompiled; first += kWorkers * kStepKiB) {
    std::vector<long> limits;
    for (int w = 0; w < kWorkers; ++w) limits.push_back(first + w * kStepKiB);
    const std::vector<End> ends = AtOnce(limits, compile);
    roundCompiled = true;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      roundCompiled = roundCompiled && ends[i].status == 0;
      const std::string said = Misbehaviour(ends[i].status, ends[i].out);
      if (!said.empty()) faults += std::to_string(limits[i]) + " KiB: " + said + "\n" + ends[i].out;
    }
  }
  EXPECT_EQ(faults, "");
  EXPECT_TRUE(roundCompiled) << "no round of limits up to " << high + kSpanKiB << " KiB compiled whole";
  // Far past the sweep the compile has all it needs.
  EXPECT_EQ(CompileWithin(folders[0], high + kSpanKiB + 16 * 1024), 0) << s.Read("w0/out.txt");
}

// Whichever of a compile's allocations is the first that memory cannot hold,
// on whichever of its threads, the compile ends by itself with its report:
// each allocation of a compile is made that first one in turn (the cleanups
// an exception passes on its way out are reached from every one of them).
// Every other compile reports to a window, whose messages need memory too:
// it ends by itself. The calls of odd number (with a window) and of even
// number (without) are two cases, so that each takes half the time.
class MemoryRunsOut : public ::testing::TestWithParam<bool> {};

TEST_P(MemoryRunsOut, ACompileWhoseMemoryRunsOutAtAnyAllocationStopsWithItsReport) {
  const bool withWindow = GetParam();
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' operator new is their own";
#endif
  constexpr int kWorkers = 8;
  Scratch s;
  const std::vector<std::string> folders = WorkerFolders(s, kWorkers, "Dim a As Byte\nSub Main()\n  a = 1\nEnd Sub\n");
  ASSERT_EQ(folders.size(), std::size_t(kWorkers));
  ASSERT_EQ(CompileFailingFrom(folders[0], 0, false, s.Path("calls.txt")), 0) << s.Read("w0/out.txt");
  const unsigned long calls = std::stoul("0" + s.Read("calls.txt"));
  ASSERT_GT(calls, 100u) << "the compile's operator new was not the preloaded one";
  // The threads' calls interleave differently from run to run: a few past the count.
  const unsigned long last = calls + 16;
  // Each worker takes the next call of its kind (odd with a window, even
  // without) as soon as its compile ends: no compile waits on the slowest of a round.
  std::atomic<unsigned long> next{withWindow ? 1ul : 2ul};
  std::atomic<int> stopped{0};
  std::vector<int> workers(kWorkers);
  for (int w = 0; w < kWorkers; ++w) workers[w] = w;
  const std::vector<std::string> ends = AtOnce(workers, [&](int w, int) {
    std::string faults;
    for (unsigned long call = next.fetch_add(2); call <= last; call = next.fetch_add(2)) {
      const int status = CompileFailingFrom(folders[w], call, withWindow);
      const std::string out = s.Read("w" + std::to_string(w) + "/out.txt");
      if (status == 1) ++stopped;
      const std::string said = withWindow && (status == 0 || status == 1) ? "" : Misbehaviour(status, out);
      if (!said.empty())
        faults += "failing from call " + std::to_string(call) + (withWindow ? ", with a window" : "") + ": " + said +
                  "\n" + out;
    }
    return faults;
  });
  std::string faults;
  for (const std::string& end : ends) faults += end;
  EXPECT_EQ(faults, "");
  EXPECT_GT(stopped.load(), 0) << "no compile stopped for want of memory";
}

INSTANTIATE_TEST_SUITE_P(BrisbcSharedMachine, MemoryRunsOut, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithAWindow") : std::string("WithoutAWindow");
                         });

// A user whose processes may number one, the compile's own: none of its
// threads can start, and the compile goes on without them to the same files.
TEST(BrisbcSharedMachine, ACompileWithoutThreadsWritesTheSameFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "a limit on processes does not bind root: the compile runs as another user";
  // Where the other user can reach it, whoever may enter the temporary folder.
  Scratch s("/tmp");
  ASSERT_EQ(::chmod(s.Dir().c_str(), 0755), 0);
  const std::string limited = s.Path("limited"), free = s.Path("free");
  for (const std::string& folder : {limited, free}) {
    ASSERT_TRUE(fs::create_directories(folder + "/tmp"));
    std::ofstream(folder + "/prog.brb") << ProgramWithLargeLists();
    for (const std::string& path : {folder, folder + "/tmp", folder + "/prog.brb"})
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((folder + "/tmp").c_str(), 0700), 0);
  }
  const std::string user = "setpriv --reuid=65534 --regid=65534 --clear-groups";
  ASSERT_EQ(Compile(free, free + "/tmp", user, s.Path("free.txt")), 0) << s.Read("free.txt");
  // The sanitizers' leak check runs on a thread of its own, which the limit leaves no room for.
  const std::string noLeakCheck = "env ASAN_OPTIONS=detect_leaks=0 ";
  EXPECT_EQ(Compile(limited, limited + "/tmp", noLeakCheck + user + " prlimit --nproc=1:1", s.Path("limited.txt")), 0)
      << s.Read("limited.txt");
  EXPECT_EQ(s.Read("limited.txt"), s.Read("free.txt"));
  // Large files: only whether they differ is told.
  for (const char* name : {"prog.C", "prog.map"})
    EXPECT_TRUE(s.Read(std::string("limited/") + name) == s.Read(std::string("free/") + name)) << name;
  std::size_t lists = 0;
  for (const auto& entry : fs::recursive_directory_iterator(free + "/tmp")) {
    if (!entry.is_regular_file()) continue;
    ++lists;
    const std::string name = fs::relative(entry.path(), free).string();
    EXPECT_TRUE(s.Read("limited/" + name) == s.Read("free/" + name)) << name;
  }
  EXPECT_GE(lists, 7u);
}

// No process of a compile outlives it: its parent, which here takes the
// orphans of its descendants as the first process of a PID namespace would,
// finds none to reap once the compile ended, after a first compile of the
// program and after a second that replaced every file the first wrote.
TEST(BrisbcSharedMachine, ACompileLeavesNoProcessBehind) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  Scratch s;
  ASSERT_TRUE(fs::create_directory(s.Path("tmp")));
  s.Write("prog.brb", ProgramWithLargeLists());
  for (const char* which : {"first", "second"}) {
    EXPECT_EQ(Compile(s.Dir(), s.Path("tmp"), "", s.Path("out.txt")), 0) << which << "\n" << s.Read("out.txt");
    // Running or ended, a process left behind is this one's child now.
    const pid_t left = ::waitpid(-1, nullptr, WNOHANG);
    EXPECT_TRUE(left == -1 && errno == ECHILD) << which << " compile left process " << left;
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Two compiles of one program, again and again, into one folder and one TMP:
// each saves its files whole and says so, whatever the other's saves do.
TEST(BrisbcSharedMachine, TwoCompilesOnOneFolderBothSucceed) {
  Scratch s;
  ASSERT_TRUE(fs::create_directory(s.Path("tmp")));
  s.Write("prog.brb", "Dim a As Byte\nSub Main()\n  a = 1\nEnd Sub\n");
  const auto loop = [&](int which) {
    for (int run = 0; run < 15; ++run) {
      const std::string out = s.Path("out" + std::to_string(which) + ".txt");
      const int status = Compile(s.Dir(), s.Path("tmp"), "", out);
      if (status != 0) return "run " + std::to_string(run) + " ended " + std::to_string(status) + ":\n" + s.Read(
                                  "out" + std::to_string(which) + ".txt");
    }
    return std::string();
  };
  auto other = std::async(std::launch::async, loop, 2);
  EXPECT_EQ(loop(1), "");
  EXPECT_EQ(other.get(), "");
}

}  // namespace
}  // namespace brisbc_test
