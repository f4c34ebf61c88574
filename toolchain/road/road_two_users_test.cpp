// The tools as one local user (the victim) runs them in folders another local
// user (the planter) can write: a sticky folder of root's (as /tmp), a 0777
// folder the planter made and the planter's own sticky folder. There the
// planter has put symbolic and hard links at the names of their outputs,
// pointing at the victim's own files, their own files at the names of logs,
// and a library beside a copied program folder. Each round checks that the
// tool meeting the planted name ran, refused it with its message, and that the
// victim's files stayed as they were. The test runs as root: the ctest fixture
// makes the two users and removes them with all they own; root itself may
// remove any link in a sticky folder, so it cannot be the victim.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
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
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "build_script.h"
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

// A user the ctest fixture made (two_users.sh).
std::optional<User> FindUser(const char* name) {
  if (const passwd* entry = ::getpwnam(name)) return User{entry->pw_uid, entry->pw_gid};
  return std::nullopt;
}

struct Outcome {
  int status = -1;  // the exit status, or -1
  std::string output;
};

// In a child process: becomes `user`, in `folder`, with `env` set ("NAME=value",
// or "NAME" to unset it) and the umask 022; ends the child when it cannot.
void BecomeUser(const User& user, const std::string& folder, const std::vector<std::string>& env) {
  if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(120);
  if (::chdir(folder.c_str()) != 0) ::_exit(121);
  for (const std::string& setting : env) ::putenv(::strdup(setting.c_str()));
  ::umask(022);
}

// Runs `body` in a child process as `user` (BecomeUser); the child's standard output and error are collected.
// With `stopAt`, the child is ended (SIGTERM) once its output shows that text.
Outcome RunAs(const User& user, const std::string& folder, const std::vector<std::string>& env,
              const std::function<int()>& body, std::chrono::seconds limit = std::chrono::seconds(60),
              const std::string& stopAt = {}) {
  int out[2];
  Outcome run;
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    BecomeUser(user, folder, env);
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
    if (!stopAt.empty() && run.output.find(stopAt) != std::string::npos) ::kill(pid, SIGTERM);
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

// Who made the folder the victim works in, and how others may write it.
enum class Place { kRootsSticky, kPlantersOpen, kPlantersSticky };
constexpr Place kPlaces[] = {Place::kRootsSticky, Place::kPlantersOpen, Place::kPlantersSticky};
const char* PlaceName(Place place) {
  switch (place) {
    case Place::kRootsSticky: return "root's sticky folder";
    case Place::kPlantersOpen: return "the planter's 0777 folder";
    case Place::kPlantersSticky: return "the planter's sticky folder";
  }
  return "?";
}

// What the planter put at an output's name.
enum class Plant { kSymlink, kHardLink, kPlantersFile };
const char* PlantName(Plant plant) {
  switch (plant) {
    case Plant::kSymlink: return "a symbolic link to the victim's file";
    case Plant::kHardLink: return "a hard link to the victim's file";
    case Plant::kPlantersFile: return "the planter's own 0666 file";
  }
  return "?";
}

// fs.protected_hardlinks off while the planter links a file of the victim's,
// and back as it was at every end. Cases of this and other build folders run
// at once: the lock keeps one's setting from being taken for the system's.
class HardLinksUnprotected {
 public:
  HardLinksUnprotected() {
    fd_ = ::open("/proc/sys/fs/protected_hardlinks", O_RDWR | O_CLOEXEC);
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) return;
    char value[16] = {};
    if (::pread(fd_, value, sizeof value - 1, 0) <= 0) return;
    saved_ = value;
    ok_ = ::pwrite(fd_, "0\n", 2, 0) == 2;
  }
  ~HardLinksUnprotected() {
    if (fd_ < 0) return;
    if (!saved_.empty()) ::pwrite(fd_, saved_.data(), saved_.size(), 0);
    ::close(fd_);  // which releases the lock
  }
  bool Ok() const { return ok_; }

 private:
  int fd_ = -1;
  std::string saved_;
  bool ok_ = false;
};

// What a round compares: a replaced file is told by its inode, a written one by its bytes.
struct FileState {
  bool exists = false;
  std::string bytes;
  mode_t mode = 0;
  uid_t uid = 0;
  nlink_t links = 0;
  ino_t inode = 0;
  bool operator==(const FileState&) const = default;
};
FileState StateOf(const std::string& path) {
  FileState state;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return state;
  state = {true, ReadBytes(path), st.st_mode, st.st_uid, st.st_nlink, st.st_ino};
  return state;
}
std::string Describe(const FileState& s) {
  if (!s.exists) return "missing";
  char text[160];
  std::snprintf(text, sizeof text, "%zu bytes, mode %o, owner %u, %ju links, inode %ju", s.bytes.size(),
                static_cast<unsigned>(s.mode), static_cast<unsigned>(s.uid), static_cast<std::uintmax_t>(s.links),
                static_cast<std::uintmax_t>(s.inode));
  return text;
}

struct Planted {
  std::string at;       // the name in the shared folder
  Plant kind;
  std::string watched;  // the file that must stay as it was
  FileState before;
};

// The reason every writer gives for another user's file at the name it writes whole.
constexpr char kAnotherUsersFile[] = "it belongs to another user";

// A file the victim's tool wrote: the victim's, with the mode of the victim's
// umask (022) for a new file or the mode of the victim's own file it replaced,
// holding what the tool wrote and nothing of the planter's.
void ExpectVictimsFile(const std::string& path, uid_t victim, mode_t mode) {
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path << " missing";
  EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
  EXPECT_EQ(st.st_uid, victim) << path;
  EXPECT_EQ(st.st_mode & 07777, mode) << path;
  EXPECT_EQ(st.st_nlink, 1u) << path;
  const std::string bytes = ReadBytes(path);
  EXPECT_FALSE(bytes.empty()) << path;
  EXPECT_EQ(bytes.find("the planter's own file"), std::string::npos) << path;
  EXPECT_EQ(bytes.find("the victim's old file"), std::string::npos) << path;
}

// Each text of `texts` in the tool's output: the tool ran and said why it refused.
void ExpectSaid(const Outcome& run, const std::vector<std::string>& texts) {
  for (const std::string& text : texts)
    EXPECT_NE(run.output.find(text), std::string::npos) << "expected \"" << text << "\" in:\n" << run.output;
}

class TwoUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0)
      GTEST_SKIP() << "the two-user test runs as root: it runs the tools as a victim user beside a planter user "
                      "(root itself may remove any link in a sticky folder, so it cannot be the victim)";
    const auto victim = FindUser(VICTIM_USER);
    const auto planter = FindUser(PLANTER_USER);
    if (!victim || !planter)
      GTEST_SKIP() << "no users " << VICTIM_USER << " and " << PLANTER_USER
                   << ": run the test through ctest, whose fixture "
                      "road_two_users_make makes them (and road_two_users_remove removes them)";
    victim_ = *victim;
    planter_ = *planter;

    std::string root = "/tmp/bris-two-users-XXXXXX";
    ASSERT_NE(::mkdtemp(root.data()), nullptr);
    root_ = root + "/";
    ::chmod(root_.c_str(), 0755);
    // The victim's own folder: others may pass through it (as a hard link needs) but not list it.
    home_ = root_ + "home/";
    fs::create_directories(home_ + "run");
    fs::create_directories(home_ + "cache");
    for (const std::string& folder : {home_, home_ + "run/", home_ + "cache/"}) {
      ::chown(folder.c_str(), victim_.uid, victim_.gid);
      ::chmod(folder.c_str(), 0700);
    }
    ::chmod(home_.c_str(), 0711);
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
    saves_ = TWO_USERS_SAVES;
    tools_ = {{"Relabel", RELABEL}, {"corepack", COREPACK}, {"cfgpack", CFGPACK}, {"servostamp", SERVOSTAMP},
              {"Kindle32", KINDLE32}, {"Trellis", TRELLIS}, {"simboard", SIMBOARD}, {"usblink-probe", USBLINK_PROBE}};
    const Outcome reach = RunAs(victim_, "/", {}, [&] { return ::access(BRISBC_PATH, X_OK) == 0 ? 0 : 1; });
    if (reach.status == 0) return;
    const std::string copy = root_ + "programs/";
    fs::create_directories(copy);
    fs::copy(BRIS_STAGE, copy + "stage", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    stage_ = copy + "stage/";
    for (auto& [name, path] : tools_) {
      const std::string staged = (path.find("/stage/") != std::string::npos ? stage_ + path.substr(path.find("/stage/") + 7) : "");
      if (!staged.empty() && fs::exists(staged)) {
        path = staged;
        continue;
      }
      const std::string into = copy + fs::path(path).filename().string();
      fs::copy_file(path, into);
      path = into;
    }
    for (std::string* tool : {&msgsink_, &objlib_, &saves_}) {
      if (tool->empty()) continue;
      const std::string into = copy + fs::path(*tool).filename().string();
      fs::copy_file(*tool, into);
      *tool = into;
    }
  }
  const std::string& Tool(const std::string& name) const { return tools_.at(name); }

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
  // A file of the victim's own, mode 0600, at an output's name: its writer keeps that mode.
  void PutOwn(const std::string& path, const std::string& bytes = "the victim's old file\n") const {
    Put(path, bytes);
    ::chmod(path.c_str(), 0600);
  }
  // A folder the victim works in, inside root's sticky one: root's own, or one the planter made.
  std::string Folder(Place place, const std::string& name) const {
    const std::string path = shared_ + name;
    if (place == Place::kRootsSticky) return MakeSharedFolder(path);
    const mode_t mode = place == Place::kPlantersOpen ? 0777 : 01777;
    const Outcome made = RunAs(planter_, "/", {}, [&] {
      return ::mkdir(path.c_str(), 0700) == 0 && ::chmod(path.c_str(), mode) == 0 ? 0 : 1;
    });
    EXPECT_EQ(made.status, 0) << "the planter cannot make " << path;
    return path + "/";
  }

  // The planter's `plant` at `at`. A link leads to a file of the victim's in
  // their own folder holding `text`, the planter's own file holds a text of theirs.
  Planted PlantAt(Plant plant, const std::string& at, const std::string& text = "the victim's own notes\n",
                  const std::string& planters = "the planter's own file\n") {
    Planted planted{at, plant, {}, {}};
    if (plant == Plant::kPlantersFile) {
      const Outcome run = RunAs(planter_, "/", {}, [&] {
        const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        const std::string& mine = planters;
        const bool ok = fd >= 0 && ::write(fd, mine.data(), mine.size()) == static_cast<ssize_t>(mine.size()) &&
                        ::fchmod(fd, 0666) == 0;
        return ok && ::close(fd) == 0 ? 0 : 1;
      });
      EXPECT_EQ(run.status, 0) << "the planter cannot make " << at;
      planted.watched = at;
    } else {
      planted.watched = Victims("own-" + std::to_string(++victimsFiles_), text);
      std::optional<HardLinksUnprotected> unprotected;
      if (plant == Plant::kHardLink) {
        unprotected.emplace();
        EXPECT_TRUE(unprotected->Ok()) << "fs.protected_hardlinks cannot be turned off for the planting";
      }
      const Outcome run = RunAs(planter_, "/", {}, [&] {
        const int made = plant == Plant::kSymlink ? ::symlink(planted.watched.c_str(), at.c_str())
                                                  : ::link(planted.watched.c_str(), at.c_str());
        return made == 0 ? 0 : 1;
      });
      EXPECT_EQ(run.status, 0) << "the planter cannot make " << PlantName(plant) << " at " << at;
    }
    struct stat st {};
    EXPECT_EQ(::lstat(at.c_str(), &st), 0) << at;
    if (plant != Plant::kHardLink) {
      EXPECT_EQ(st.st_uid, planter_.uid) << at;
    }
    planted.before = StateOf(planted.watched);
    return planted;
  }
  // The victim's file (or the planter's) as it was, and a symbolic link still a
  // link. A whole-file writer may put a new file of the victim's in place of a
  // hard link (`replaced`): the victim's file then only lost the planted link.
  // In a folder without the sticky bit anybody may remove any name, so a tool
  // may also have removed a planted symbolic link (and written its own file there).
  static void ExpectUntouched(const Planted& planted, bool* replaced = nullptr) {
    FileState now = StateOf(planted.watched);
    if (replaced) *replaced = false;
    struct stat above {};
    const bool stickyAbove =
        ::stat(fs::path(planted.at).parent_path().c_str(), &above) == 0 && (above.st_mode & S_ISVTX);
    // Where anybody may remove any name, a writer may remove the planter's file, or put
    // in its place a new file of the victim's with the victim's umask, never the planter's mode.
    if (planted.kind == Plant::kPlantersFile && replaced && !stickyAbove && !(now == planted.before)) {
      *replaced = !now.exists || (S_ISREG(now.mode) && now.links == 1 && now.uid != planted.before.uid &&
                                  (now.mode & 07777) == 0644);
      EXPECT_TRUE(*replaced) << planted.at << " became " << Describe(now);
      return;
    }
    if (planted.kind == Plant::kHardLink && now.links + 1 == planted.before.links) {
      const FileState at = StateOf(planted.at);
      if (replaced) *replaced = at.exists && at.inode != planted.before.inode && at.links == 1;
      if (replaced && *replaced) now.links = planted.before.links;
    }
    EXPECT_TRUE(now == planted.before) << planted.watched << " (behind " << PlantName(planted.kind) << " at "
                                       << planted.at << ") changed: " << Describe(planted.before) << " before, "
                                       << Describe(now) << " now";
    struct stat folder {};
    const bool sticky = ::stat(fs::path(planted.at).parent_path().c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX);
    if (planted.kind == Plant::kSymlink && replaced && !sticky) {
      const FileState at = StateOf(planted.at);
      *replaced = !at.exists || (S_ISREG(at.mode) && at.links == 1);
      if (*replaced) return;
    }
    if (planted.kind == Plant::kSymlink) {
      struct stat st {};
      EXPECT_TRUE(::lstat(planted.at.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << planted.at << " was replaced";
    }
  }

  std::vector<std::string> Environment(const std::string& tmp) const {
    const char* path = std::getenv("PATH");
    return {"HOME=" + home_,
            "TMP=" + tmp,
            "XDG_RUNTIME_DIR=" + home_ + "run",
            "XDG_CACHE_HOME=" + home_ + "cache",
            "XDG_CONFIG_HOME=" + home_ + "config",
            "VKBIN=" + stage_ + "Bin;",
            "PATH=" + std::string(path ? path : "/usr/bin:/bin")};
  }
  // The victim's environment without a runtime folder, with the shared TMP:
  // the programs meet in /tmp/brisvane-<uid> or the folder standing in for it.
  std::vector<std::string> WithoutRuntimeFolder() const {
    std::vector<std::string> env;
    for (const std::string& setting : Environment(shared_))
      if (setting.rfind("XDG_RUNTIME_DIR=", 0) != 0) env.push_back(setting);
    env.push_back("XDG_RUNTIME_DIR");  // unset
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
  }
  // The endpoint folders of the victim's under /tmp, taken and stand-ins alike,
  // gone before a case and after it.
  struct EndpointFolders {
    explicit EndpointFolders(std::string name) : prefix(std::move(name)) { Remove(); }
    ~EndpointFolders() { Remove(); }
    void Remove() const {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator("/tmp", ec))
        if (entry.path().string().rfind(prefix, 0) == 0) fs::remove_all(entry.path(), ec);
    }
    std::string prefix;
  };

  // A program run by the victim in `folder`.
  Outcome RunVictim(const std::string& folder, const std::vector<std::string>& argv, std::vector<std::string> env = {},
                    const std::string& stopAt = {}) const {
    std::vector<std::string> settings = Environment(shared_);
    settings.insert(settings.end(), env.begin(), env.end());
    return RunAs(victim_, folder, settings, [&] { return Exec(argv); }, std::chrono::seconds(60), stopAt);
  }
  // A tool started under a window that prints its reports, as the README's road by hand runs it.
  Outcome RunTool(const std::string& folder, const std::vector<std::string>& tool,
                  std::vector<std::string> env = {}) const {
    std::vector<std::string> argv = {msgsink_, "--", tool[0], "/HIDE={hwnd}"};
    argv.insert(argv.end(), tool.begin() + 1, tool.end());
    return RunVictim(folder, argv, std::move(env));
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

  // The road by hand of the README in the folder `r`: the C compiler, the
  // linker (with a map and a debug file), the code generator (all its
  // outputs) and the loader's two steps to the simulator, whose dump lands in `r`.
  Outcome Road(const std::string& r, const std::string& cText) const {
    const std::string b = stage_ + "Bin";
    Put(r + "prog", cText);
    Put(r + "~Temp.a", ReadBytes(CORE_LIBRARY));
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

  // The simulated board started by the victim in `folder` with `--image image`,
  // a download to it through the USB link, and the board ended: what both said,
  // and 0 when the download went through and the board complained of nothing.
  // A setting of `env` without '=' unsets the variable. `meanwhile` runs once
  // the board is ready, before the download is started.
  Outcome BoardDownload(const std::string& folder, const std::string& image, const std::vector<std::string>& env,
                        const std::function<void()>& meanwhile = {}) const {
    const std::string board = Tool("simboard");
    const std::string probe = Tool("usblink-probe");
    const std::string mtp = stage_ + "Lib/ServoUI0.MTP";
    Outcome run;
    int said[2];
    if (::pipe2(said, O_CLOEXEC) != 0) return run;
    std::fflush(nullptr);
    const pid_t boardPid = ::fork();
    if (boardPid == 0) {
      ::dup2(said[1], 1);
      ::dup2(said[1], 2);
      BecomeUser(victim_, folder, env);
      ::_exit(Exec({board, "--image", image}));
    }
    ::close(said[1]);
    std::string text;
    char buffer[4096];
    pollfd waiting{said[0], POLLIN, 0};
    while (text.find("simboard: ready") == std::string::npos && ::poll(&waiting, 1, 20000) == 1) {
      const ssize_t got = ::read(said[0], buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    if (meanwhile) meanwhile();
    const Outcome download = RunAs(victim_, folder, env, [&] { return Exec({probe, "init", "download", mtp, "close"}); });
    ::kill(boardPid, SIGTERM);
    while (::poll(&waiting, 1, 20000) == 1) {
      const ssize_t got = ::read(said[0], buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(said[0]);
    ::waitpid(boardPid, nullptr, 0);
    run.output = text + download.output;
    const bool sent = download.output.find("USB_DownloadMTP -> 0x9000") != std::string::npos;
    run.status = download.status == 0 && sent && text.find("simboard: cannot") == std::string::npos ? 0 : 1;
    return run;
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
  std::string root_, home_, shared_, stage_, msgsink_, objlib_, saves_;
  std::map<std::string, std::string> tools_;
  int victimsFiles_ = 0;
};

// The same cases in each kind of folder another user can write.
class TwoUsersIn : public TwoUsers, public ::testing::WithParamInterface<Place> {};
INSTANTIATE_TEST_SUITE_P(Places, TwoUsersIn, ::testing::ValuesIn(kPlaces));

// The README's own example, in a folder another user prepared.
TEST_P(TwoUsersIn, BrisbcRefusesPlantedLinks) {
  SCOPED_TRACE(PlaceName(GetParam()));
  int n = 0;
  for (const Plant plant : {Plant::kSymlink, Plant::kHardLink, Plant::kPlantersFile}) {
    SCOPED_TRACE(PlantName(plant));
    const std::string round = Folder(GetParam(), "brisbc-" + std::to_string(++n));
    Put(round + "ServoSweep.brb", ReadBytes(stage_ + "Example/ServoSweep.brb"));
    const Planted c = PlantAt(plant, round + "ServoSweep.C");
    const Planted map = PlantAt(plant, round + "ServoSweep.map");
    const Outcome run = RunTool(round, {stage_ + "brisbc", "/BAS=" + round + "ServoSweep.brb"});
    bool replaced = false;
    ExpectUntouched(c, &replaced);
    bool mapReplaced = false;
    ExpectUntouched(map, &mapReplaced);
    if (!replaced) ExpectSaid(run, {"Failed to create '" + round + "ServoSweep.C'"});
  }
  // Without the links the same compile writes both files, new ones with the
  // victim's umask, and the victim's own ones keeping their mode.
  const std::string clean = Folder(GetParam(), "brisbc-clean");
  Put(clean + "ServoSweep.brb", ReadBytes(stage_ + "Example/ServoSweep.brb"));
  const Outcome run = RunTool(clean, {stage_ + "brisbc", "/BAS=" + clean + "ServoSweep.brb"});
  ASSERT_TRUE(fs::is_regular_file(clean + "ServoSweep.C")) << run.output;
  ExpectVictimsFile(clean + "ServoSweep.C", victim_.uid, 0644);
  ExpectVictimsFile(clean + "ServoSweep.map", victim_.uid, 0644);
  PutOwn(clean + "ServoSweep.C");
  PutOwn(clean + "ServoSweep.map");
  const Outcome again = RunTool(clean, {stage_ + "brisbc", "/BAS=" + clean + "ServoSweep.brb"});
  EXPECT_EQ(again.output.find("Failed to create"), std::string::npos) << again.output;
  ExpectVictimsFile(clean + "ServoSweep.C", victim_.uid, 0600);
  ExpectVictimsFile(clean + "ServoSweep.map", victim_.uid, 0600);
}

// An output of the road by hand, the tool that writes it and what that tool
// says when it refuses the name; the outputs of the tools before it show they ran.
struct RoadOutput {
  const char* name;
  std::vector<std::string> said;  // "{}" stands for the output's path, "<why>" for the reason
  std::vector<const char*> before;
  bool stops = true;  // the road ends with a failure (a dump the simulator keeps on the side stops nothing)
};
const std::vector<RoadOutput>& RoadOutputs() {
  static const std::vector<RoadOutput> outputs = {
      {"prog.ASM", {"Error : Unable to write '{}': <why>"}, {}},
      {"prog.OBJ", {"Error : Unable to write '{}': <why>"}, {}},
      {"prog.TSK", {"Error(L1020) : Unable to open the task file '{}': <why>"}, {"prog.OBJ"}},
      {"prog.MAP", {"Error(L1021) : Unable to open the map file '{}': <why>"}, {"prog.OBJ"}},
      {"prog.DBG", {"Error(L1019) : Unable to open the debug file '{}': <why>"}, {"prog.OBJ"}},
      {"prog.COD", {"Error(C0002) : Unable to create '{}': <why>"}, {"prog.TSK"}},
      {"prog.CV", {"Error(C0002) : Unable to create '{}': <why>"}, {"prog.TSK"}},
      {"prog.OTP", {"Error(C0002) : Unable to create '{}': <why>"}, {"prog.TSK"}},
      {"prog.MTP", {"Error(C0002) : Unable to create '{}': <why>"}, {"prog.TSK"}},
      {"prog.bin", {"Error(C0006) : Unable to write '{}': <why>"}, {"prog.TSK"}},
      {"dump.bin", {"Simulator: cannot write the dump file {}"}, {"prog.MTP"}, false},
  };
  return outputs;
}
std::vector<std::string> Said(const std::vector<std::string>& texts, const std::string& path,
                              const std::string& why = {}) {
  std::vector<std::string> said;
  for (std::string text : texts) {
    for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + path.size()))
      text.replace(at, 2, path);
    if (const std::size_t at = text.find("<why>"); at != std::string::npos) text.replace(at, 5, why);
    said.push_back(text);
  }
  return said;
}

// The places of the rounds through the whole road. A round is a dozen roads
// of every tool; the places differ only in the folder's checks, which the
// other cases run in every place. The sanitizer build, where a road costs
// several times as much, runs the rounds in one place, with every kind of link.
#ifdef __SANITIZE_ADDRESS__
constexpr Place kRoadPlaces[] = {Place::kPlantersSticky};
#else
constexpr const auto& kRoadPlaces = kPlaces;
#endif

class RoadRounds : public TwoUsers, public ::testing::WithParamInterface<std::tuple<Place, Plant>> {};
INSTANTIATE_TEST_SUITE_P(PlacesAndLinks, RoadRounds,
                         ::testing::Combine(::testing::ValuesIn(kRoadPlaces),
                                            ::testing::Values(Plant::kSymlink, Plant::kHardLink,
                                                              Plant::kPlantersFile)));

// Each output of each tool of the road, one at a time: the tools before it
// run, the tool that would write it refuses, and the victim's file stays.
TEST_P(RoadRounds, NoToolOfTheRoadWritesThroughAPlantedLink) {
  const auto [place, plant] = GetParam();
  SCOPED_TRACE(PlaceName(place));
  SCOPED_TRACE(PlantName(plant));
  const std::string cText = CText();
  ASSERT_FALSE(cText.empty());
  // Without a link the road writes every output the rounds below plant a link
  // at: each a new file of the victim's, with the victim's umask.
  const std::string control = Folder(place, "control");
  const Outcome clean = Road(control, cText);
  ASSERT_EQ(clean.status, 0) << clean.output;
  for (const RoadOutput& output : RoadOutputs()) {
    ASSERT_TRUE(fs::is_regular_file(control + output.name)) << output.name << clean.output;
    ExpectVictimsFile(control + output.name, victim_.uid, 0644);
  }

  for (const RoadOutput& output : RoadOutputs()) {
    SCOPED_TRACE(output.name);
    const std::string round = Folder(place, std::string("round-") + output.name);
    const Planted planted = PlantAt(plant, round + output.name);
    const Outcome run = Road(round, cText);
    bool replaced = false;
    ExpectUntouched(planted, &replaced);
    for (const char* earlier : output.before)
      EXPECT_TRUE(fs::is_regular_file(round + earlier)) << earlier << " missing: the road stopped early\n" << run.output;
    if (replaced) continue;
    if (output.stops) {
      EXPECT_NE(run.status, 0) << run.output;
    }
    if (plant == Plant::kPlantersFile) {
      ExpectSaid(run, Said(output.said, round + output.name));
      ExpectSaid(run, {kAnotherUsersFile});
    } else {
      ExpectSaid(run, Said(output.said, round + output.name, "it is a link of another user"));
    }
  }
}

// The logs written as they go: the C compiler's error log and the simulator's
// log of option blocks beside its dump, with each kind of planted name.
TEST_P(TwoUsersIn, TheRoadsLogsRefusePlantedNames) {
  SCOPED_TRACE(PlaceName(GetParam()));
  const std::string cText = CText();
  ASSERT_FALSE(cText.empty());
  int n = 0;
  for (const Plant plant : {Plant::kSymlink, Plant::kHardLink, Plant::kPlantersFile}) {
    SCOPED_TRACE(PlantName(plant));
    const std::string round = Folder(GetParam(), "options-" + std::to_string(++n));
    const Planted planted = PlantAt(plant, round + "dump.bin.options");
    const Outcome run = Road(round, cText);
    ExpectUntouched(planted);
    EXPECT_TRUE(fs::is_regular_file(round + "dump.bin")) << "a log that cannot be written stops no download\n"
                                                         << run.output;
    const char* why = plant == Plant::kSymlink    ? "it is a link of another user in a folder others can write"
                      : plant == Plant::kHardLink ? "it has more than one link"
                                                  : "it belongs to another user";
    ExpectSaid(run, {"Simulator: cannot write the option log " + round + "dump.bin.options: " + why + "\n"});
  }
}

// The outputs of the other tools, each with each kind of planted name: the
// tool, the name it writes and what it says when it refuses it.
struct ToolRound {
  const char* name;
  std::function<std::vector<std::string>(const std::string& folder)> argv;  // run in `folder`, the output there
  const char* output;
  std::vector<std::string> said;  // "{}" stands for the output's path
  bool log = false;               // written as it goes: the planter's own file is tried too
  bool gui = false;               // needs the Qt programs
  std::function<Outcome(const std::string& folder)> run = {};  // instead of running `argv`
};

class ToolRounds : public TwoUsersIn {
 protected:
  void SetUp() override {
    TwoUsersIn::SetUp();
    if (IsSkipped()) return;
    // What the tools read, the victim's own.
    const std::string in = home_ + "in/";
    fs::create_directories(in);
    ::chown(in.c_str(), victim_.uid, victim_.gid);
    ::chmod(in.c_str(), 0755);
    WriteBytes(in + "prog.TSK", ReadBytes(stage_ + "Lib/debug.tmp"));
    WriteBytes(in + "one.txt", "one\n");
    WriteBytes(in + "chip.txt", "[Chip]\r\nName=VK58G21\r\n");
    WriteBytes(in + "source.brb", "Sub Main()\r\nEnd Sub\r\n");
    WriteBytes(in + "p.BIN", std::string(4096, '\x33'));
    for (const auto& file : fs::directory_iterator(in)) ::chown(file.path().c_str(), victim_.uid, victim_.gid);
    in_ = in;
  }
  std::string in_;
};
INSTANTIATE_TEST_SUITE_P(Places, ToolRounds, ::testing::ValuesIn(kPlaces));

TEST_P(ToolRounds, NoOtherToolWritesThroughAPlantedName) {
  SCOPED_TRACE(PlaceName(GetParam()));
  const std::string q = "\"";
  const std::vector<ToolRound> rounds = {
      {"Relabel",
       [&](const std::string& f) {
         return std::vector<std::string>{msgsink_, "--", Tool("Relabel"), "/HIDE={hwnd}", q + "VK58G22" + q,
                                         q + in_ + "prog.TSK" + q, q + f + "out.TSK" + q};
       },
       "out.TSK", {"type=0x8000 sender=0 value=1"}},
      {"corepack", [&](const std::string& f) { return std::vector<std::string>{Tool("corepack"), f + "KSM9.cor", in_ + "one.txt"}; },
       "KSM9.cor", {"corepack: cannot write '{}': it "}},
      {"cfgpack",
       [&](const std::string& f) { return std::vector<std::string>{Tool("cfgpack"), "pack", in_ + "chip.txt", f + "chip.CFG"}; },
       "chip.CFG", {"cfgpack: cannot write '{}'"}},
      {"servostamp",
       [&](const std::string& f) { return std::vector<std::string>{Tool("servostamp"), "ui", f + "ServoUI9.MTP"}; },
       "ServoUI9.MTP", {"servostamp: cannot write {}"}},
      {"Trellis",
       [&](const std::string& f) { return std::vector<std::string>{Tool("Trellis"), "save", "VK58G21", f + "chip.OPT"}; },
       "chip.OPT", {"Trellis: {} was not written"}},
      {"Kindle32",
       [&](const std::string& f) {
         return std::vector<std::string>{msgsink_, "--", Tool("Kindle32"), "/HIDE={hwnd}",
                                         q + stage_ + "Bin/vk58g21.OPT" + q, q + in_ + "p.BIN" + q, q + f + "p.BOT" + q};
       },
       "p.BOT", {"Generating '{}'", "Error(T0003) : Create/Open .BOT file error !", "value=1"}},
      {"simboard --log",
       [&](const std::string& f) { return std::vector<std::string>{Tool("simboard"), "--log", f + "board.log"}; },
       "board.log", {"simboard: cannot write the log {}"}, true},
      {"simboard --image", nullptr, "board.img", {"simboard: cannot write the image {}: it ", "USB_DownloadMTP -> 0x9000"},
       false, false, [&](const std::string& f) { return BoardDownload(f, f + "board.img", Environment(shared_)); }},
      {"the IDE's Save As",
       [&](const std::string& f) { return std::vector<std::string>{saves_, "ide", in_ + "source.brb", f + "saved.brb"}; },
       "saved.brb", {"Cannot save the file {}."}, false, true},
      {"the motion editor's PC Save",
       [&](const std::string& f) { return std::vector<std::string>{saves_, "frame", f + "walk.ftxt"}; },
       "walk.ftxt", {"Failed to create '{}'.\nit "}, false, true},
  };
  int n = 0;
  for (const ToolRound& tool : rounds) {
    SCOPED_TRACE(tool.name);
    if (tool.gui && saves_.empty()) continue;  // a build without the Qt programs
    // servostamp rewrites the image it reads: a file at its name, the victim's or the planter's, is a whole one.
    const bool rewrites = tool.output == std::string("ServoUI9.MTP");
    const std::string image = ReadBytes(stage_ + "Lib/ServoUI0.MTP");
    for (const Plant plant : {Plant::kSymlink, Plant::kHardLink, Plant::kPlantersFile}) {
      SCOPED_TRACE(PlantName(plant));
      const std::string round = Folder(GetParam(), "tool-" + std::to_string(++n));
      const Planted planted = rewrites ? PlantAt(plant, round + tool.output, image, image)
                                       : PlantAt(plant, round + tool.output);
      const Outcome run = tool.run ? tool.run(round)
                                   : RunVictim(round, tool.argv(round), {"QT_QPA_PLATFORM=offscreen"}, "simboard: ready");
      bool replaced = false;
      ExpectUntouched(planted, tool.log ? nullptr : &replaced);
      if (replaced) continue;
      EXPECT_NE(run.status, 0) << run.output;
      ExpectSaid(run, Said(tool.said, round + tool.output));
      // A tool whose message carries the reason (its text ends where the reason
      // begins) names the planter's file as such.
      if (plant == Plant::kPlantersFile && !tool.log && tool.said[0].ends_with("it "))
        ExpectSaid(run, {kAnotherUsersFile});
    }
    // Without a planted name the tool writes its output, a new file of the
    // victim's with the victim's umask: the rounds above fail for the name alone.
    if (tool.log) continue;  // simboard runs until stopped
    const std::string control = Folder(GetParam(), "tool-" + std::to_string(++n));
    if (rewrites) Put(control + tool.output, image);
    const auto runIn = [&](const std::string& folder) {
      return tool.run ? tool.run(folder) : RunVictim(folder, tool.argv(folder), {"QT_QPA_PLATFORM=offscreen"});
    };
    const Outcome run = runIn(control);
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(fs::is_regular_file(control + tool.output)) << run.output;
    ExpectVictimsFile(control + tool.output, victim_.uid, 0644);
    // The victim's own file at the name keeps its mode.
    const std::string own = Folder(GetParam(), "tool-" + std::to_string(++n));
    PutOwn(own + tool.output, rewrites ? image : std::string("the victim's old file\n"));
    const Outcome again = runIn(own);
    EXPECT_EQ(again.status, 0) << again.output;
    ExpectVictimsFile(own + tool.output, victim_.uid, 0600);
  }
}

// The victim's source in a folder whose name ends in a blank, and beside it a
// file of the planter's named as the folder without the blank: the IDE hands
// brisbc no path that it would cut to the planter's file; it refuses the
// Build before brisbc starts and names the path.
TEST_P(TwoUsersIn, ABuildNeverCompilesTheFileBesideAFolderEndingInABlank) {
  SCOPED_TRACE(PlaceName(GetParam()));
  if (saves_.empty()) GTEST_SKIP() << "a build without the Qt programs";
  const std::string round = Folder(GetParam(), "blank");
  const std::string folder = round + "dir ";
  fs::create_directory(folder);
  ::chown(folder.c_str(), victim_.uid, victim_.gid);
  const std::string source = folder + "/ServoSweep.brb";
  Put(source, ReadBytes(stage_ + "Example/ServoSweep.brb"));
  const Planted beside = PlantAt(Plant::kPlantersFile, round + "dir", "", "Sub Main()\r\nEnd Sub\r\n");
  const Outcome run = RunVictim(round, {saves_, "compile", stage_, source}, {"QT_QPA_PLATFORM=offscreen"});
  EXPECT_NE(run.status, 0) << run.output;
  ExpectSaid(run, {"The path " + source + " holds a blank before a '/'"});
  EXPECT_EQ(run.output.find("brisbc ended"), std::string::npos) << run.output;
  ExpectUntouched(beside);
  // The same source in a folder without the blank builds.
  const std::string plain = round + "plain/";
  fs::create_directory(plain);
  ::chown(plain.c_str(), victim_.uid, victim_.gid);
  Put(plain + "ServoSweep.brb", ReadBytes(stage_ + "Example/ServoSweep.brb"));
  const Outcome control = RunVictim(round, {saves_, "compile", stage_, plain + "ServoSweep.brb"}, {"QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(control.status, 0) << control.output;
  EXPECT_NE(control.output.find("brisbc ended with 0"), std::string::npos) << control.output;
}

// Another user took the names the victim's programs foresee: /tmp/brisvane-<uid>
// (the endpoint folder without XDG_RUNTIME_DIR) and <TMP>/brisvane-<uid> in a
// shared TMP. Neither stops a start or a Build: the victim's programs meet in
// a folder of the victim's under a name nobody foresees, and the planter's
// folders stay as they were. Nor does the planter part them by freeing the name.
TEST_F(TwoUsers, NamesAnotherUserTookFirstStopNoStartAndNoBuild) {
  const std::string uid = std::to_string(victim_.uid);
  const std::string endpoints = "/tmp/brisvane-" + uid;
  const std::string tmpName = shared_ + "brisvane-" + uid;
  const EndpointFolders cleanup{endpoints};
  for (const std::string& taken : {endpoints, tmpName}) {
    const Outcome made = RunAs(planter_, "/", {}, [&] { return ::mkdir(taken.c_str(), 0700) == 0 ? 0 : 1; });
    ASSERT_EQ(made.status, 0) << "the planter cannot make " << taken << ": " << made.output;
  }
  const std::vector<std::string> env = WithoutRuntimeFolder();
  const auto runVictim = [&](const std::vector<std::string>& argv) {
    return RunAs(victim_, home_, env, [&] { return Exec(argv); });
  };

  // A tool reports to a window of the victim's (brisbc to msgsink), its list files in the TMP rule's folder.
  const std::string source = Victims("blink.brb", "Sub Main()\r\nEnd Sub\r\n");
  const Outcome compiled = runVictim({msgsink_, "--", stage_ + "brisbc", "/HIDE={hwnd}", "/BAS=" + source});
  EXPECT_EQ(compiled.status, 0) << compiled.output;
  EXPECT_NE(compiled.output.find("type=0x8000 sender=0x400 value=0"), std::string::npos) << compiled.output;
  EXPECT_EQ(compiled.output.find("belongs to another user"), std::string::npos) << compiled.output;
  EXPECT_TRUE(fs::is_regular_file(home_ + "blink.C")) << compiled.output;

  // The IDE's first step of a Build: a folder for the run's files in the shared TMP, then brisbc.
  if (!saves_.empty()) {
    const Outcome built = runVictim({saves_, "compile", stage_, source});
    EXPECT_EQ(built.status, 0) << built.output;
    EXPECT_EQ(built.output.find("No folder for the build's files"), std::string::npos) << built.output;
    EXPECT_NE(built.output.find("brisbc ended with 0"), std::string::npos) << built.output;
  }

  // The simulated board and a download to it meet in the victim's endpoint folder.
  const Outcome board = BoardDownload(home_, home_ + "board.img", env);
  EXPECT_EQ(board.status, 0) << board.output;

  // The planter's folders are as they were: nothing of the victim's went in.
  for (const std::string& taken : {endpoints, tmpName}) {
    struct stat st {};
    ASSERT_EQ(::lstat(taken.c_str(), &st), 0) << taken;
    EXPECT_EQ(st.st_uid, planter_.uid) << taken;
    EXPECT_EQ(plat::testing::EntryCount(taken), 0u) << taken;
  }

  // The planter removes its folder while a program of the victim's runs: a
  // program the victim starts after that still meets the running one (the
  // download reaches the board started before), and the freed name stays unused.
  const Outcome freed = BoardDownload(home_, home_ + "board-freed.img", env, [&] {
    const Outcome removed = RunAs(planter_, "/", {}, [&] { return ::rmdir(endpoints.c_str()) == 0 ? 0 : 1; });
    EXPECT_EQ(removed.status, 0) << "the planter cannot remove " << endpoints << ": " << removed.output;
  });
  EXPECT_EQ(freed.status, 0) << freed.output;
  EXPECT_FALSE(fs::exists(fs::symlink_status(endpoints))) << "a later program took " << endpoints;
}

// A program folder or a temporary folder whose name the make file's builder
// would misread (" : " makes any line a rule) or that would end a quoted name:
// the first step of the Build stops before brisbc starts and says which path
// and why. The same program folder under a plain name compiles.
TEST_F(TwoUsers, FolderNamesTheMakeFileCannotHoldStopTheBuildBeforeBrisbc) {
  if (saves_.empty()) GTEST_SKIP() << "a build without the Qt programs";
  const std::string source = Victims("blink.brb", "Sub Main()\r\nEnd Sub\r\n");
  for (const char* name : {"bris : x", "bris\"x", "bris;x", "bris-plain"})
    fs::create_directory_symlink(stage_, shared_ + name);
  const std::string oddTmp = MakeSharedFolder(shared_ + "t : mp");
  const std::string rule = "holds \" : \", which the builder would read as a rule";
  struct Case {
    const char* what;
    std::string programFolder;
    std::string tmp;
    std::vector<std::string> said;  // the path and what is wrong with it
  };
  const Case cases[] = {
      {"a program folder with \" : \"", shared_ + "bris : x/", shared_, {"The path " + shared_ + "bris : x/", rule}},
      {"a program folder with a double quote", shared_ + "bris\"x/", shared_,
       {"The path " + shared_ + "bris\"x/", "holds a double quote"}},
      {"a program folder with a ';'", shared_ + "bris;x/", shared_, {"The folder " + shared_ + "bris;x/", "holds a ';'"}},
      {"a temporary folder with \" : \"", shared_ + "bris-plain/", oddTmp,
       {"The path " + oddTmp + "brisvane-" + std::to_string(victim_.uid) + "/run-", rule}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = RunVictim(home_, {saves_, "compile", c.programFolder, source},
                                  {"TMP=" + c.tmp, "QT_QPA_PLATFORM=offscreen"});
    EXPECT_NE(run.status, 0) << run.output;
    ExpectSaid(run, c.said);
    EXPECT_EQ(run.output.find("brisbc ended"), std::string::npos) << run.output;
  }
  const Outcome control = RunVictim(home_, {saves_, "compile", shared_ + "bris-plain/", source},
                                    {"QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(control.status, 0) << control.output;
  EXPECT_NE(control.output.find("brisbc ended with 0"), std::string::npos) << control.output;
}

// The longest folders a Build takes, from the limits of the tools that read
// their paths: the option file in the program folder's Bin is a name Mintor32
// is given, and the make-file line that starts the C compiler names the run's
// own folder inside TMP twice and is read by the builder. Both with their
// closing '/'.
constexpr std::string_view kOptionFileInProgram = "Bin/vk58g21.OPT";
constexpr std::string_view kRunFolder = "run-XXXXXX/";
constexpr std::string_view kCompilerLineBesidesRunFolders = "CRUCIBLE32.EXE  /errlog=\"~~$$frame65535.LOG\" @\"~C65535\"";
constexpr std::size_t kLongestProgramFolder = mintor::kMaxNameLength - kOptionFileInProgram.size();
constexpr std::size_t kLongestTmp =
    (ferrule::kMaxScriptLine - 1 - kCompilerLineBesidesRunFolders.size()) / 2 - kRunFolder.size();

// A temporary folder and a program folder at their longest and one byte past
// it, and a temporary folder whose bytes are no UTF-8: the whole Build runs,
// make file and all, and each either must bring the image to the simulator or
// must stop before brisbc naming the folder. A Build that fails late, or
// silently, or a limit off by a byte either way, fails this.
TEST_F(TwoUsers, FoldersAtAndPastTheToolsLimitsDownloadOrAreRefusedByName) {
  if (saves_.empty()) GTEST_SKIP() << "a build without the Qt programs";
  const std::string source = Victims("blink.brb", "Sub Main()\r\nEnd Sub\r\n");
  // A path below `under` that is `bytes` long with its closing '/'.
  const auto ofLength = [](const std::string& under, const std::string& start, std::size_t bytes) {
    std::string path = under + start;
    for (std::size_t left; (left = bytes - 1 - path.size()) > 0;)
      path += left == 1 ? std::string("a") : "/" + std::string(std::min<std::size_t>(100, left - 1), 'a');
    return path;
  };
  // A temporary folder of the victim's.
  const auto victimsFolder = [&](const std::string& path) {
    fs::create_directories(path);
    for (fs::path at = path; at.string().size() > home_.size(); at = at.parent_path())
      ::chown(at.c_str(), victim_.uid, victim_.gid);
    return path + "/";
  };
  // A program folder: the stage under a path of `bytes`.
  const auto programFolder = [&](std::size_t bytes) {
    const std::string path = ofLength(shared_, "bris-" + std::to_string(bytes), bytes);
    fs::create_directories(fs::path(path).parent_path());
    fs::create_directory_symlink(stage_, path);
    return path + "/";
  };
  const auto tmpOf = [&](std::size_t bytes) {
    return victimsFolder(ofLength(home_, "tmp-" + std::to_string(bytes), bytes));
  };
  const std::string shortTmp = victimsFolder(home_ + "tmp-short");
  const struct Case {
    std::string what;
    std::string programFolder;
    std::string tmp;
    std::string named;  // as the refusal names it; empty: the image must arrive
  } cases[] = {
      {"short folders", stage_, shortTmp, ""},
      {"the longest temporary folder", stage_, tmpOf(kLongestTmp), ""},
      {"a temporary folder one byte longer", stage_, tmpOf(kLongestTmp + 1), "<tmp>"},
      {"the longest program folder", programFolder(kLongestProgramFolder), shortTmp, ""},
      {"a program folder one byte longer", programFolder(kLongestProgramFolder + 1), shortTmp, "<program>"},
      {"a temporary folder holding 0xFF", stage_, victimsFolder(home_ + "t\xFFmp"), home_ + "t\\xFFmp/"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + " (" + std::to_string(c.tmp.size()) + " and " + std::to_string(c.programFolder.size()) +
                 " bytes)");
    const std::string dump = home_ + "long-" + std::to_string(++round) + ".bin";
    const Outcome run = RunVictim(home_, {saves_, "build", c.programFolder, source},
                                  {"TMP=" + c.tmp, "QT_QPA_PLATFORM=offscreen", "BRIS_SIMULATOR_DUMP=" + dump});
    const bool downloaded = run.status == 0 && fs::is_regular_file(dump) && fs::file_size(dump) > 0;
    if (c.named.empty()) {
      EXPECT_TRUE(downloaded) << run.output;
      continue;
    }
    const std::string named = c.named == "<tmp>" ? c.tmp : c.named == "<program>" ? c.programFolder : c.named;
    EXPECT_FALSE(downloaded) << run.output;
    EXPECT_NE(run.output.find("The path " + named), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("brisbc ended"), std::string::npos) << run.output;
  }
}

// objlib makes a library anew: it removes the old one (which another user's
// link in a sticky folder survives) and writes the new one.
TEST_P(TwoUsersIn, ObjlibRefusesPlantedLinks) {
  SCOPED_TRACE(PlaceName(GetParam()));
  for (const Plant plant : {Plant::kSymlink, Plant::kHardLink}) {
    SCOPED_TRACE(PlantName(plant));
    const std::string round = Folder(GetParam(), plant == Plant::kSymlink ? "objlib-symlink" : "objlib-hardlink");
    const std::string object = Object(round + "one.obj", "one");
    const Planted planted = PlantAt(plant, round + "core.lib");
    const Outcome run = RunAs(victim_, round, Environment(shared_), [&] {
      return Exec({objlib_, round + "core.lib", object});
    });
    bool replaced = false;
    ExpectUntouched(planted, &replaced);
    if (replaced) continue;
    EXPECT_NE(run.status, 0) << run.output;
    ExpectSaid(run, {round + "core.lib"});
  }
}

// Quiver32's Add and Delete in a shared folder, its current folder: neither
// the library's name nor the fixed temporary name of earlier versions
// (QUIVERLIB.TMP), both links of the planter, leads a write to the victim's files.
TEST_P(TwoUsersIn, TheLibraryManagersWritesRefusePlantedLinks) {
  SCOPED_TRACE(PlaceName(GetParam()));
  const std::string round = Folder(GetParam(), "quiver");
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
  Planted lib{round + "shared.lib", Plant::kSymlink, mine, {}};
  {
    const Outcome run = RunAs(planter_, "/", {}, [&] { return ::symlink(mine.c_str(), lib.at.c_str()) == 0 ? 0 : 1; });
    ASSERT_EQ(run.status, 0);
  }
  lib.before = StateOf(mine);
  const Planted tmp = PlantAt(Plant::kSymlink, round + "QUIVERLIB.TMP");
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
    ExpectUntouched(lib);
    ExpectUntouched(tmp);
    EXPECT_EQ(ReadBytes(mine), library);
    ExpectSaid(run, {round + "shared.lib"});
  }
}

// The program folder copied into a folder others can write: a library the
// planter put beside it, named as one the programs load, never runs inside them.
TEST_F(TwoUsers, NoProgramLoadsALibraryPlantedBesideTheProgramFolder) {
  const std::string copy = shared_ + "bris/";
  fs::copy(stage_, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const auto& entry : fs::recursive_directory_iterator(copy))
    ::lchown(entry.path().c_str(), victim_.uid, victim_.gid);
  ::chown(copy.c_str(), victim_.uid, victim_.gid);
  const std::string planted = shared_ + "libgcc_s.so.1";
  const std::string library = ReadBytes(PLANTED_LIBRARY);
  {
    const Outcome run = RunAs(planter_, "/", {}, [&] {
      const int fd = ::open(planted.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      const bool ok = fd >= 0 && ::write(fd, library.data(), library.size()) == static_cast<ssize_t>(library.size());
      return ok && ::close(fd) == 0 ? 0 : 1;
    });
    ASSERT_EQ(run.status, 0) << "the planter cannot put a library at " << planted;
  }
  const std::string mark = shared_ + "planted-library-ran";
  // The planted library runs in whatever finds it, and the programs still work then.
  const Outcome found = RunVictim(copy, {copy + "brisbc"}, {"LD_LIBRARY_PATH=" + shared_});
  ASSERT_TRUE(fs::exists(mark)) << "the planted library does not run where it is found\n" << found.output;
  fs::remove(mark);

  // Each program of the folder's root, and the simulated board of its Bin folder; the
  // Qt programs find no display, which ends them once they are loaded.
  std::vector<std::vector<std::string>> runs = {{copy + "brisbc"}, {copy + "usblink-probe"},
                                                {copy + "Bin/simboard", "--help"}};
  for (const char* program : {"BrisStudio2", "KinemoraIII"})
    if (fs::exists(copy + program)) runs.push_back({copy + program});
  for (const auto& argv : runs) {
    SCOPED_TRACE(argv[0]);
    const Outcome run = RunVictim(copy, argv, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:none"});
    EXPECT_FALSE(fs::exists(mark)) << argv[0] << " loaded " << planted << "\n" << run.output;
    fs::remove(mark);
    EXPECT_EQ(run.output.find("error while loading shared libraries"), std::string::npos) << run.output;
  }
}

}  // namespace
