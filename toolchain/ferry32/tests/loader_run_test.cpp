// Ferry32 run as a program on copies of itself, Spindle32 and the simulator
// stand-in in a fresh folder, so every test has an execution mode of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "framing.h"
#include "scratch_folder.h"
#include "toolshared/taskfile.h"
#include "tooltesting/tool_run.h"

namespace {

namespace fs = std::filesystem;
using toolshared::test::Bytes;
using toolshared::test::Concat;
using toolshared::test::Framed;
using Lines = std::vector<std::string>;

// The framed record that the option loader needs as its first record; any other first type gives
// D1005.
Bytes OptionHeader() { return Framed(0x48, {7, 'T', 'R', 'E', 'L', 'L', 'I', 'S'}); }

// The body holds socket, ID and version, six zero bytes, then the option count low byte first,
// then the options. Three options, for example, give count bytes 3, 0.
Bytes SocketBlock(std::uint8_t socket, std::uint8_t id, std::uint8_t version, const Bytes& options) {
  Bytes body = {socket, id, version, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(options.size()),
                static_cast<std::uint8_t>(options.size() >> 8)};
  body.insert(body.end(), options.begin(), options.end());
  return Framed(0x60, body);
}

// The size field is separate from the image, so a test can claim more bytes than the file holds.
Bytes TaskFile(const Bytes& image, std::uint32_t sizeField) {
  const auto header = toolshared::EncodeTaskHeader("V8.1", sizeField, "VK58G21");
  Bytes bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), image.begin(), image.end());
  return bytes;
}

class LoaderRunTest : public testing::Test {
 protected:
  // The copies sit together so the loader finds Spindle32 beside itself. The dump path is where
  // the tests read back what was downloaded. The identification is unset so the default applies
  // unless a test sets one.
  void SetUp() override {
    fs::create_directory(bin_);
    fs::copy_file(FERRY32_PATH, bin_ + "Ferry32");
    fs::copy_file(SPINDLE32_PATH, bin_ + "libSpindle32.so");
    fs::copy_file(SIMULATOR_PATH, bin_ + "libSimulator.so");
    setenv("BRIS_SIMULATOR_DUMP", Path("dump").c_str(), 1);
    unsetenv("BRIS_SIMULATOR_ID");
  }
  // The child runs inherit this process's environment, so both variables are cleared before the
  // next test.
  void TearDown() override {
    unsetenv("BRIS_SIMULATOR_DUMP");
    unsetenv("BRIS_SIMULATOR_ID");
  }

  std::string Path(const std::string& name) const { return folder_ / name; }
  std::string Put(const std::string& name, const Bytes& bytes) const {
    plat::testing::WriteBytes(Path(name), std::string(bytes.begin(), bytes.end()));
    return Path(name);
  }
  std::string Read(const std::string& name) const { return plat::testing::ReadBytes(Path(name)); }

  // The reports of a run with a window, each as "<sender> <kind> <text or value>".
  Lines Load(const std::string& commandText, std::optional<int>* exitStatus = nullptr) const {
    // The run has a window, so its reports come back as described lines rather than on standard
    // error.
    const tooltesting::ToolRun run = tooltesting::RunToolWithWindow(bin_ + "Ferry32", commandText);
    if (exitStatus) *exitStatus = run.exitStatus;
    return run.Described();
  }

  plat::testing::ScratchFolder folder_;
  // This is declared after folder_, so folder_ is already built when it is initialized. The
  // trailing slash lets names be appended directly.
  std::string bin_ = folder_ / "bin/";
};

// A whole run: started, the text lines, finished.
Lines Reports(const Lines& middle, int finished) {
  // Every run with a file name starts with status 0 before any text line.
  Lines all = {"8 started 0"};
  for (const std::string& line : middle) all.push_back("8 text " + line);
  all.push_back("8 finished " + std::to_string(finished));
  return all;
}

// 8192 bytes make 4096 words. The first line is the one LoadByType reports before downloading; the
// percentages come from ProgressLine.
TEST_F(LoaderRunTest, TaskImageGoesToTheSimulatorWithProgress) {
  const Bytes image = toolshared::test::Pattern(8192, 3);
  const std::string task = Put("p.TSK", TaskFile(image, 8192));
  std::optional<int> exit;
  const Lines lines = Load("\"" + task + "\"", &exit);
  EXPECT_EQ(exit, 0);
  EXPECT_EQ(lines, Reports({"Download " + task + " ...", "Download " + task + " 25% ...\r",
                            "Download " + task + " 50% ...\r", "Download " + task + " 75% ...\r",
                            "Download " + task + " 100% ...\r"},
                           0));
  EXPECT_EQ(Read("dump"), std::string(image.begin(), image.end()));
}

