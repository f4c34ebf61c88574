// Kindle32 run as a program on small option and .BIN files of our own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "framing.h"
#include "scratch_folder.h"
#include "tooltesting/tool_run.h"

namespace {

namespace fs = std::filesystem;
using toolshared::test::Bytes;
using toolshared::test::Concat;
using toolshared::test::Framed;
using Lines = std::vector<std::string>;

// A record of type 0x48 with a 7-character name; on its own it patches nothing into the block.
const Bytes kHeader = Framed(0x48, {7, 'T', 'R', 'E', 'L', 'L', 'I', 'S'});
// A comment record (0x88) whose class byte, at body offset 1, is 1: the class the generator copies
// whole.
const Bytes kChipName = Framed(0x88, {0, 1, 7, 'V', 'K', '5', '8', 'G', '2', '1'});

// A socket record (0x60): socket number, fixed fields, a one-byte data count at offset 9, then the
// data.
Bytes Socket(std::uint8_t socket, const Bytes& data) {
  Bytes body = {socket, 0x80, 1, 1, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(data.size()), 0};
  body.insert(body.end(), data.begin(), data.end());
  return Framed(0x60, body);
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Each test gets its own scratch folder. Generate runs the built Kindle32 with a window and
// returns its reports as lines.
class KindleRunTest : public testing::Test {
 protected:
  std::string Put(const std::string& name, const Bytes& bytes) const {
    plat::testing::WriteBytes(folder_ / name, Text(bytes));
    return folder_ / name;
  }
  std::string Read(const std::string& name) const { return plat::testing::ReadBytes(folder_ / name); }
  Lines Generate(const std::string& opt, const std::string& bin, const std::string& bot) const {
    return tooltesting::RunToolWithWindow(KINDLE32_PATH, "\"" + opt + "\" \"" + bin + "\" \"" + bot + "\"")
        .Described();
  }
  // The expected reports: started, the generating line, the failure text if there is one, and
  // finished with status 0 or 1.
  Lines Reports(const std::string& bot, const std::string& error) const {
    Lines lines = {"128 started 0", "128 text Generating '" + bot + "'..."};
    if (!error.empty()) lines.push_back("128 text " + error);
    lines.push_back(error.empty() ? "128 finished 0" : "128 finished 1");
    return lines;
  }

  plat::testing::ScratchFolder folder_;
};

TEST_F(KindleRunTest, StartUpBlockFromTheLastKilobyteWithTheSocketsPatchedIn) {
  Bytes core(16, 0);
  core[13] = 0x05;
  const std::string opt = Put("p.OPT", Concat({kHeader, Socket(0, core), Socket(1, {0xA1, 0xA2})}));
  const Bytes bin = toolshared::test::Pattern(3000, 1);
  const std::string binPath = Put("p.BIN", bin);
  // The .BIN is made read-only, so the run has to succeed while only reading it.
  fs::permissions(binPath, fs::perms::owner_read);  // only read
  const std::string bot = folder_ / "p.BOT";
  EXPECT_EQ(Generate(opt, binPath, bot), Reports(bot, ""));

  // The expected block is the .BIN's last 1024 bytes, with the 16 core bytes at 512 (525 marked as
  // 0x85) and socket 1's two bytes at 0 and 1.
  Bytes block(bin.end() - 1024, bin.end());
  std::copy(core.begin(), core.end(), block.begin() + 512);
  block[525] = 0x85;
  block[0] = 0xA1;
  block[1] = 0xA2;
  const std::string file = Read("p.BOT");
  EXPECT_EQ(file.size(), 1066u);  // no chip name comment: three records
  // Each record adds four bytes to its body: 12 + 26 + 1028 = 1066. The first two records
  // therefore take 38 bytes.
  EXPECT_EQ(file, Text(Concat({Framed(0x4E, {7, 'B', 'O', 'T', '.', 'E', 'X', 'E'}),
                               Framed(0x88, Concat({{0, 0, 19}, Bytes{'K', 'I', 'N', 'D', 'L', 'E', ' ', 'V', 'e', 'r',
                                                                       's', 'i', 'o', 'n', ' ', '1', '.', '3', '0'}})),
                               Framed(0x64, block)})));
}

TEST_F(KindleRunTest, TheChipNameCommentIsCopiedAsItStands) {
  // A class-2 comment ahead of the chip name shows that only the class-1 comment is copied.
  const Bytes otherComment = Framed(0x88, {0, 2, 1, 0});
  const std::string opt = Put("p.OPT", Concat({kHeader, otherComment, kChipName, Socket(2, {7})}));
  const std::string bin = Put("p.BIN", Bytes(1024, 0x33));
  // Here the names come through an argument file with a CRLF ending instead of the command line.
  const std::string argumentFile = Put("args", {});
  plat::testing::WriteBytes(argumentFile, "\"" + opt + "\" \"" + bin + "\" \"" + folder_ / "p.BOT" + "\"\r\n");
  EXPECT_EQ(tooltesting::RunToolWithWindow(KINDLE32_PATH, "@\"" + argumentFile + "\"").Described(),
            Reports(folder_ / "p.BOT", ""));
  Bytes block(1024, 0x33);
  // Socket 2's single byte lands at offset 128.
  block[128] = 7;
  const std::string file = Read("p.BOT");
  ASSERT_EQ(file.size(), 1066u + kChipName.size());
  EXPECT_EQ(file.substr(38, kChipName.size()), Text(kChipName));
  EXPECT_EQ(file.substr(38 + kChipName.size()), Text(Framed(0x64, block)));
}

// A failed run leaves an earlier BOT file as it was, and makes none where there was none.
TEST_F(KindleRunTest, FailuresLeaveTheEarlierBotFileAsItWas) {
  Bytes badSum = kChipName;
  // Flipping a bit of the last byte makes the chip name record fail its checksum, which reports
  // T0006.
  badSum.back() ^= 1;
  struct Case {
    const char* name;
    Bytes option;
    std::size_t binSize;
    const char* error;
  };
  // shortBin is 1000 bytes, less than the kilobyte to read. cutRecord declares 20 bytes but only
  // one follows. countPastBody declares 9 data bytes but carries one.
  const Case cases[] = {
      {"socket5", Concat({kHeader, Socket(5, {1})}), 1024, "Error(T0005) : Unable to find Expected Socket !"},
      {"shortBin", kHeader, 1000, "Error(T0004) : Unable to read a byte !"},
      {"cutRecord", Concat({kHeader, Bytes{0x60, 20, 0, 1}}), 1024, "Error(T0004) : Unable to read a byte !"},
      {"badChecksum", Concat({kHeader, badSum}), 1024, "Error(T0006) : .OPT file format incorrect !"},
      {"countPastBody", Concat({kHeader, Framed(0x60, {1, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 1})}), 1024,
       "Error(T0006) : .OPT file format incorrect !"},
  };
  for (const Case& c : cases) {
    const std::string opt = Put(std::string(c.name) + ".OPT", c.option);
    const std::string bin = Put("p.BIN", Bytes(c.binSize, 1));
    // Three bytes left by an earlier run; every failure must keep them unchanged.
    const std::string bot = Put("p.BOT", {1, 2, 3});  // an earlier run's
    EXPECT_EQ(Generate(opt, bin, bot), Reports(bot, c.error)) << c.name;
    EXPECT_EQ(Read("p.BOT"), std::string("\1\2\3")) << c.name;
  }
  const std::string bot = folder_ / "p.BOT";
  fs::remove(bot);
  // With p.BOT removed, the open failures below must not create one.
  EXPECT_EQ(Generate(folder_ / "none.OPT", folder_ / "p.BIN", bot), Reports(bot, "Error(T0001) : Open .OPT file error !"));
  EXPECT_EQ(Generate(folder_ / "socket5.OPT", folder_ / "none.BIN", bot),
            Reports(bot, "Error(T0002) : Open .BIN file error !"));
  // A folder that does not exist makes the BOT impossible to create.
  const std::string nowhere = folder_ / "no/p.BOT";
  EXPECT_EQ(Generate(folder_ / "socket5.OPT", folder_ / "p.BIN", nowhere),
            Reports(nowhere, "Error(T0003) : Create/Open .BOT file error !"));
  // The six entries are the five .OPT files and p.BIN: no BOT and no leftover temporary file.
  EXPECT_EQ(plat::testing::EntryCount(folder_.Path()), 6u);  // the inputs only
}

// The .BIN named as the BOT file too is read whole before it is replaced, and
// kept when the run fails.
TEST_F(KindleRunTest, AnInputNamedAsTheBotFileIsNeverCutShort) {
  const std::string bin = Put("p.BIN", Bytes(1024, 0x44));
  const std::string bad = Put("bad.OPT", Concat({kHeader, Socket(5, {1})}));
  // The .BIN doubles as the BOT. A failed run keeps its 1024 bytes, while a good run reads it
  // first, then replaces it with the 1066-byte BOT.
  EXPECT_EQ(Generate(bad, bin, bin), Reports(bin, "Error(T0005) : Unable to find Expected Socket !"));
  EXPECT_EQ(Read("p.BIN"), std::string(1024, 0x44));
  const std::string opt = Put("p.OPT", kHeader);
  EXPECT_EQ(Generate(opt, bin, bin), Reports(bin, ""));
  EXPECT_EQ(Read("p.BIN").size(), 1066u);
}

// A BOT file the user had closed to others stays closed when a run replaces
// it; a new one takes the umask's mode.
TEST_F(KindleRunTest, AReplacedBotFileKeepsItsMode) {
  // Fixing the umask at 022 makes the fresh BOT's expected mode 0644; the old mask is restored at
  // the end.
  const mode_t oldMask = ::umask(022);
  const std::string opt = Put("p.OPT", kHeader);
  const std::string bin = Put("p.BIN", Bytes(1024, 0x55));
  const std::string bot = Put("p.BOT", {1, 2, 3});
  // The 0600 mode of the old BOT must survive its replacement.
  ASSERT_EQ(::chmod(bot.c_str(), 0600), 0);
  EXPECT_EQ(Generate(opt, bin, bot), Reports(bot, ""));
  EXPECT_EQ(Read("p.BOT").size(), 1066u);
  struct stat st {};
  ASSERT_EQ(::stat(bot.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  const std::string fresh = folder_ / "fresh.BOT";
  EXPECT_EQ(Generate(opt, bin, fresh), Reports(fresh, ""));
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ::umask(oldMask);
}

TEST_F(KindleRunTest, WithoutAWindowAndWithABadOne) {
  const std::string opt = Put("p.OPT", kHeader);
  const std::string bin = Put("p.BIN", Bytes(1024, 0));
  const std::string bot = folder_ / "p.BOT";
  const std::string names = "\"" + opt + "\" \"" + bin + "\" \"" + bot + "\"";
  // Without /HIDE the reports go to standard error as plain lines. With a bad /HIDE the line is
  // rejected and nothing at all is written.
  auto run = tooltesting::RunToolCapturingStderr(KINDLE32_PATH, names);
  EXPECT_EQ(run.standardError, "MINTOR(0x0001,0x0000)\nGenerating '" + bot + "'...\nMINTOR(0x8000,0x0000)\n");
  EXPECT_EQ(run.exitStatus, 0);
  run = tooltesting::RunToolCapturingStderr(KINDLE32_PATH, "/HIDE=zz " + names);
  EXPECT_EQ(run.standardError, "");
}

}  // namespace
