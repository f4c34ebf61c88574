// Child processes: the command text reaches the child verbatim as one
// argument, the environment is inherited, and waiting and ending work.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process.h"

using namespace std::chrono_literals;
// Time limit shared by the probe reads and the waits below; 15s converts to 15000 ms.
constexpr std::chrono::milliseconds kWait = 15s;

namespace {

// A pipe whose write end the probe inherits (PROBE_FD); the read end sees
// end of file once every process holding the write end has ended.
class ProbeChannel {
 public:
  // `act` is what the probe does after reporting (see proc_probe.cpp).
  explicit ProbeChannel(const std::string& act = "") {
    // Set before Start so the probe inherits it with the rest of the environment.
    setenv("PROBE_ACT", act.c_str(), 1);
    pipe2(fds_, 0);
    // Only the read end is closed on exec: the write end stays open in the probe, so the number
    // put in PROBE_FD names a descriptor it can write to.
    fcntl(fds_[0], F_SETFD, FD_CLOEXEC);
    setenv("PROBE_FD", std::to_string(fds_[1]).c_str(), 1);
  }
  // Unsets PROBE_VALUE as well, even though a test sets it, so no variable from one channel
  // reaches the next probe.
  ~ProbeChannel() {
    if (fds_[0] >= 0) close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
    unsetenv("PROBE_FD");
    unsetenv("PROBE_ACT");
    unsetenv("PROBE_VALUE");
  }
  std::optional<plat::ChildProcess> Start(const std::string& text, const plat::StartOptions& options = {}) {
    auto child = plat::ChildProcess::Start(PROC_PROBE, text, options);
    // Our copy of the write end is dropped whether or not the start worked; while we hold it, the
    // read end would never see end of file and Read(true) would always time out.
    close(fds_[1]);
    fds_[1] = -1;
    return child;
  }
  // Reads until "end\n" has come (or, with `toEof`, until end of file).
  std::string Read(bool toEof = false) {
    std::string text;
    // One deadline for the whole read: each poll is given only the time that is left.
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (toEof || text.find("end\n") == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fds_[0], POLLIN, 0};
      // A timeout or a failed poll adds the "<timed out>" marker that the tests search for.
      if (left <= 0ms || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
        text += "<timed out>";
        break;
      }
      char chunk[512];
      const ssize_t n = read(fds_[0], chunk, sizeof chunk);
      // Zero means end of file: every holder of the write end has closed it.
      if (n <= 0) break;
      text.append(chunk, n);
    }
    return text;
  }

 private:
  int fds_[2] = {-1, -1};
};

// Prefixing "\n" lets the first key match at a line start too. For "argc=2\nargv1=x\n" and key
// "argv1", at=7 and from=7+5+2=14, giving "x". A missing key gives "<missing>"; a value with no
// newline after it runs to the end of the text.
std::string Field(const std::string& report, const std::string& key) {
  const std::string text = "\n" + report;
  const auto at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "<missing>";
  const auto from = at + key.size() + 2;
  return text.substr(from, text.find('\n', from) - from);
}

}  // namespace

// argv[0] is skipped and the rest is joined with one blank each, so a trailing empty argument
// leaves a trailing blank ("a b c ").
TEST(CommandText, JoinsArgumentsWithSingleBlanks) {
  const char* none[] = {"prog"};
  const char* one[] = {"prog", "/HIDE=0000002a  \"a b\"  x"};
  const char* several[] = {"prog", "a", "b c", ""};
  EXPECT_EQ(plat::CommandText(1, const_cast<char**>(none)), "");
  EXPECT_EQ(plat::CommandText(2, const_cast<char**>(one)), "/HIDE=0000002a  \"a b\"  x");
  EXPECT_EQ(plat::CommandText(4, const_cast<char**>(several)), "a b c ");
}

