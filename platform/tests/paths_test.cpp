#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gnu/libc-version.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <vector>

#include "platform/marked_folder.h"
#include "platform/paths.h"
#include "platform/scratch_files.h"
#include "run_in_child.h"
#include "scratch_folder.h"
#include "small_filesystem.h"

namespace {

using plat::testing::ScratchFolder;
using plat::testing::WriteBytes;

TEST(Paths, ProgramAndLibraryFolders) {
  const std::string program = plat::ProgramFolder();
  ASSERT_EQ('/', program.back());
  EXPECT_TRUE(plat::FileExists(program + program_invocation_short_name));
  // Code linked into the program lies in the program's folder; libc lies beside libc.
  EXPECT_EQ(program, plat::LibraryFolder(reinterpret_cast<const void*>(&plat::ProgramFolder)));
  const std::string libc = plat::LibraryFolder(reinterpret_cast<const void*>(&gnu_get_libc_version));
  EXPECT_NE(program, libc);
  EXPECT_TRUE(plat::FileExists(libc + "libc.so.6")) << libc;
}

TEST(Paths, JoiningAcceptsBothSeparators) {
  EXPECT_EQ("", plat::WithTrailingSlash(""));
  EXPECT_EQ("a/", plat::WithTrailingSlash("a"));
  EXPECT_EQ("a/", plat::WithTrailingSlash("a/"));
  EXPECT_EQ("a\\", plat::WithTrailingSlash("a\\"));
  EXPECT_EQ("/p/Lib/debug.tmp", plat::JoinPath("/p", "Lib\\debug.tmp"));
  EXPECT_EQ("/p/Lib/debug.tmp", plat::JoinPath("/p/", "Lib/debug.tmp"));
  EXPECT_EQ("/p/x", plat::JoinPath("/p\\", "x"));
  EXPECT_EQ("Def/a.arf", plat::JoinPath("", "Def\\a.arf"));
  EXPECT_EQ("/abs/x", plat::JoinPath("/p", "/abs/x"));
}

TEST(Paths, ExistenceTellsFilesFromFolders) {
  ScratchFolder dir;
  WriteBytes(dir / "f", "");
  EXPECT_TRUE(plat::FileExists(dir / "f"));
  EXPECT_FALSE(plat::FileExists(dir.Path()));
  EXPECT_TRUE(plat::DirectoryExists(dir.Path()));
  EXPECT_FALSE(plat::DirectoryExists(dir / "f"));
  EXPECT_FALSE(plat::FileExists(dir / "none"));
}

TEST(Paths, ReadOnlyMeansThisUserMayNotWrite) {
  ScratchFolder dir;
  WriteBytes(dir / "mine", "x");
  EXPECT_FALSE(plat::IsReadOnlyForUser(dir / "mine"));
  EXPECT_FALSE(plat::IsReadOnlyForUser(dir / "missing"));
  ::chmod((dir / "mine").c_str(), 0444);
  EXPECT_TRUE(plat::IsReadOnlyForUser(dir / "mine"));  // root included
  // Another user's file, whatever its mode says.
  if (!plat::testing::RunningAsRoot()) EXPECT_TRUE(plat::IsReadOnlyForUser("/etc/passwd"));
  if (plat::testing::RunningAsRoot()) {
    WriteBytes(dir / "theirs", "x");
    ::chmod((dir / "theirs").c_str(), 0666);
    ASSERT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
    EXPECT_TRUE(plat::IsReadOnlyForUser(dir / "theirs"));
  }
  // A read-only mount binds every user, root included, whatever the mode says.
  plat::testing::SmallFileSystem disk(16 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
  WriteBytes(disk / "f", "x");
  ::chmod((disk / "f").c_str(), 0666);
  ASSERT_TRUE(disk.RemountReadOnly());
  EXPECT_TRUE(plat::IsReadOnlyForUser(disk / "f"));
}

class FixedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "Lib");
    std::filesystem::create_directories(dir / "Def");
    WriteBytes(dir / "Lib/debug.tmp", "");
    WriteBytes(dir / "Lib/Debug.tmp", "");
    WriteBytes(dir / "Lib/KSM1.cor", "");
    WriteBytes(dir / "plain", "");
  }
  ScratchFolder dir;
};