// The faults cover a size field beyond the file's bytes, an image with no whole word, more words
// than the download accepts, a wrong mark, and a header cut short before its start address.
TEST_F(LoaderRunTest, TaskFileFaults) {
  struct Case {
    const char* name;
    Bytes file;
    const char* error;
  };
  const Case cases[] = {
      {"sizeBeyondTheFile", TaskFile(Bytes(100, 1), 102), "Error(D1021) : Unable to get binary data"},
      {"noWholeWord", TaskFile(Bytes(1, 1), 1), "Error(D1022) : Download failure"},
      {"beyondProgramMemory", TaskFile(Bytes(0x20002, 1), 0x20002), "Error(D1022) : Download failure"},
      {"noMark", Bytes{'T', 'X', 0, 0}, "Error(D1015) : Unable to get file mark"},
      {"shortHeader", Bytes{'T', 'K', 'V', '8', '.', '1', 0, 0, 32, 0}, "Error(D1017) : Unable to get start address"},
  };
  for (const Case& c : cases) {
    const std::string task = Put(std::string(c.name) + ".tsk", c.file);
    std::optional<int> exit;
    const Lines lines = Load("\"" + task + "\"", &exit);
    EXPECT_EQ(exit, 1) << c.name;
    ASSERT_GE(lines.size(), 3u) << c.name;
    // The error line is the one just before the finished status.
    EXPECT_EQ(lines[lines.size() - 2], std::string("8 text ") + c.error) << c.name;
  }
  // None of the faulty files left a dump behind.
  EXPECT_FALSE(fs::exists(Path("dump")));
  // The open error follows the line LoadByType reported before trying to open the file.
  const std::string missing = Path("missing.TSK");
  EXPECT_EQ(Load("\"" + missing + "\""),
            Reports({"Download " + missing + " ...", "Error(D1002) : '" + missing + "' open error"}, 1));
}

// The 0x88 record is skipped, since only socket records are loaded. Socket 1's version differs
// from the one read back, yet the block still loads because only the ID must match. The dump shows
// it as "socket 0" because the loader passes the socket number less one.
TEST_F(LoaderRunTest, OptionFileChecksEverySocketAgainstTheEmulator) {
  const Bytes core = toolshared::test::Pattern(16, 9);
  const std::string opt = Put("p.OPT", Concat({OptionHeader(), Framed(0x88, {0, 1, 7, 'V', 'K', '5', '8', 'G', '2', '1'}),
                                               SocketBlock(0, 0x80, 1, core), SocketBlock(1, 0x41, 2, {1, 2, 3})}));
  std::optional<int> exit;
  EXPECT_EQ(Load("\"" + opt + "\"", &exit),
            Reports({"Download option...", opt, "Socket 0: ID=80,VER=01", "Socket 1: ID=41,VER=02(Read=01)"}, 0));
  EXPECT_EQ(exit, 0);
  EXPECT_EQ(Read("dump.options"),
            "core 09 10 17 1E 25 2C 33 3A 41 48 4F 56 5D 64 6B 72\nsocket 0 01 02 03\n");
}

// The loop stops at the first block that fails, so in "wrongBoard" and "noSuchSocket" the later
// block is never reported. A bad socket number prints no read values. An I/O block with no options
// still counts as the I/O option.
TEST_F(LoaderRunTest, OptionFileFaults) {
  struct Case {
    const char* name;
    Bytes blocks;
    Lines lines;  // after the file name
  };
  const Case cases[] = {
      {"onlyCore", SocketBlock(0, 0x80, 1, {1, 2}),
       {"Socket 0: ID=80,VER=01", "Error(D1013) : IO EV option not found"}},
      {"noCore", SocketBlock(2, 0x41, 1, {1}), {"Socket 2: ID=41,VER=01", "Error(D1012) : Core option not found"}},
      // The later block is not looked at.
      {"wrongBoard", Concat({SocketBlock(1, 0x41, 1, {1}), SocketBlock(2, 0x41, 1, {1})}),
       {"Socket 1: ID=41(Read=40),VER=01", "Error(D1008) : ICE is not compatible"}},
      {"wrongCore", SocketBlock(0, 0x81, 3, {1}),
       {"Socket 0: ID=81(Read=80),VER=03(Read=01)", "Error(D1008) : ICE is not compatible"}},
      {"noSuchSocket", Concat({SocketBlock(5, 0x41, 1, {1}), SocketBlock(0, 0x80, 1, {1})}),
       {"Socket 5: ID=41,VER=01", "Error(D1007) : Invalid socket number"}},
      // More core options than the emulator reads back: only those are compared.
      {"longCore", Concat({SocketBlock(0, 0x80, 1, Bytes(40, 7)), SocketBlock(2, 0x41, 1, {})}),
       {"Socket 0: ID=80,VER=01", "Socket 2: ID=41,VER=01"}},
      {"countBeyondBody", Framed(0x60, {0, 0x80, 1, 0, 0, 0, 0, 0, 0, 9, 0, 1, 2}),
       {"Error(D1021) : Unable to get binary data"}},
  };
  // With this identification the rows expect socket 1 to read ID 40 and socket 2 to read 41.
  setenv("BRIS_SIMULATOR_ID", "80 01 A0 01 40 01 41 01 00 00 00 00", 1);
  for (const Case& c : cases) {
    const std::string opt = Put(std::string(c.name) + ".opt", Concat({OptionHeader(), c.blocks}));
    Lines middle = {"Download option...", opt};
    middle.insert(middle.end(), c.lines.begin(), c.lines.end());
    // The expected exit status follows from whether the last expected line starts with "Error".
    const bool loaded = c.lines.back().rfind("Error", 0) != 0;
    EXPECT_EQ(Load("\"" + opt + "\""), Reports(middle, loaded ? 0 : 1)) << c.name;
  }
  // A file whose first record is of another type is refused before any socket is read.
  const std::string notOption = Put("bad.OPT", Framed(0x4E, {1}));
  EXPECT_EQ(Load("\"" + notOption + "\""),
            Reports({"Download option...", notOption, "Error(D1005) : Invalid file type"}, 1));
}

