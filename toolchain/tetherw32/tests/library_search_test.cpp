// The library search through the real program: which module a public comes
// from, what is pulled and opened, and what is left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>

#include "library_link.h"
#include "objlib/library_format.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/toolreport.h"
#include "small_filesystem.h"

namespace tether::testing {
namespace {

using Modules = std::vector<std::pair<std::string, ObjectModuleWriter>>;

// A section line of the map: "<name> (<file>)".
std::string SectionOf(const std::string& module, const std::string& file) {
  return "code_" + module + " (" + file + ")";
}

TEST_F(LibraryLink, PublicInTwoLibrariesComesFromTheFirst) {
  const std::string first = MakeLibrary("first.lib", {{"f1", CodeModule("f1", {"_f"})}});
  const std::string second = MakeLibrary("second.lib", {{"f2", CodeModule("f2", {"_f"})}});
  LibraryLinkRun r = LinkWith({{"main", CodeModule("main", {"_main"}, {"_f"})}}, {first, second});
  EXPECT_EQ(r.run.exitStatus, 0) << ::testing::PrintToString(r.texts);
  EXPECT_TRUE(Has(r.map, SectionOf("f1", first)));
  EXPECT_FALSE(Has(r.map, "code_f2"));
  EXPECT_TRUE(TemporaryFolderEmpty());
}

TEST_F(LibraryLink, ModuleWantedForSeveralExternalsIsCopiedOnce) {
  const std::string lib = MakeLibrary("two.lib", {{"pair", CodeModule("pair", {"_a", "_b"})}});
  LibraryLinkRun r = LinkWith({{"main", CodeModule("main", {"_main"}, {"_a", "_b"})}}, {lib});
  EXPECT_EQ(r.run.exitStatus, 0);
  EXPECT_EQ(Count(r.map, SectionOf("pair", lib)), 1u);
  // Only the command line's objects count as input objects; the library follows.
  EXPECT_EQ(Count(r.map, "Input Object File: "), 1u);
  EXPECT_TRUE(Has(r.map, "Input Object File: " + Path("main.obj") + "\n\nInput Library File: " + lib + "\n"));
  EXPECT_TRUE(TemporaryFolderEmpty());
}

TEST_F(LibraryLink, EarlierLibrarySatisfiesAPulledModuleAndUnneededLibraryIsNeverOpened) {
  const std::string low = MakeLibrary("low.lib", {{"low", CodeModule("low", {"_low"})}});
  const std::string high = MakeLibrary("high.lib", {{"high", CodeModule("high", {"_high"}, {"_low"})}});
  // Not a library at all: opening it would end the link with L1044.
  const std::string junk = WriteText("junk.lib", "no library here");
  LibraryLinkRun r = LinkWith({{"main", CodeModule("main", {"_main"}, {"_high"})}}, {low, high, junk});
  EXPECT_EQ(r.run.exitStatus, 0) << ::testing::PrintToString(r.texts);
  EXPECT_TRUE(Has(r.map, SectionOf("low", low)));
  EXPECT_TRUE(Has(r.map, SectionOf("high", high)));
  EXPECT_TRUE(Has(r.map, "Input Library File: " + junk + "\n"));

  // The same link that needs a public found nowhere reaches the junk and stops there.
  r = LinkWith({{"main", CodeModule("main", {"_main"}, {"_high", "_none"})}}, {low, high, junk});
  EXPECT_EQ(r.run.exitStatus, 1);
  EXPECT_TRUE(std::count(r.texts.begin(), r.texts.end(), "Error(L1044) : Illegal LIBHED record in the file " + junk + "\n"));
  EXPECT_TRUE(TemporaryFolderEmpty());
}

TEST_F(LibraryLink, ExternalFoundNowhereIsUnresolvedAfterTheLastLibrary) {
  const std::string lib = MakeLibrary("some.lib", {{"some", CodeModule("some", {"_some"})}});
  LibraryLinkRun r = LinkWith({{"main", CodeModule("main", {"_main"}, {"_some", "_missing"})}}, {lib});
  EXPECT_EQ(r.run.exitStatus, 1);
  const std::string line = "Error(L2001) : Unresolved external symbol '_missing' in file '" + Path("main.obj") + "'\n";
  EXPECT_EQ(std::count(r.texts.begin(), r.texts.end(), line), 1);
  EXPECT_TRUE(Has(r.map, line));
  EXPECT_FALSE(fs::exists(Path("out.tsk")));
  EXPECT_TRUE(TemporaryFolderEmpty());
}

TEST_F(LibraryLink, FatalErrorInAPulledModuleNamesTheLibraryAndLeavesNoTemporaries) {
  // The pulled module defines a public that the main object defines too.
  const std::string lib = MakeLibrary("dup.lib", {{"dup", CodeModule("dup", {"_wanted", "_main"})}});
  LibraryLinkRun r = LinkWith({{"main", CodeModule("main", {"_main"}, {"_wanted"})}}, {lib});
  EXPECT_EQ(r.run.exitStatus, 1);
  const Lines expected = {"Error(L1031) : Public symbols are duplicated\n",
                          "               Public symbol '_main' in the file " + Path("main.obj") + "\n",
                          "               Public symbol '_main' in the file " + lib + "\n"};
  auto at = std::search(r.texts.begin(), r.texts.end(), expected.begin(), expected.end());
  EXPECT_NE(at, r.texts.end()) << ::testing::PrintToString(r.texts);
  // The map ends with the message's last line and the totals.
  EXPECT_TRUE(r.map.ends_with(expected.back() + "\nTotal 1 error(s), Total 0 Warning(s)\n")) << r.map;
  EXPECT_TRUE(TemporaryFolderEmpty());
}

// A dictionary that names a public its module does not define, and a module
// whose name reads as a path.
TEST_F(LibraryLink, StaleDictionaryNameEndsTheSearchAndModuleNamesStayInTheTemporaryFolder) {
  const std::string lib = MakeLibrary("stale.lib", {{"real", CodeModule("real", {"_real"})}});
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(lib, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  objlib::LibraryDirectory dir;
  ASSERT_EQ(objlib::ParseDirectory(bytes, dir).error, objlib::DirectoryError::kNone);
  dir.modules[0].name = "../../escape.obj";
  dir.modules[0].publics.push_back("_ghost");
  bytes.resize(dir.namesOffset);
  const auto names = objlib::EncodeNames(dir).value();
  bytes.insert(bytes.end(), names.begin(), names.end());
  dir.dictionaryOffset = static_cast<std::uint32_t>(bytes.size());
  const auto dictionary = objlib::EncodeDictionary(dir).value();
  bytes.insert(bytes.end(), dictionary.begin(), dictionary.end());
  const auto header = objlib::EncodeHeader(dir).value();
  std::copy(header.begin(), header.end(), bytes.begin());
  std::ofstream(lib, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  LibraryLinkRun r = LinkWith({{"main", CodeModule("main", {"_main"}, {"_real", "_ghost"})}}, {lib});
  EXPECT_EQ(r.run.exitStatus, 1);
  EXPECT_TRUE(std::count(r.texts.begin(), r.texts.end(),
                         "Error(L2001) : Unresolved external symbol '_ghost' in file '" + Path("main.obj") + "'\n"));
  EXPECT_TRUE(Has(r.map, SectionOf("real", lib)));
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape.obj"));
  EXPECT_TRUE(TemporaryFolderEmpty());
}

// The batch file as the IDE writes it: the core library "~Temp.a" of the Lib
// folder first, then the folder's ".lib" files.
TEST_F(LibraryLink, IdeBatchFileTakesTheCoreLibraryFirst) {
  const std::string core = MakeLibrary("lib/~Temp.a", {{"rt", CodeModule("rt", {"_rt"})}});
  const std::string extra = MakeLibrary("lib/extra.lib", {{"rt2", CodeModule("rt2", {"_rt"})}, {"x", CodeModule("x", {"_x"})}});
  ObjectModuleWriter main = CodeModule("main", {"_main"}, {"_rt", "_x"});
  WriteText("ide.bat", "\"" + Save("main.obj", main) + "\",\r\n" + Quoted("main.TSK") + ",\r\n,\r\n,\r\n\"" + core +
                           "\"+\r\n\"" + extra + "\"+\r\n;\r\n");
  tooltesting::ToolRun run = Link("/NOLOGO /MAP /ADDR:Master_OS=0000,@_event_os=03e0 @" + Quoted("ide.bat"));
  EXPECT_EQ(run.exitStatus, 0) << ::testing::PrintToString(Texts(run));
  std::ifstream in(Path("main.MAP"), std::ios::binary);
  const std::string map((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(Has(map, "Input Library File: " + core + "\r\nInput Library File: " + extra + "\r\n"));
  EXPECT_TRUE(Has(map, SectionOf("rt", core)));
  EXPECT_TRUE(Has(map, SectionOf("x", extra)));
  EXPECT_FALSE(Has(map, "code_rt2"));
  EXPECT_TRUE(TemporaryFolderEmpty());
}

// Stopped while it waits on the notice that follows the pull, with the pulled
// module's temporary object on disk: a stop it can catch deletes the object
// at once, a kill leaves it for the next link, which sweeps it.
TEST_F(LibraryLink, TemporaryObjectsGoWhenTheLinkerIsStopped) {
  const std::string lib = MakeLibrary("some.lib", {{"some", CodeModule("some", {"_some"})}});
  ObjectModuleWriter main = CodeModule("main", {"_main"}, {"_some"});
  Save("main.obj", main);
  for (const int stop : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(stop);
    // The linker waits on each report until its window has taken it.
    std::optional<plat::ChildProcess> child;
    bool stopped = false;
    auto window = plat::msg::Window::Create("", "link test", [&](const plat::msg::Message& m) {
      if (!stopped && child && plat::report::Decode(m).type == plat::report::kLinkerNotice && !TemporaryFolderEmpty()) {
        stopped = true;
        kill(child->Pid(), stop);
      }
      return 1u;
    });
    ASSERT_TRUE(window);
    child = plat::ChildProcess::Start(TETHERW32_PATH, plat::report::FormatHideSwitch(window->GetHandle()) +
                                                          Quoted("main.obj") + "," + Quoted("out.tsk") + ",,," +
                                                          Quoted("some.lib"));
    ASSERT_TRUE(child);
    std::optional<int> status;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !status && std::chrono::steady_clock::now() < until;) {
      plat::msg::Pump(std::chrono::milliseconds(10));
      status = child->Wait(std::chrono::milliseconds(0));
    }
    if (!status) child->Kill();
    EXPECT_TRUE(stopped) << "no notice came while the pulled module lay on disk";
    EXPECT_EQ(status, 128 + stop);
    if (stop == SIGKILL) {
      EXPECT_FALSE(TemporaryFolderEmpty());
      LibraryLinkRun next = LinkWith({{"main", CodeModule("main", {"_main"}, {"_some"})}}, {lib});
      EXPECT_EQ(next.run.exitStatus, 0) << ::testing::PrintToString(next.texts);
    }
    EXPECT_TRUE(TemporaryFolderEmpty());
  }
}

// What the user keeps in TMP is theirs, whatever its name: a link that
// sweeps the temporary objects of killed links takes none of it.
TEST_F(LibraryLink, TheUsersOwnFilesInTmpOutliveALink) {
  const std::string lib = MakeLibrary("some.lib", {{"some", CodeModule("some", {"_some"})}});
  const std::string names[] = {"notes~4000000-0123456789abcdef.tmp", "some~1-0123456789abcdef.tmp",
                               "run-results/results.txt", "scratch-abcdef/some~0123456789abcdef.tmp"};
  for (const std::string& name : names) {
    fs::create_directories((dir_ / "tmp" / name).parent_path());
    WriteText("tmp/" + name, "the user's");
  }
  LibraryLinkRun r = LinkWith({{"main", CodeModule("main", {"_main"}, {"_some"})}}, {lib});
  EXPECT_EQ(r.run.exitStatus, 0) << ::testing::PrintToString(r.texts);
  for (const std::string& name : names) EXPECT_TRUE(fs::exists(dir_ / "tmp" / name)) << name;
}

// A pulled module's temporary object takes a name nobody can foresee: every
// counted name of the module's prefix, taken first in TMP by another program,
// leaves the link untouched, and the names stay theirs.
TEST_F(LibraryLink, NamesTakenAheadInTmpNeverStopALink) {
  const std::string lib = MakeLibrary("some.lib", {{"some", CodeModule("some", {"_some"})}});
  for (unsigned n = 1; n <= 0xFFFF; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "some%04X.tmp", n);
    const int fd = ::open((dir_ / "tmp" / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  LibraryLinkRun r = LinkWith({{"main", CodeModule("main", {"_main"}, {"_some"})}}, {lib});
  EXPECT_EQ(r.run.exitStatus, 0) << ::testing::PrintToString(r.texts);
  EXPECT_TRUE(Has(r.map, SectionOf("some", lib)));
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_ / "tmp")) ++left;
  EXPECT_EQ(left, 0xFFFFu);
}

// A module that cannot be copied out of its library names the object file
// that pass 2 lacks, and why: a temporary folder where no file can be made
// (the module's own name), a disk that fills while it is copied (the copy's).
TEST_F(LibraryLink, AModuleThatCannotBeCopiedOutNamesItsFileAndWhy) {
  const std::string lib = MakeLibrary("some.lib", {{"some", CodeModule("some", {"_some"})}});
  const auto escaped = [](const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
  };
  struct Case {
    const char* what;
    bool readOnly;
    std::string line;  // a pattern; "{tmp}" stands for the temporary folder
  } cases[] = {
      {"no file can be made", true,
       "Error\\(L1016\\) : Unable to find the Object file 'some\\.obj' during pass2: {tmp}scratch-\\.\\.\\. cannot be "
       "created: Read-only file system\n"},
      {"the disk fills", false,
       "Error\\(L1016\\) : Unable to find the Object file '{tmp}scratch-[A-Za-z0-9]{6}/some~[0-9a-f]{16}\\.tmp' during pass2: "
       "the disk is full\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("TMP", Path("tmp").c_str(), 1);  // the scratch folder that the file system is mounted on goes there
    plat::testing::SmallFileSystem disk(64 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
    ASSERT_EQ(0, ::chmod(disk.Path().c_str(), 0700));
    if (c.readOnly) ASSERT_TRUE(disk.RemountReadOnly());
    else disk.FillLeaving(0);
    setenv("TMP", disk.Path().c_str(), 1);
    LibraryLinkRun r = LinkWith({{"main", CodeModule("main", {"_main"}, {"_some"})}}, {lib});
    EXPECT_EQ(r.run.exitStatus, 1);
    const std::regex line(std::regex_replace(c.line, std::regex(R"(\{tmp\})"), escaped(disk.Path())));
    EXPECT_EQ(1, std::count_if(r.texts.begin(), r.texts.end(), [&](const std::string& t) { return std::regex_match(t, line); }))
        << ::testing::PrintToString(r.texts);
  }
}

}  // namespace
}  // namespace tether::testing
