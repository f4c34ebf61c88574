// Private folders, the temporary-folder rule and the peer check, including
// the conditions another local user can make: a folder they own, a folder
// open to all, a link in place of the folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/message.h"
#include "platform/private_folder.h"
#include "platform/temp_folder.h"
#include "run_in_child.h"
#include "scratch_folder.h"

namespace {

using plat::testing::ReadBytes;
using plat::testing::RunInChild;
using plat::testing::RunningAsRoot;
using plat::testing::ScratchFolder;
using plat::testing::WriteBytes;

// Sets or clears one environment variable for a test and puts the old value back.
class Variable {
 public:
  explicit Variable(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
  }
  ~Variable() { Set(old_ ? old_->c_str() : nullptr); }
  void Set(const char* value) {
    if (value) ::setenv(name_, value, 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The owner another local user would be: only root can give a folder away.
std::optional<uid_t> OtherUser() {
  if (!RunningAsRoot()) return std::nullopt;
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? std::optional<uid_t>(nobody->pw_uid) : std::nullopt;
}

TEST(PrivateFolder, MadeWhenMissingAndRefusedInEveryOtherForm) {
  ScratchFolder dir;
  std::string why;
  const auto made = plat::EnsurePrivateFolder(dir / "mine", &why);
  ASSERT_TRUE(made) << why;
  struct stat st {};
  ASSERT_EQ(::lstat(made->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_TRUE(plat::EnsurePrivateFolder(dir / "mine"));  // again: the same folder is fine

  std::filesystem::create_directory(dir / "open");
  ::chmod((dir / "open").c_str(), 0777);
  std::filesystem::create_directory_symlink(dir / "mine", dir / "link");
  WriteBytes(dir / "file", "x");
  struct Case {
    std::string name;
    std::string reason;
  };
  const Case cases[] = {{"open", "is open to other users (mode 0777)"},
                        {"link", "is not a folder"},
                        {"file", "is not a folder"},
                        {"missing/below", "cannot be created"}};
  for (const Case& c : cases) {
    why.clear();
    EXPECT_FALSE(plat::EnsurePrivateFolder(dir / c.name, &why)) << c.name;
    EXPECT_NE(why.find(dir / c.name + " " + c.reason), std::string::npos) << why;
  }
  if (const auto other = OtherUser()) {
    std::filesystem::create_directory(dir / "theirs");
    ::chmod((dir / "theirs").c_str(), 0700);
    ASSERT_EQ(::chown((dir / "theirs").c_str(), *other, *other), 0);
    EXPECT_FALSE(plat::EnsurePrivateFolder(dir / "theirs", &why));
    EXPECT_NE(why.find("belongs to another user"), std::string::npos) << why;
  }
}

TEST(SafeRealPath, EveryFolderOnTheWayMustBeOutOfOtherUsersReach) {
  ScratchFolder dir;
  const auto folder = [&](const std::string& name, mode_t mode) {
    std::filesystem::create_directory(dir / name);
    ::chmod((dir / name).c_str(), mode);
  };
  folder("private", 0755);
  folder("shared", 01777);
  folder("open", 0777);
  folder("group", 0770);
  folder("open/inner", 0700);
  folder("shared/inner", 0700);
  std::filesystem::create_directory_symlink(dir / "private", dir / "to-private");
  std::filesystem::create_directory_symlink(dir / "open/inner", dir / "to-inner");
  struct Case {
    std::string path;
    std::optional<std::string> real;  // or, when refused, the folder and reason `why` names
    std::string why;
  };
  std::vector<Case> cases = {
      {dir / "private", dir / "private", ""},
      {dir / "private/", dir / "private", ""},
      {dir / "shared", dir / "shared", ""},
      {dir / "shared/inner", dir / "shared/inner", ""},
      {dir / "to-private", dir / "private", ""},
      {dir / "open", std::nullopt, dir / "open can be changed by other users (mode 0777)"},
      {dir / "group", std::nullopt, dir / "group can be changed by other users (mode 0770)"},
      {dir / "open/inner", std::nullopt, dir / "open can be changed by other users (mode 0777)"},
      {dir / "to-inner", std::nullopt, dir / "open can be changed by other users (mode 0777)"},
      {dir / "missing", std::nullopt, dir / "missing cannot be examined"},
  };
  if (const auto other = OtherUser()) {
    folder("theirs", 01777);
    folder("theirs/mine", 0700);
    ASSERT_EQ(::chown((dir / "theirs").c_str(), *other, *other), 0);
    cases.push_back({dir / "theirs/mine", std::nullopt, dir / "theirs belongs to another user"});
  }
  for (const Case& c : cases) {
    std::string why;
    const auto real = plat::SafeRealPath(c.path, &why);
    if (c.real) {
      EXPECT_EQ(real, c.real) << c.path << ": " << why;
    } else {
      EXPECT_FALSE(real) << c.path;
      EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.path << ": " << why;
    }
  }
}

TEST(TempFolder, TmpOnlyWhenNobodyElseCanWriteIt) {
  ScratchFolder dir;
  Variable tmp("TMP"), runtime("XDG_RUNTIME_DIR");
  runtime.Set((dir / "run").c_str());
  std::filesystem::create_directory(dir / "run");
  ::chmod((dir / "run").c_str(), 0700);
  std::filesystem::create_directory(dir / "private");
  ::chmod((dir / "private").c_str(), 0755);
  std::filesystem::create_directory(dir / "shared");
  ::chmod((dir / "shared").c_str(), 01777);
  // Where another user can rename what we make (no sticky bit), or the folder above it.
  std::filesystem::create_directory(dir / "open");
  ::chmod((dir / "open").c_str(), 0777);
  std::filesystem::create_directory(dir / "open/mine");
  ::chmod((dir / "open/mine").c_str(), 0700);
  std::filesystem::create_directory_symlink(dir / "private", dir / "link");
  WriteBytes(dir / "file", "x");
  const std::string perUser = dir / "run/brisvane/tmp/";
  const std::string ownInShared = dir / "shared/brisvane-" + std::to_string(::getuid()) + "/";
  struct Case {
    std::optional<std::string> tmp;
    std::string expected;
  };
  const Case cases[] = {{dir / "private", dir / "private/"},
                        {dir / "link", dir / "private/"},
                        {dir / "shared", ownInShared},
                        {dir / "open", perUser},
                        {dir / "open/mine", perUser},
                        {dir / "missing", perUser},
                        {dir / "file", perUser},
                        {std::string(), perUser},
                        {std::nullopt, perUser}};
  for (const Case& c : cases) {
    tmp.Set(c.tmp ? c.tmp->c_str() : nullptr);
    EXPECT_EQ(plat::TempFolder(), c.expected) << (c.tmp ? *c.tmp : "(unset)");
  }
  struct stat st {};
  ASSERT_EQ(::lstat(ownInShared.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(plat::testing::EntryCount(dir / "open"), 1u) << "nothing of ours beside open/mine";

  // The per-user folder itself must be out of other users' reach.
  tmp.Set(nullptr);
  runtime.Set((dir / "open").c_str());
  std::string why;
  EXPECT_FALSE(plat::TempFolder(&why));
  EXPECT_NE(why.find(dir / "open can be changed by other users"), std::string::npos) << why;
  runtime.Set((dir / "run").c_str());

  // Another user's folder planted under our name in the shared TMP is never
  // used, nor does it stop us: a folder of ours under a name nobody can guess
  // takes its place, the same one each time, found through our cache folder.
  if (const auto other = OtherUser()) {
    Variable cache("XDG_CACHE_HOME");
    cache.Set((dir / "cache").c_str());
    std::filesystem::remove(ownInShared);
    std::filesystem::create_directory(ownInShared);
    ASSERT_EQ(::chown(ownInShared.c_str(), *other, *other), 0);
    tmp.Set((dir / "shared").c_str());
    why.clear();
    const auto standIn = plat::TempFolder(&why);
    ASSERT_TRUE(standIn) << why;
    const std::string taken = ownInShared.substr(0, ownInShared.size() - 1);
    EXPECT_EQ(standIn->rfind(taken + ".", 0), 0u) << *standIn;
    EXPECT_EQ(standIn->size(), taken.size() + 8) << *standIn;
    ASSERT_EQ(::lstat(standIn->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700);
    EXPECT_EQ(plat::TempFolder(), standIn);
    EXPECT_EQ(plat::testing::EntryCount(ownInShared), 0u);
    {
      plat::ScopedTempFolder run;
      ASSERT_TRUE(run.Ready()) << run.Error();
      EXPECT_EQ(run.Path().rfind(*standIn, 0), 0u) << run.Path();
    }
    // A stand-in another user swapped in or opened is given up for a new one.
    ASSERT_EQ(::chmod(standIn->c_str(), 0755), 0);
    const auto next = plat::TempFolder();
    ASSERT_TRUE(next);
    EXPECT_NE(next, standIn);
    EXPECT_EQ(next->rfind(taken + ".", 0), 0u) << *next;
    // Nor is a shared TMP whose owner, another user, may rename anything in it.
    std::filesystem::create_directory(dir / "theirs");
    ::chmod((dir / "theirs").c_str(), 01777);
    ASSERT_EQ(::chown((dir / "theirs").c_str(), *other, *other), 0);
    tmp.Set((dir / "theirs").c_str());
    EXPECT_EQ(plat::TempFolder(), perUser);
    EXPECT_EQ(plat::testing::EntryCount(dir / "theirs"), 0u);
  }
}

TEST(TempFolder, WithoutARuntimeFolderTheFallbackUnderTmpMustBeOurs) {
  Variable tmp("TMP"), runtime("XDG_RUNTIME_DIR");
  tmp.Set(nullptr);
  runtime.Set(nullptr);
  const std::string endpoints = plat::msg::EndpointFolder();
  EXPECT_EQ(endpoints, "/tmp/brisvane-" + std::to_string(::getuid()));
  const auto folder = plat::TempFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, endpoints + "/tmp/");
}

// Once this user's programs met in a stand-in because another user took the
// foreseeable name, a later program meets them there whatever becomes of that
// name, until the stand-in is gone or no longer ours alone. The first program
// runs in a child of its own, so that only the record can tell the later one.
TEST(UntakenPlace, ALaterProgramFindsTheStandInAfterTheNameIsFreed) {
  const auto other = OtherUser();
  if (!other) GTEST_SKIP() << "only root can make a folder of another user's";
  ScratchFolder dir;
  Variable cache("XDG_CACHE_HOME");
  cache.Set((dir / "cache").c_str());
  std::filesystem::create_directory(dir / "shared");
  ::chmod((dir / "shared").c_str(), 01777);
  const std::string foreseeable = dir / "shared/brisvane-0";
  std::filesystem::create_directory(foreseeable);
  ASSERT_EQ(::chown(foreseeable.c_str(), *other, *other), 0);

  int answer[2];
  ASSERT_EQ(::pipe(answer), 0);
  const pid_t first = ::fork();
  if (first == 0) {
    const std::string place = plat::UntakenPlace(foreseeable);
    ::_exit(::write(answer[1], place.data(), place.size()) == static_cast<ssize_t>(place.size()) ? 0 : 1);
  }
  ::close(answer[1]);
  int status = -1;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  ASSERT_EQ(status, 0);
  std::string standIn;
  char chunk[256];
  for (ssize_t got; (got = ::read(answer[0], chunk, sizeof chunk)) > 0;) standIn.append(chunk, static_cast<std::size_t>(got));
  ::close(answer[0]);
  ASSERT_EQ(standIn.rfind(foreseeable + ".", 0), 0u) << standIn;

  struct Step {
    const char* what;
    std::function<void()> change;
    bool standInFound;
  };
  const Step steps[] = {
      {"the other user's folder removed", [&] { std::filesystem::remove(foreseeable); }, true},
      {"a file of the other user's in its place",
       [&] {
         WriteBytes(foreseeable, "");
         ASSERT_EQ(::chown(foreseeable.c_str(), *other, *other), 0);
       },
       true},
      {"the name free again", [&] { std::filesystem::remove(foreseeable); }, true},
      {"the stand-in opened to others", [&] { ::chmod(standIn.c_str(), 0755); }, false},
      {"the stand-in removed", [&] { std::filesystem::remove(standIn); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(plat::UntakenPlace(foreseeable), step.standInFound ? standIn : foreseeable);
  }
}

TEST(ScopedTempFolder, EachRunHasItsOwnFolderAndTmpComesBack) {
  ScratchFolder dir;
  Variable tmp("TMP");
  tmp.Set(dir.Path().c_str());
  std::string first, second;
  {
    plat::ScopedTempFolder a;
    ASSERT_TRUE(a.Ready()) << a.Error();
    first = a.Path();
    EXPECT_EQ(std::string(std::getenv("TMP")) + "/", first);
    EXPECT_EQ(plat::TempFolder(), first);
    WriteBytes(first + "ListObject1.tmp", "list");
    std::filesystem::create_symlink(dir / "outside", first + "Debug.tmp");
    WriteBytes(dir / "outside", "kept");
  }
  {
    plat::ScopedTempFolder b;
    second = b.Path();
  }
  EXPECT_NE(first, second);
  EXPECT_EQ(std::string(std::getenv("TMP")), dir.Path());
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(ReadBytes(dir / "outside"), "kept");  // a link inside is removed, never followed
}

TEST(ScopedTempFolder, ARunInATmpWithoutTheStickyBitGoesToThePerUserFolder) {
  ScratchFolder dir;
  Variable tmp("TMP"), runtime("XDG_RUNTIME_DIR");
  std::filesystem::create_directory(dir / "run");
  ::chmod((dir / "run").c_str(), 0700);
  runtime.Set((dir / "run").c_str());
  std::filesystem::create_directory(dir / "open");
  ::chmod((dir / "open").c_str(), 0777);
  tmp.Set((dir / "open").c_str());
  {
    plat::ScopedTempFolder run;
    ASSERT_TRUE(run.Ready()) << run.Error();
    EXPECT_EQ(run.Path().rfind(dir / "run/brisvane/tmp/run-", 0), 0u) << run.Path();
    EXPECT_EQ(plat::testing::EntryCount(dir / "open"), 0u);
  }
  EXPECT_EQ(std::string(std::getenv("TMP")), dir / "open");
}

// A run of another process with its folder and a file in it.
RunInChild StartRun() {
  return plat::testing::StartRunInChild([] {
    auto* run = new plat::ScopedTempFolder;  // never destroyed: the process ends without a word
    const std::string path = run->Ready() ? run->Path() : std::string();
    if (!path.empty()) WriteBytes(path + "prog.C", "the run's C");
    return path;
  });
}

// An IDE ended by SIGTERM (or SIGKILL) leaves its run folder; the next run
// removes it, and any other whose process is gone, but never a folder a
// running process holds, whatever its age, nor a folder it did not make: the
// user's own "run-" folders in a TMP of theirs, an unmarked folder, a copy
// of an ended run's folder, and all they hold stay.
TEST(ScopedTempFolder, RunFoldersWhoseProcessIsGoneGoAtTheNextRunAndNothingElse) {
  ScratchFolder dir;
  Variable tmp("TMP");
  tmp.Set(dir.Path().c_str());
  RunInChild ended = StartRun();
  RunInChild living = StartRun();
  ASSERT_FALSE(ended.path.empty());
  ASSERT_FALSE(living.path.empty());
  ::kill(ended.pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(ended.pid, &status, 0), ended.pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  ::close(ended.release);
  ASSERT_TRUE(std::filesystem::exists(ended.path + "prog.C")) << "SIGTERM ran no clean-up";
  const std::vector<std::string> users = {"run-results/results.txt", "run-2025-12/week1/log.txt",
                                          "run-x0ld00/sub/prog.C", "ListObject1.tmp/x", "run-copy/prog.C"};
  for (const std::string& name : users) {
    std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
    WriteBytes(dir / name, "the user's");
  }
  std::filesystem::copy(ended.path, dir / "run-copy", std::filesystem::copy_options::recursive |
                                                          std::filesystem::copy_options::skip_existing);
  const timespec dayAgo[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, living.path.c_str(), dayAgo, 0));
  {
    plat::ScopedTempFolder next;
    ASSERT_TRUE(next.Ready()) << next.Error();
    EXPECT_FALSE(std::filesystem::exists(ended.path));
    EXPECT_EQ(ReadBytes(living.path + "prog.C"), "the run's C") << "a running process holds it, old as it is";
    for (const std::string& name : users) EXPECT_EQ(ReadBytes(dir / name), "the user's") << name;
  }
  ::close(living.release);
  ASSERT_EQ(::waitpid(living.pid, &status, 0), living.pid);
  ASSERT_TRUE(std::filesystem::exists(living.path)) << "it ended without a clean-up of its own";
  {
    plat::ScopedTempFolder again;
    ASSERT_TRUE(again.Ready()) << again.Error();
    EXPECT_FALSE(std::filesystem::exists(living.path));
  }
  for (const std::string& name : users) EXPECT_EQ(ReadBytes(dir / name), "the user's") << name;
  EXPECT_EQ(plat::testing::EntryCount(dir.Path()), 5u);
}

TEST(PeerCheck, APeerOfThisUserIsAccepted) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(plat::PeerIsThisUser(pair[0]));
  ::close(pair[0]);
  ::close(pair[1]);
  EXPECT_FALSE(plat::PeerIsThisUser(-1));
}

}  // namespace
