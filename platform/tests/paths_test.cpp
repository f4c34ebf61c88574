#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gnu/libc-version.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "platform/paths.h"
#include "platform/scratch_files.h"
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

// A scratch file's name holds the process id, for the sweep of a killed run's
// files, and then what nobody can foresee: names planted ahead, links among
// them, neither stop a run nor lead its writes elsewhere.
TEST(ScratchFiles, NamesPlantedAheadNeitherBlockNorLeadAway) {
  ScratchFolder dir;
  WriteBytes(dir / "victim", "private");
  const std::string own = "brs" + std::to_string(::getpid()) + "-";
  for (unsigned n = 0; n <= 0xFFFF; ++n) {
    char counted[16];
    std::snprintf(counted, sizeof counted, "%04X.tmp", n);
    const std::string name = dir / (own + counted);
    if (n < 16) {
      ASSERT_EQ(0, ::symlink((dir / "victim").c_str(), name.c_str()));
      continue;
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  const auto path = plat::CreateScratchFile(dir.Path(), "brs");
  ASSERT_TRUE(path);
  EXPECT_TRUE(std::regex_match(*path, std::regex(".*/" + own + "[0-9a-f]{16}\\.tmp"))) << *path;
  struct stat st {};
  ASSERT_EQ(0, ::lstat(path->c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(0600u, st.st_mode & 0777) << "this user's alone";
  EXPECT_EQ("private", plat::testing::ReadBytes(dir / "victim"));
  plat::RemoveScratchFile(*path);
}

// The sweep takes only the files of scratch runs that ended, and only of the
// prefixes it is given: a live run's files, another program's names and names
// of another shape stay.
TEST(ScratchFiles, TheSweepTakesOnlyTheFilesOfEndedRunsOfItsPrefixes) {
  ScratchFolder dir;
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string ended = std::to_string(child), live = std::to_string(::getpid());
  const std::string random = "-0123456789abcdef.tmp";
  const struct {
    std::string name;
    bool swept;
  } files[] = {
      {"~cck" + ended + random, true},
      {"timer2~" + ended + random, true},     // a prefix that ends in a digit stands apart from the id
      {"~cck" + live + random, false},        // a run that still goes on
      {"timer2~" + live + random, false},
      {"~ccq" + ended + random, false},       // no prefix of the sweep's
      {"~cck" + ended + "-0123.tmp", false},  // not a scratch file's shape
      {"~cck" + ended + random + ".bak", false},
      {"~cck-0123456789abcdef.tmp", false},
  };
  for (const auto& f : files) WriteBytes(dir / f.name, "");
  const auto ours = [](std::string_view prefix) { return prefix == "~cck" || prefix == "timer2~"; };
  plat::SweepOrphanedScratchFiles(dir.Path(), ours);
  for (const auto& f : files) EXPECT_EQ(std::filesystem::exists(dir / f.name), !f.swept) << f.name;
}
