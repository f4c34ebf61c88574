// The tools as one local user (the victim) runs them in a folder every user
// can write, with the sticky bit (as /tmp), where another local user (the
// planter) has put links at the names of their outputs, pointing at the
// victim's own files: brisbc as the README shows it, each tool of the road by
// hand, Kindle32, objlib and the library manager's writer (Quiver32's Add and
// Delete). Whatever fs.protected_symlinks says, no tool follows such a link:
// the victim's files stay as they were. The test runs as root, which makes
// the two users; root itself may remove any link there, so it cannot be the victim.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "objlib/library_manager.h"
#include "scratch_folder.h"
#include "toolshared/objectwriter.h"

namespace {

namespace fs = std::filesystem;
using plat::testing::ReadBytes;
using plat::testing::WriteBytes;

struct User {
  uid_t uid = 0;
  gid_t gid = 0;
};

// The system user `name`, made without a home when missing. The test's cases
// run as processes of their own at once, so another may be making it too.
std::optional<User> EnsureUser(const std::string& name, std::string& why) {
  const std::string useradd = fs::exists("/usr/sbin/useradd") ? "/usr/sbin/useradd" : "useradd";
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (const passwd* entry = ::getpwnam(name.c_str())) return User{entry->pw_uid, entry->pw_gid};
    const std::string command =
        useradd + " --system --no-create-home --user-group --shell /usr/sbin/nologin " + name + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 127) {
      why = "useradd is missing (Debian's passwd package)";
      return std::nullopt;
    }
    // 9: another case made the user meanwhile; 10: it holds /etc/passwd now.
    if (code != 0 && code != 9 && code != 10) {
      why = "useradd " + name + " failed with status " + std::to_string(code);
      return std::nullopt;
    }
    if (code == 10) ::usleep(100 * 1000);
  }
  why = "useradd " + name + " found /etc/passwd locked for ten seconds";
  return std::nullopt;
}

struct Outcome {
  int status = -1;  // the exit status, or -1
  std::string output;
};