// The download should dump exactly the 1024-byte block.
TEST_F(LoaderRunTest, BotFileStartUpBlock) {
  const Bytes mark = Framed(0x4E, {7, 'B', 'O', 'T', '.', 'E', 'X', 'E'});
  const Bytes block = toolshared::test::Pattern(1024, 5);
  const std::string bot = Put("p.BOT", Concat({mark, Framed(0x88, {0, 0, 1, 'K'}), Framed(0x64, block)}));
  const Lines start = {"Download stand-alone start-up code...", bot};
  Lines middle = start;
  EXPECT_EQ(Load("\"" + bot + "\""), Reports(middle, 0));
  EXPECT_EQ(Read("dump"), std::string(block.begin(), block.end()));

  // The same file name is reused, so this file replaces the first one.
  const std::string noBlock = Put("p.BOT", Concat({mark, Framed(0x88, {0, 0, 1, 'K'})}));
  middle.push_back("Error(D1001) : BINARY record not found");
  EXPECT_EQ(Load("\"" + noBlock + "\""), Reports(middle, 1));

  const std::string shortBlock = Put("p.BOT", Concat({mark, Framed(0x64, Bytes(1000, 1))}));
  // The two starting lines stay the same; only the error changes.
  middle.back() = "Error(D1006) : Download failure";
  EXPECT_EQ(Load("\"" + shortBlock + "\""), Reports(middle, 1));
}

// An unknown extension gets no "Download" line, only the error.
TEST_F(LoaderRunTest, UnknownTypeIsRefusedAfterTheConnect) {
  const std::string cod = Put("x.cod", {1, 2, 3});
  std::optional<int> exit;
  EXPECT_EQ(Load("\"" + cod + "\"", &exit), Reports({"Error(D1010) : Unknown file type"}, 1));
  EXPECT_EQ(exit, 1);

  // With this identification the connect fails. D1011 then replaces D1010, showing that the
  // connect comes before the type check.
  setenv("BRIS_SIMULATOR_ID", "00 00 A0 01 41 01 00 00 00 00 00 00", 1);
  EXPECT_EQ(Load("\"" + cod + "\""), Reports({"Error(D1011) : VK-ICE is not connected"}, 1));
}

// An unquoted name gives no file, so only the finished status appears. The later runs show no
// not-connected line, so each stops at Open.
TEST_F(LoaderRunTest, NoSimulatorOrNoNameGivesOnlyStatusLines) {
  const std::string task = Put("p.TSK", TaskFile(Bytes(16, 1), 16));
  EXPECT_EQ(Load("p.TSK"), (Lines{"8 finished 1"}));
  fs::remove(bin_ + "libSimulator.so");
  std::optional<int> exit;
  EXPECT_EQ(Load("\"" + task + "\"", &exit), (Lines{"8 started 0", "8 finished 1"}));
  EXPECT_EQ(exit, 1);
  fs::remove(bin_ + "libSpindle32.so");
  EXPECT_EQ(Load("\"" + task + "\""), (Lines{"8 started 0", "8 finished 1"}));
}

// Without a window, reports go to standard error, and the progress line keeps its carriage return
// before the newline.
TEST_F(LoaderRunTest, WithoutAWindowToStandardError) {
  const Bytes image = toolshared::test::Pattern(2048, 1);
  const std::string task = Put("p.TSK", TaskFile(image, 2048));
  tooltesting::ToolRun run = tooltesting::RunToolCapturingStderr(bin_ + "Ferry32", "/3 \"" + task + "\"");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError, "FERRY(0x0001,0x0000)\nDownload " + task + " ...\nDownload " + task +
                                   " 100% ...\r\nFERRY(0x8000,0x0000)\n");
  // An unreadable window value leaves no file name, so only the finished status is written.
  run = tooltesting::RunToolCapturingStderr(bin_ + "Ferry32", "/HIDE=xyz \"" + task + "\"");
  EXPECT_EQ(run.standardError, "FERRY(0x8000,0x0001)\n");
  EXPECT_EQ(run.exitStatus, 1);
}

}  // namespace
