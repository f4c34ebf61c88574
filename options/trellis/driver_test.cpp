// The command-line driver as a script runs it: without a display, and on a
// disk that takes no more bytes. Every subcommand either does its work or
// says why and ends with 1; none is ended by a signal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "code_file_fixture.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kBin = std::string(BRIS_STAGE_BIN) + "/";

struct Outcome {
  int status = -1;  // exit status; 128 + n for a signal; -1 when it did not end in time
  std::string output;  // standard output and error
};

// Runs the driver without a display (and without a platform Qt could use
// instead); with `noRoom`, every write beyond the first byte fails as on a
// full disk (SIGXFSZ ignored, so the write itself reports the failure).
Outcome RunTrellis(const std::vector<std::string>& args, bool noRoom) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    if (noRoom) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit none{0, 0};
      ::setrlimit(RLIMIT_FSIZE, &none);
    }
    std::vector<std::string> argv{kBin + "Trellis"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(127);
  }
  ::close(out[1]);
  Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  bool ended = false;  // its output closed: the program is ending
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) ended = true;
    else outcome.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  if (!ended) ::kill(pid, SIGKILL);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  if (!ended) return outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return outcome;
}

class TrellisDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = scratch_.Path("source.OPT");
    fs::copy_file(kBin + "vk58g21.OPT", source_);
    // A code file that brings its emulator block along needs no question; one
    // without it asks for the clock source.
    scratch_.Write("ev.COD", rebate::CodeFile("VK58G21", {{0xB0, rebate::Bytes(16, 0)},
                                                          {0xB2, rebate::Bytes(4, 0)},
                                                          {0xB3, {0, 0x80, 1, 9, 9, 9}}}));
    scratch_.Write("plain.COD", rebate::CodeFile("VK58G21", {{0xB0, rebate::Bytes(16, 0)}, {0xB2, {0, 0}}}));
  }
  options::test::ScratchFolder scratch_;
  std::string source_;
};

TEST_F(TrellisDriverTest, WithoutADisplayEverySubcommandRunsOrSaysWhy) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;  // in the output
    const char* list = "";  // the warning list's opening and its untranslated option, when one is due
  };
  const std::string written = scratch_.Path("written.OPT");
  const std::string inPlace = scratch_.Path("in-place.OPT");
  fs::copy_file(source_, inPlace);
  const Case cases[] = {
      {{"save", "VK58G21", written}, 0, ""},
      {{"show", "VK58G21", source_}, 0, "chip VK58G21"},
      {{"compare", "VK58G21", "VK58G22"}, 0, "CompareMCUOptionSelection: 0"},
      {{"transom", inPlace, "VK58G21", "VK58G22"}, 0, "Transom: 0", "Warning!\nThe following options cannot"},
      {{"transom", source_, "VK58G21", "VK58G22", scratch_.Path("as.OPT")}, 0, "TransomSaveAs: 0",
       "Warning!\nThe following options cannot"},
      {{"rebate", scratch_.Path("ev.COD"), scratch_.Path("ev.OPT")}, 0, "Rebate32: 1"},
      {{"micfig", "VK58G21", written}, 1, "no display: DISPLAY is not set"},
      {{"rebate", scratch_.Path("plain.COD"), scratch_.Path("plain.OPT")}, 1, "no display: DISPLAY is not set"},
      {{"rebate", scratch_.Path("none.COD"), scratch_.Path("none.OPT")}, 1, "Unable to open .COD file."},
  };
  for (const Case& c : cases) {
    const Outcome run = RunTrellis(c.args, false);
    EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args[1] << "\n" << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args[0] << " " << c.args[1] << "\n" << run.output;
    EXPECT_NE(run.output.find(c.list), std::string::npos) << c.args[0] << " " << c.args.size() << "\n" << run.output;
    if (*c.list) EXPECT_NE(run.output.find("ResetPin"), std::string::npos) << run.output;
  }
  EXPECT_FALSE(fs::exists(scratch_.Path("plain.OPT"))) << "written without the clock question";
}

TEST_F(TrellisDriverTest, EveryFailedWriteEndsWithAFailureStatus) {
  const std::string target = scratch_.Path("target.OPT");
  const std::vector<std::vector<std::string>> writers = {
      {"save", "VK58G21", target},
      {"transom", source_, "VK58G21", "VK58G22"},
      {"transom", source_, "VK58G21", "VK58G22", target},
      {"rebate", scratch_.Path("ev.COD"), target},
  };
  const std::string before = scratch_.Read("source.OPT");
  for (const auto& args : writers) {
    const Outcome run = RunTrellis(args, true);
    EXPECT_EQ(run.status, 1) << args[0] << " " << args.size() << "\n" << run.output;
    EXPECT_NE(run.output.find("File too large"), std::string::npos) << args[0] << "\n" << run.output;
    EXPECT_FALSE(fs::exists(target)) << args[0];
    EXPECT_EQ(scratch_.Read("source.OPT"), before) << args[0];
  }
}

}  // namespace