TEST(ChildProcess, PassesTheCommandTextVerbatimAsOneArgument) {
  // Quotes, $HOME, * and ;ls must arrive unchanged, so no shell may read the text. An empty text
  // is passed as no argument at all (argc 1).
  for (const std::string text : {"/HIDE=0000002a \"C:\\x y\\a.mak\"  'q' $HOME * ;ls", " lead", ""}) {
    SCOPED_TRACE(text);
    ProbeChannel channel;
    auto child = channel.Start(text);
    ASSERT_TRUE(child);
    const std::string report = channel.Read();
    EXPECT_EQ(Field(report, "argc"), text.empty() ? "1" : "2");
    EXPECT_EQ(Field(report, "argv1"), text);
    EXPECT_EQ(child->Wait(kWait), 0);
  }
}

TEST(ChildProcess, InheritsEnvironmentAndHonoursOptions) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  struct stat ownIn, null;
  ASSERT_EQ(fstat(0, &ownIn), 0);
  ASSERT_EQ(stat("/dev/null", &null), 0);
  {
    ProbeChannel channel;
    setenv("PROBE_VALUE", "inherited value", 1);
    plat::StartOptions options;
    options.workingFolder = folder;
    auto child = channel.Start("x", options);
    ASSERT_TRUE(child);
    const std::string report = channel.Read();
    EXPECT_EQ(Field(report, "value"), "inherited value");
    // Both sides are made canonical because the temporary folder may be reached through a link.
    EXPECT_EQ(std::filesystem::canonical(Field(report, "cwd")), std::filesystem::canonical(folder));
    EXPECT_EQ(Field(report, "stdin_null"), "1") << "hidden: no terminal input";
    EXPECT_EQ(child->Wait(kWait), 0);
  }
  // Only when our own input is not /dev/null can a "0" show that hidden=false passes it through.
  if (!S_ISCHR(ownIn.st_mode) || ownIn.st_rdev != null.st_rdev) {  // our own input is not /dev/null already
    ProbeChannel channel;
    plat::StartOptions options;
    options.hidden = false;
    auto child = channel.Start("x", options);
    ASSERT_TRUE(child);
    EXPECT_EQ(Field(channel.Read(), "stdin_null"), "0");
    EXPECT_EQ(child->Wait(kWait), 0);
  }
}

TEST(ChildProcess, ReportsExitStatusTimeOutAndKill) {
  for (const int code : {0, 1, 2, 77}) {
    ProbeChannel channel("exit:" + std::to_string(code));
    auto child = channel.Start("x");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->Wait(kWait), code);
    EXPECT_FALSE(child->Running());
    EXPECT_EQ(child->WaitForever(), code) << "the status stays once reaped";
    EXPECT_EQ(child->EndSignal(), std::nullopt);
  }
  ProbeChannel channel("block");
  auto child = channel.Start("x");
  ASSERT_TRUE(child);
  // Waiting for the report makes sure the probe has started before Running is checked.
  channel.Read();
  EXPECT_TRUE(child->Running());
  EXPECT_EQ(child->Wait(20ms), std::nullopt);
  child->Kill();
  EXPECT_FALSE(child->Running());
  // A killed child reports 128 plus the signal, here 128+9=137.
  EXPECT_EQ(child->Wait(0ms), 128 + SIGKILL);
  EXPECT_EQ(child->EndSignal(), SIGKILL);
}

TEST(ChildProcess, KillEndsTheWholeNewProcessGroup) {
  ProbeChannel channel("spawn");
  plat::StartOptions options;
  options.newProcessGroup = true;
  auto child = channel.Start("x", options);
  ASSERT_TRUE(child);
  const std::string report = channel.Read();
  ASSERT_NE(Field(report, "grandchild"), "<missing>") << report;
  EXPECT_EQ(getpgid(child->Pid()), child->Pid());
  // The new group has the child as its leader (pgid equal to pid), so Kill reaches the grandchild
  // too.
  child->Kill();
  // The grandchild holds the pipe too: end of file means it has ended as well.
  EXPECT_EQ(channel.Read(true).find("<timed out>"), std::string::npos);
}

TEST(ChildProcess, MissingProgramDoesNotStart) {
  EXPECT_FALSE(plat::ChildProcess::Start("/nonexistent/program", "x"));
  // A default-built ChildProcess is not running, and Wait gives no status.
  plat::ChildProcess none;
  EXPECT_FALSE(none.Running());
  EXPECT_EQ(none.Wait(0ms), std::nullopt);
}