// Runs `body` in a child process as `user`, in `folder`, with `env` set
// ("NAME=value"); the child's standard output and error are collected.
Outcome RunAs(const User& user, const std::string& folder, const std::vector<std::string>& env,
          const std::function<int()>& body, std::chrono::seconds limit = std::chrono::seconds(90)) {
  int out[2];
  Outcome run;
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(120);
    if (::chdir(folder.c_str()) != 0) ::_exit(121);
    for (const std::string& setting : env) ::putenv(::strdup(setting.c_str()));
    ::umask(022);
    const int code = body();
    std::fflush(nullptr);
    ::_exit(code);
  }
  ::close(out[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd waiting{out[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) == 0) {
      ::kill(pid, SIGKILL);
      run.output += "\n(ended: still running after " + std::to_string(limit.count()) + " s)";
      break;
    }
    char buffer[4096];
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

int Exec(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  return 122;
}

// A folder that everybody may write, with the sticky bit, owned by root: /tmp in small.
std::string MakeSharedFolder(const std::string& path) {
  fs::create_directories(path);
  ::chmod(path.c_str(), 01777);
  return path + "/";
}

class TwoUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0)
      GTEST_SKIP() << "the two-user test runs as root: it makes a victim and a planter user and runs the tools "
                      "as the victim (root itself may remove any link in a sticky folder, so it cannot be the victim)";
    std::string why;
    const auto victim = EnsureUser("brisvictim", why);
    const auto planter = victim ? EnsureUser("brisplanter", why) : std::nullopt;
    if (!victim || !planter) GTEST_SKIP() << "no users for the two-user test: " << why;
    victim_ = *victim;
    planter_ = *planter;

    std::string root = "/tmp/bris-two-users-XXXXXX";
    ASSERT_NE(::mkdtemp(root.data()), nullptr);
    root_ = root + "/";
    ::chmod(root_.c_str(), 0755);
    // The victim's own folder, closed to everyone else: their notes, their endpoint and cache folders.
    home_ = root_ + "home/";
    fs::create_directories(home_ + "run");
    fs::create_directories(home_ + "cache");
    for (const std::string& folder : {home_, home_ + "run/", home_ + "cache/"}) {
      ::chown(folder.c_str(), victim_.uid, victim_.gid);
      ::chmod(folder.c_str(), 0700);
    }
    shared_ = MakeSharedFolder(root_ + "shared");
    FindPrograms();
  }

  void TearDown() override {
    if (root_.empty()) return;
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The programs, where the victim can run them: the build folder when others
  // may reach it, else a copy of what the runs need in a folder they may.
  void FindPrograms() {
    stage_ = std::string(BRIS_STAGE) + "/";
    msgsink_ = MSGSINK;
    objlib_ = OBJLIB;
    kindle_ = KINDLE32;
    const Outcome reach = RunAs(victim_, "/", {}, [&] { return ::access(BRISBC_PATH, X_OK) == 0 ? 0 : 1; });
    if (reach.status == 0) return;
    const std::string copy = root_ + "programs/";
    fs::create_directories(copy);
    fs::copy(BRIS_STAGE, copy + "stage", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    for (std::string* tool : {&msgsink_, &objlib_}) {
      const std::string into = copy + fs::path(*tool).filename().string();
      fs::copy_file(*tool, into);
      *tool = into;
    }
    stage_ = copy + "stage/";
    kindle_ = stage_ + "Bin/" + fs::path(KINDLE32).filename().string();
  }

  std::string Victims(const std::string& name, const std::string& text) const {
    const std::string path = home_ + name;
    WriteBytes(path, text);
    ::chown(path.c_str(), victim_.uid, victim_.gid);
    ::chmod(path.c_str(), 0600);
    return path;
  }
  // A file the victim put in the shared folder.
  void Put(const std::string& path, const std::string& bytes) const {
    WriteBytes(path, bytes);
    ::chown(path.c_str(), victim_.uid, victim_.gid);
  }
  // The planter's link at `name` in a shared folder, to a file of the victim.
  void Plant(const std::string& link, const std::string& target) const {
    const Outcome run = RunAs(planter_, "/", {}, [&] { return ::symlink(target.c_str(), link.c_str()) == 0 ? 0 : 1; });
    ASSERT_EQ(run.status, 0) << "the planter cannot make " << link;
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    ASSERT_EQ(st.st_uid, planter_.uid);
  }
  // The victim's file as it was; a replaced one is reported by its size, not its bytes.
  static void ExpectUnchanged(const std::string& path, const std::string& text) {
    const std::string now = ReadBytes(path);
    EXPECT_TRUE(now == text) << path << " was replaced through the planted link: " << now.size() << " bytes now";
  }
  static void ExpectStillALink(const std::string& link) {
    struct stat st {};
    EXPECT_EQ(::lstat(link.c_str(), &st), 0) << link;
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link << " was replaced";
  }

  std::vector<std::string> Environment(const std::string& tmp) const {
    const char* path = std::getenv("PATH");
    return {"HOME=" + home_,
            "TMP=" + tmp,
            "XDG_RUNTIME_DIR=" + home_ + "run",
            "XDG_CACHE_HOME=" + home_ + "cache",
            "VKBIN=" + stage_ + "Bin;",
            "PATH=" + std::string(path ? path : "/usr/bin:/bin")};
  }
  // A tool started under a window that prints its reports, as the README's road by hand runs it.
  Outcome RunTool(const std::string& folder, const std::vector<std::string>& tool,
              std::vector<std::string> env = {}) const {
    std::vector<std::string> argv = {msgsink_, "--", tool[0], "/HIDE={hwnd}"};
    argv.insert(argv.end(), tool.begin() + 1, tool.end());
    std::vector<std::string> settings = Environment(shared_);
    settings.insert(settings.end(), env.begin(), env.end());
    return RunAs(victim_, folder, settings, [&] { return Exec(argv); });
  }

  // brisbc's C for the road: a small program, compiled by the victim in their own folder.
  std::string CText() const {
    const std::string folder = home_ + "c/";
    fs::create_directories(folder);
    ::chown(folder.c_str(), victim_.uid, victim_.gid);
    WriteBytes(folder + "blink.brb", "Sub Main()\r\nEnd Sub\r\n\r\nSub Blink()\r\nEnd Sub\r\n");
    const Outcome run = RunTool(folder, {stage_ + "brisbc", "/BAS=" + folder + "blink.brb", "/C=" + folder + "prog",
                                     "/Map=" + folder + "prog.map"},
                            {"TMP=" + folder});
    EXPECT_EQ(run.status, 0) << run.output;
    return ReadBytes(folder + "prog");
  }

  // The road by hand of the README in the shared folder `r`: the C compiler,
  // the linker (with a map and a debug file), the code generator (all its
  // outputs) and the loader's two steps to the simulator, whose dump lands in `r`.
  Outcome Road(const std::string& r, const std::string& cText) const {
    const std::string b = stage_ + "Bin";
    Put(r + "prog", cText);
    fs::copy_file(CORE_LIBRARY, r + "~Temp.a", fs::copy_options::overwrite_existing);
    ::chown((r + "~Temp.a").c_str(), victim_.uid, victim_.gid);
    const std::string q = "\"";
    Put(r + "~C1", " /CHIP=VK58G21 /NOLOGO /asm=" + q + r + "prog.ASM" + q + " " + q + r + "prog" + q + " " + q + r +
                       "prog.OBJ" + q);
    Put(r + "~LNK1.BAT", q + r + "prog.OBJ" + q + ",\r\n" + q + r + "prog.TSK" + q + ",\r\n" + q + r + "prog.MAP" + q +
                             ",\r\n" + q + r + "prog.DBG" + q + ",\r\n" + q + r + "~Temp.a" + q + "+\r\n;");
    Put(r + "prog.KKK", "[Mintor]\r\nToolName=BrisBASIC Studio\r\nToolVer=6.61\r\nInputFile=\"\"" + r + "prog.TSK\" \"" +
                            b + "/vk58g21.OPT\"\"\r\nToolInfo=\r\nOutputCOD=\"\"" + r + "prog.COD\"\"\r\nOutputCV=\"\"" +
                            r + "prog.CV\"\"\r\nOutputOTP=\"\"" + r + "prog.OTP\"\"\r\nOutputMTP=0x00EE0005 \"" + r +
                            "prog.MTP\"\r\nUserData=\r\n");
    Put(r + "prog.MAK", "# Generated by VK-Sorrel. DO NOT modify!\r\n" + r + "prog.OBJ : " + q + r + "prog" + q +
                            "\r\nCRUCIBLE32.EXE  /errlog=" + q + r + "prog.LOG" + q + " @" + q + r + "~C1" + q +
                            "\r\n:CheckBreak\r\n" + r + "prog.TSK :  /\r\n" + q + r + "prog.OBJ" + q +
                            "\r\nTETHERW32.EXE /NOLOGO /ADDR:Master_OS=0000,@_event_os=03e0 @" + q + r + "~LNK1.BAT" +
                            q + "\r\n:CheckBreak\r\nMINTOR32.EXE @" + q + r + "prog.KKK" + q +
                            "\r\n:CheckBreak\r\nFERRY32.EXE " + q + b + "/vk58g21.OPT" + q +
                            "\r\n:CheckBreak\r\nFERRY32.EXE " + q + r + "prog.TSK" + q + "\r\n:CheckBreak\r\n");
    return RunTool(r, {b + "/Ferrule32", "/All", q + r + "prog.MAK" + q}, {"BRIS_SIMULATOR_DUMP=" + r + "dump.bin"});
  }

  // An object module for the library writers.
  std::string Object(const std::string& path, const std::string& name) const {
    toolshared::ObjectModuleWriter w;
    toolshared::McuInformation chip;
    chip.widthCode = 1;
    chip.fill = 0x3FFF;
    chip.romLast = 0x0FFF;
    chip.mainRam = {0x0000, 0x00FF, 0};
    w.Theadr(name).McuInfo(chip).Coment(1, "VK58G21").LNames({"CODE", "data", "code_" + name, "data_" + name});
    w.SegDef({toolshared::SegmentAttributes(1, 1), 0, 0x10, 3, 1});
    w.SegDef({toolshared::SegmentAttributes(1, 0), 0, 4, 4, 2});
    w.PubDef(1, {{"_" + name, 0, 0}});
    w.LeData(1, 0, {0x01, 0x02, 0x03, 0x04});
    w.ModEnd();
    EXPECT_TRUE(w.Save(path));
    ::chown(path.c_str(), victim_.uid, victim_.gid);
    return path;
  }

  User victim_, planter_;
  std::string root_, home_, shared_, stage_, msgsink_, objlib_, kindle_;
};

// The README's own example, in /tmp as another user prepared it.
TEST_F(TwoUsers, BrisbcNeverReplacesTheVictimsFilesThroughPlantedLinks) {
  const std::string notes = Victims("notes.txt", "the victim's notes\n");
  const std::string notes2 = Victims("notes2.txt", "more of the victim's notes\n");
  Put(shared_ + "ServoSweep.brb", ReadBytes(stage_ + "Example/ServoSweep.brb"));
  Plant(shared_ + "ServoSweep.C", notes);
  Plant(shared_ + "ServoSweep.map", notes2);

  const Outcome run = RunTool(shared_, {stage_ + "brisbc", "/BAS=" + shared_ + "ServoSweep.brb"});
  ExpectUnchanged(notes, "the victim's notes\n");
  ExpectUnchanged(notes2, "more of the victim's notes\n");
  ExpectStillALink(shared_ + "ServoSweep.C");
  ExpectStillALink(shared_ + "ServoSweep.map");
  EXPECT_NE(run.output.find("Failed to create '" + shared_ + "ServoSweep.C'"), std::string::npos) << run.output;

  // Without the links the same compile writes both files.
  fs::remove(shared_ + "ServoSweep.C");
  fs::remove(shared_ + "ServoSweep.map");
  const Outcome clean = RunTool(shared_, {stage_ + "brisbc", "/BAS=" + shared_ + "ServoSweep.brb"});
  EXPECT_TRUE(fs::is_regular_file(shared_ + "ServoSweep.C")) << clean.output;
  EXPECT_TRUE(fs::is_regular_file(shared_ + "ServoSweep.map")) << clean.output;
}

// Each output of each tool of the road, one at a time: the tools before it
// run, the tool that would write it stops, and the victim's file stays.
TEST_F(TwoUsers, NoToolOfTheRoadReplacesTheVictimsFilesThroughPlantedLinks) {
  const std::string cText = CText();
  ASSERT_FALSE(cText.empty());
  // Without a link the road writes every output the rounds below plant a link at.
  const std::vector<std::string> outputs = {"prog.LOG", "prog.ASM", "prog.OBJ", "prog.TSK", "prog.MAP", "prog.DBG",
                                            "prog.bin", "prog.COD", "prog.CV",  "prog.OTP", "prog.MTP", "dump.bin"};
  const std::string control = MakeSharedFolder(shared_ + "control");
  const Outcome clean = Road(control, cText);
  ASSERT_EQ(clean.status, 0) << clean.output;
  for (const std::string& output : outputs) ASSERT_TRUE(fs::is_regular_file(control + output)) << output << clean.output;

  for (const std::string& output : outputs) {
    SCOPED_TRACE(output);
    const std::string round = MakeSharedFolder(shared_ + "round-" + output);
    const std::string text = "the victim's own " + output + "\n";
    const std::string victims = Victims("own-" + output, text);
    Plant(round + output, victims);
    Road(round, cText);
    ExpectUnchanged(victims, text);
    ExpectStillALink(round + output);
  }
  // The simulator's log of option blocks beside its dump.
  const std::string round = MakeSharedFolder(shared_ + "round-options");
  const std::string victims = Victims("own-options", "the victim's option notes\n");
  Plant(round + "dump.bin.options", victims);
  Road(round, cText);
  ExpectUnchanged(victims, "the victim's option notes\n");
  EXPECT_TRUE(fs::is_regular_file(round + "dump.bin")) << "a log that cannot be written stops no download";
}

// Kindle32's BOT file, from the road's option and .BIN files.
TEST_F(TwoUsers, Kindle32NeverReplacesTheVictimsFileThroughAPlantedLink) {
  const std::string round = MakeSharedFolder(shared_ + "bot");
  Put(round + "p.OPT", ReadBytes(stage_ + "Bin/vk58g21.OPT"));
  Put(round + "p.BIN", std::string(4096, '\x33'));
  const std::string victims = Victims("own.BOT", "the victim's BOT\n");
  Plant(round + "p.BOT", victims);
  const std::string q = "\"";
  RunTool(round, {kindle_, q + round + "p.OPT" + q, q + round + "p.BIN" + q, q + round + "p.BOT" + q});
  ExpectUnchanged(victims, "the victim's BOT\n");
  ExpectStillALink(round + "p.BOT");
}

// objlib makes a library anew: it removes the old one (which another user's
// link in a sticky folder survives) and writes the new one.
TEST_F(TwoUsers, ObjlibNeverReplacesTheVictimsFileThroughAPlantedLink) {
  const std::string round = MakeSharedFolder(shared_ + "objlib");
  const std::string object = Object(round + "one.obj", "one");
  const std::string victims = Victims("notes.lib", "the victim's notes\n");
  Plant(round + "core.lib", victims);
  const Outcome run = RunAs(victim_, round, Environment(shared_), [&] {
    return Exec({objlib_, round + "core.lib", object});
  });
  EXPECT_NE(run.status, 0) << run.output;
  ExpectUnchanged(victims, "the victim's notes\n");
  ExpectStillALink(round + "core.lib");
  EXPECT_NE(run.output.find(round + "core.lib"), std::string::npos) << "the message names the library: " << run.output;
}

// Quiver32's Add and Delete in a shared folder, its current folder: neither
// the library's name nor the fixed temporary name of earlier versions
// (QUIVERLIB.TMP), both links of the planter, leads a write to the victim's files.
TEST_F(TwoUsers, TheLibraryManagersWritesNeverFollowPlantedLinks) {
  const std::string round = MakeSharedFolder(shared_ + "quiver");
  // The victim's own library, which the planter's link makes look like the one in the shared folder.
  const std::string mine = home_ + "mine.lib";
  {
    const Outcome made = RunAs(victim_, home_, {}, [&] {
      objlib::LibraryManager manager([](const std::string&) {}, home_);
      return manager.Create(mine) && manager.Add(mine, Object(home_ + "a.obj", "a"), "a.obj") ? 0 : 1;
    });
    ASSERT_EQ(made.status, 0) << made.output;
  }
  const std::string library = ReadBytes(mine);
  const std::string copyNotes = Victims("copy.txt", "the victim's notes\n");
  Plant(round + "shared.lib", mine);
  Plant(round + "QUIVERLIB.TMP", copyNotes);
  const std::string object = Object(round + "b.obj", "b");
  for (const char* operation : {"Add", "Delete"}) {
    SCOPED_TRACE(operation);
    const Outcome run = RunAs(victim_, round, {}, [&] {
      std::string shown;
      objlib::LibraryManager manager([&](const std::string& text) { shown += text + "\n"; }, round);
      const bool done = std::string(operation) == "Add" ? manager.Add(round + "shared.lib", object, "b.obj")
                                                        : manager.Delete(round + "shared.lib", "a.obj");
      std::fputs(shown.c_str(), stdout);
      return done ? 0 : 1;
    });
    EXPECT_NE(run.status, 0) << run.output;
    ExpectUnchanged(mine, library);
    ExpectUnchanged(copyNotes, "the victim's notes\n");
    ExpectStillALink(round + "shared.lib");
    ExpectStillALink(round + "QUIVERLIB.TMP");
    EXPECT_NE(run.output.find(round + "shared.lib"), std::string::npos) << run.output;
  }
}

}  // namespace