TEST_F(FixedNames, MatchEachComponentWithoutCase) {
  struct Case {
    const char* relative;
    const char* expected;  // below the folder; nullptr: not found
  };
  const Case cases[] = {
      {"Lib\\debug.tmp", "Lib/debug.tmp"},
      {"lib/Debug.tmp", "Lib/Debug.tmp"},
      {"LIB\\DEBUG.TMP", "Lib/Debug.tmp"},  // no exact spelling: the first by name order
      {"lib\\ksm1.COR", "Lib/KSM1.cor"},
      {"lib\\\\ksm1.cor", "Lib/KSM1.cor"},
      {"DEF", "Def"},
      {"Lib\\KSM2.cor", nullptr},
      {"plain\\x", nullptr},
      {"Nothing", nullptr},
  };
  for (const auto& c : cases) {
    auto found = plat::FindFixedName(dir.Path(), c.relative);
    if (c.expected) {
      EXPECT_EQ(dir / c.expected, found.value_or("(none)")) << c.relative;
    } else {
      EXPECT_FALSE(found) << c.relative << " gave " << *found;
    }
  }
}

TEST_F(FixedNames, ResolveKeepsTheGivenSpellingForWhatIsMissing) {
  EXPECT_EQ(dir / "Lib/KSM1.cor", plat::ResolveFixedName(dir.Path(), "LIB\\ksm1.cor"));
  EXPECT_EQ(dir / "Lib/New.tmp", plat::ResolveFixedName(dir.Path(), "lib\\New.tmp"));
  EXPECT_EQ(dir / "Out/x.tmp", plat::ResolveFixedName(dir.Path(), "Out\\x.tmp"));
}

TEST(Paths, ExeSuffix) {
  EXPECT_EQ("FERRULE32", plat::StripExeSuffix("FERRULE32.EXE"));
  EXPECT_EQ("KinemoraIII", plat::StripExeSuffix("KinemoraIII.exe"));
  EXPECT_EQ("/p/brisbc", plat::StripExeSuffix("/p/brisbc.Exe"));
  EXPECT_EQ("brisbc", plat::StripExeSuffix("brisbc"));
  EXPECT_EQ("a.exe.bak", plat::StripExeSuffix("a.exe.bak"));
  EXPECT_EQ(".exe", plat::StripExeSuffix(".exe"));
}

TEST(Paths, SearchAlongAFolderList) {
  ScratchFolder dir;
  for (const char* sub : {"a", "b", "c", "a:b"}) std::filesystem::create_directory(dir / sub);
  std::filesystem::create_directory(dir / "a/ferrule32");  // a folder is no program
  WriteBytes(dir / "b/Ferrule32", "");
  WriteBytes(dir / "c/FERRULE32", "");
  WriteBytes(dir / "a:b/Tool", "");
  const std::string list = ";" + dir / "missing" + ";;" + dir / "a" + ";" + dir / "b" + ";" + dir / "c";
  EXPECT_EQ(dir / "b/Ferrule32", plat::SearchAlong(list, "FERRULE32.EXE").value_or("(none)"));
  EXPECT_EQ(dir / "a:b/Tool", plat::SearchAlong(dir / "a:b", "tool.exe").value_or("(none)"))
      << "':' belongs to the folder name";
  EXPECT_FALSE(plat::SearchAlong(list, "Mintor32.exe"));
  EXPECT_FALSE(plat::SearchAlong("", "Ferrule32"));
}

std::string Numbered(unsigned counter, void* ctx) {
  return *static_cast<std::string*>(ctx) + std::to_string(counter);
}

TEST(Paths, UniqueFilesSkipTakenNames) {
  ScratchFolder dir;
  WriteBytes(dir / "brs0001.tmp", "taken");
  auto first = plat::CreateUniqueTempFile(dir.Path(), "brs");
  auto second = plat::CreateUniqueTempFile(dir.Path(), "brs", ".c");
  auto third = plat::CreateUniqueTempFile(dir.Path(), "brs");
  EXPECT_EQ(dir / "brs0002.tmp", first.value_or("(none)"));
  EXPECT_EQ(dir / "brs0001.c", second.value_or("(none)"));
  EXPECT_EQ(dir / "brs0003.tmp", third.value_or("(none)"));
  EXPECT_EQ("taken", plat::testing::ReadBytes(dir / "brs0001.tmp"));
  EXPECT_TRUE(plat::FileExists(*first));

  std::string stem = "ListObject";
  WriteBytes(dir / "ListObject1", "");
  WriteBytes(dir / "ListObject2", "");
  errno = 0;
  EXPECT_FALSE(plat::CreateUniqueFile(dir.Path(), Numbered, &stem, 2));
  EXPECT_EQ(EEXIST, errno);
  EXPECT_EQ(dir / "ListObject3", plat::CreateUniqueFile(dir.Path(), Numbered, &stem, 3).value_or("(none)"));
}

TEST(Paths, UniqueFilesFailCleanlyWhereNothingCanBeCreated) {
  ScratchFolder dir;
  errno = 0;
  EXPECT_FALSE(plat::CreateUniqueTempFile(dir / "missing", "brs"));
  EXPECT_EQ(ENOENT, errno);
  // /proc takes no new files even from root; an ordinary user also meets a read-only folder.
  errno = 0;
  EXPECT_FALSE(plat::CreateUniqueTempFile("/proc/", "brs"));
  EXPECT_NE(EEXIST, errno);
  if (plat::testing::RunningAsRoot()) return;
  std::filesystem::create_directory(dir / "ro");
  ::chmod((dir / "ro").c_str(), 0555);
  errno = 0;
  EXPECT_FALSE(plat::CreateUniqueTempFile(dir / "ro", "brs"));
  EXPECT_EQ(EACCES, errno);
}

}  // namespace

// A long run makes and removes scratch files all the time: the list that the
// stop signals walk holds as many entries as files stand at once, no more.
TEST(ScratchFiles, TheStopListDoesNotGrowWithFilesAlreadyRemoved) {
  ScratchFolder dir;
  const auto first = plat::CreateScratchFile(dir.Path(), "brs");
  ASSERT_TRUE(first);
  plat::RemoveScratchFile(*first);
  const std::size_t before = plat::StopListEntries();
  for (int i = 0; i < 200; ++i) {
    const auto a = plat::CreateScratchFile(dir.Path(), "brs");
    const auto b = plat::CreateScratchFile(dir.Path(), "brs");
    ASSERT_TRUE(a && b);
    plat::RemoveScratchFile(*a);
    plat::RemoveScratchFile(*b);
  }
  EXPECT_LE(plat::StopListEntries(), before + 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A run's scratch files lie in a folder of its own, made with the first and
// removed with the last, of this user's alone; the names beside it, links
// among them, neither stop a run nor lead its writes elsewhere.
TEST(ScratchFiles, ARunsFilesLieInAFolderOfItsOwnThatGoesWithTheLast) {
  ScratchFolder dir;
  WriteBytes(dir / "victim", "private");
  for (const char* name : {"scratch-", "brs0123456789abcdef.tmp"})
    ASSERT_EQ(0, ::symlink((dir / "victim").c_str(), (dir / name).c_str()));
  const auto first = plat::CreateScratchFile(dir.Path(), "brs");
  const auto second = plat::CreateScratchFile(dir.Path(), "brs");
  ASSERT_TRUE(first && second);
  const std::string folder = first->substr(0, first->rfind('/') + 1);
  EXPECT_EQ(folder, second->substr(0, second->rfind('/') + 1));
  EXPECT_TRUE(std::regex_match(*first, std::regex(dir.Path() + "scratch-[A-Za-z0-9]{6}/brs[0-9a-f]{16}\\.tmp")))
      << *first;
  struct stat st {};
  ASSERT_EQ(0, ::lstat(folder.c_str(), &st));
  EXPECT_TRUE(S_ISDIR(st.st_mode) && (st.st_mode & 0777) == 0700);
  ASSERT_EQ(0, ::lstat(first->c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(0600u, st.st_mode & 0777) << "this user's alone";
  plat::RemoveScratchFile(*first);
  EXPECT_TRUE(std::filesystem::exists(*second));
  plat::RemoveScratchFile(*second);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ("private", plat::testing::ReadBytes(dir / "victim"));
  EXPECT_EQ(plat::testing::EntryCount(dir.Path()), 3u);
}

// A process that makes a scratch file in `folder`; with `endAtOnce`, it ends
// at once without removing the file, as a killed run does.
plat::testing::RunInChild StartScratchRun(const std::string& folder, bool endAtOnce) {
  return plat::testing::StartRunInChild(
      [&] { return plat::CreateScratchFile(folder, "notes~").value_or(std::string()); }, endAtOnce);
}

// The sweep takes only what this system made and nobody holds: the folder of
// a run that ended without a clean-up goes; a live run's folder, the user's
// own folders and files of any name, a folder without the mark, and a copy
// of a marked folder (its mark names another folder) stay, with what they hold.
TEST(ScratchFiles, TheSweepTakesOnlyMarkedFoldersThatNoRunHolds) {
  ScratchFolder dir;
  const plat::testing::RunInChild ended = StartScratchRun(dir.Path(), true);
  const plat::testing::RunInChild living = StartScratchRun(dir.Path(), false);
  ASSERT_FALSE(ended.path.empty());
  ASSERT_FALSE(living.path.empty());
  int status = 0;
  ASSERT_EQ(::waitpid(ended.pid, &status, 0), ended.pid);
  ::close(ended.release);
  const std::string endedFolder = ended.path.substr(0, ended.path.rfind('/'));
  const std::string livingFolder = living.path.substr(0, living.path.rfind('/'));
  std::vector<std::string> users = {
      "notes~4000000-0123456789abcdef.tmp", "run-results/results.txt", "run-2025-12/week1/log.txt",
      "scratch-abcdef/notes~0123456789abcdef.tmp"};
  for (const std::string& name : users) {
    std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
    WriteBytes(dir / name, "the user's");
  }
  std::filesystem::copy(endedFolder, dir / "scratch-copied", std::filesystem::copy_options::recursive);
  users.push_back("scratch-copied/" + ended.path.substr(endedFolder.size() + 1));
  plat::SweepAbandonedFolders(dir.Path());
  EXPECT_FALSE(std::filesystem::exists(endedFolder));
  EXPECT_TRUE(std::filesystem::exists(living.path)) << "a live run holds it";
  for (const std::string& name : users) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  // Killed outright, the living run leaves its folder to the next sweep.
  ::kill(living.pid, SIGKILL);
  ASSERT_EQ(::waitpid(living.pid, &status, 0), living.pid);
  ::close(living.release);
  ASSERT_TRUE(std::filesystem::exists(living.path));
  plat::SweepAbandonedFolders(dir.Path());
  EXPECT_FALSE(std::filesystem::exists(livingFolder));
  for (const std::string& name : users) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
}

// Links inside a marked folder, to a folder of the user's, to a file of the
// user's, and one further down, go with the folder; what they lead to stays
// whole, whether the run removes its own folder or a sweep takes the folder
// of a run that was killed.
TEST(ScratchFiles, LinksInAMarkedFolderGoWithItAndAreNeverFollowed) {
  ScratchFolder dir;
  const std::vector<std::string> users = {"mine/notes.txt", "mine/sub/deep.txt", "own.txt"};
  for (const std::string& name : users) {
    std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
    WriteBytes(dir / name, "the user's");
  }
  // Puts the links in the marked folder `folder` (ending in '/').
  const auto plant = [&](const std::string& folder) {
    std::filesystem::create_directory(folder + "inner");
    bool made = true;
    for (const auto& [target, link] : std::vector<std::pair<std::string, std::string>>{
             {dir / "mine", "to-folder"}, {dir / "own.txt", "to-file"}, {dir / "mine", "inner/to-folder"},
             {"../../mine/sub", "inner/relative"}})
      made = ::symlink(target.c_str(), (folder + link).c_str()) == 0 && made;
    return made;
  };
  struct Case {
    const char* what;
    std::function<std::string()> removeOne;  // gives the folder it removed
  };
  const Case cases[] = {
      {"the run's own removal",
       [&] {
         plat::MarkedFolder folder(dir.Path(), "run-");
         const std::string path = folder.Path();
         EXPECT_TRUE(folder.Ready() && plant(path));
         folder.Remove();
         return path;
       }},
      {"the sweep after a killed run",
       [&] {
         const plat::testing::RunInChild killed = plat::testing::StartRunInChild(
             [&] {
               auto* folder = new plat::MarkedFolder(dir.Path(), "run-");  // never removed
               return folder->Ready() && plant(folder->Path()) ? folder->Path() : std::string();
             },
             true);
         ::waitpid(killed.pid, nullptr, 0);
         ::close(killed.release);
         EXPECT_FALSE(killed.path.empty());
         plat::SweepAbandonedFolders(dir.Path());
         return killed.path;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string removed = c.removeOne();
    EXPECT_FALSE(removed.empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(removed))) << removed;
    for (const std::string& name : users) EXPECT_EQ("the user's", plat::testing::ReadBytes(dir / name)) << name;
  }
}
