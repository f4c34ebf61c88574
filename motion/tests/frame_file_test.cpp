/*
 * Exercises the frame file reader and writer in both formats, chosen by extension: ".frm" in any
 * case is binary, and any other extension is text. The text writer is held byte for byte to the
 * walk fixture. The binary form is a flat run of little-endian 32-bit integers: frame id, two
 * module ids, then five fields per row for each module. Reading text tolerates case and spacing
 * and clamps values to the kit's limits, fills rows the file lacks from the kit presets, and
 * refuses malformed or oversized files. Saving replaces the whole file, through a link if one is
 * named, keeps its permissions and leaves no scratch file. ApplyLoadedFrame commits only what a
 * file can hold.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "frames/frame_file.h"
#include "motion_fixture.h"
#include "platform/binio.h"

namespace motion {
namespace {

// The first entries bound module 0's positions: TextRowsAreReadLeniently shows 3000 clamped to
// 2200 and 12 to 800. Each preset is distinct, for example module 1 row 2 gets 1000 + 100 + 2 =
// 1102, so a test can tell which preset filled which row.
FrameLimits Limits() {
  FrameLimits l;
  l.limits.lowest = {800, 600};
  l.limits.highest = {2200, 2400};
  for (int m = 0; m < kModules; ++m)
    for (int r = 0; r < kRows; ++r) l.presets[m][r] = 1000 + 100 * m + r;
  return l;
}

// The frame of the walk example: id 5, channel 3 of module 0 on at 1500 in speed mode.
FrameModel Walk() {
  FrameModel m;
  m.frameId = 5;
  for (auto& module : m.rows)
    for (auto& r : module) {
      r.position = 1500;
      r.mode = kModeFull;
    }
  FrameRow& ch3 = m.rows[0][3];
  ch3.enabled = 1;
  ch3.mode = kModeSpeed;
  ch3.speed = 10;
  return m;
}

// A frame with something different in every field, both modules in use.
FrameModel Busy() {
  FrameModel m;
  m.frameId = 77;
  m.moduleIds = {3, 9};
  m.module1InUse = 1;
  m.positionAll = {1, 0};
  for (int mod = 0; mod < kModules; ++mod)
    for (int r = 0; r < kRows; ++r) {
      FrameRow& row = m.rows[mod][r];
      row.enabled = (r + mod) % 2;
      row.position = 900 + 70 * r + mod;
      row.mode = r % 3;
      row.speed = 100 * r + mod;
      row.time = 65535 - r;
    }
  return m;
}

class FrameFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(FrameFileTest, WalkTextFileHasTheExactBytes) {
  ASSERT_EQ(WriteFrameFile(Path("walk.ftxt"), Walk()), FrameFileStatus::kOk);
  const QByteArray expected = test::ReadBytes(QString::fromUtf8(MOTION_FIXTURES) + QStringLiteral("/walk.ftxt"));
  // Checking that the fixture is not empty makes an absent fixture fail here rather than being
  // compared with nothing.
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(test::ReadBytes(Path("walk.ftxt")), expected);
}

TEST_F(FrameFileTest, RowLinesPadTheirNumbersAndNameTheMode) {
  FrameRow row{1, 1500, kModeSpeed, 10, 0};
  // Positions are right-aligned to four places, speed and time to five, and mode names to five
  // letters.
  EXPECT_EQ(FrameChannelLine(row, true), "en: 1 ,pos: 1500 ,mode: speed ,speed:    10 ,time:     0");
  row = {0, 900, kModeTime, 0, 65535};
  EXPECT_EQ(FrameChannelLine(row, false), "en: 0 ,pos:  900 ,mode:  time ,speed:     0 ,time: 65535");
  row.mode = 7;  // anything but time or speed is written as full
  EXPECT_EQ(FrameAllLine(row, true, 1), "en: 1 ,posen: 1 ,pos:  900 ,mode:  full ,speed:     0 ,time: 65535");
}

// After the 12-byte header, module 0's rows and then module 1's follow, each row being enabled,
// position, mode, speed and time. Nothing is left after them.
TEST_F(FrameFileTest, BinaryFileHoldsEveryRowAtItsOffset) {
  FrameModel m = Busy();
  ASSERT_EQ(WriteFrameFile(Path("walk.frm"), m), FrameFileStatus::kOk);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(plat::ReadFile(Path("walk.frm").toStdString(), bytes, kFrameBinarySize));
  ASSERT_EQ(bytes.size(), kFrameBinarySize);
  plat::LeReader in(bytes);
  EXPECT_EQ(in.I32(), 77);
  EXPECT_EQ(in.I32(), 3);
  EXPECT_EQ(in.I32(), 9);
  for (int mod = 0; mod < kModules; ++mod)
    for (const FrameRow& r : m.rows[mod]) {
      EXPECT_EQ(in.I32(), r.enabled);
      EXPECT_EQ(in.I32(), r.position);
      EXPECT_EQ(in.I32(), r.mode);
      EXPECT_EQ(in.I32(), r.speed);
      EXPECT_EQ(in.I32(), r.time);
    }
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST_F(FrameFileTest, ModuleOneRowsAreWrittenOffWhileModuleOneIsNotInUse) {
  FrameModel m = Busy();
  m.module1InUse = 0;
  const auto bytes = EncodeFrameBinary(m);
  ASSERT_EQ(bytes.size(), kFrameBinarySize);
  for (int r = 0; r < kRows; ++r) {
    // Module 1 starts at byte 352 = 12 + 17 × 20, so row r's enabled field is at 352 + 20r. It
    // must read 0 even though Busy enables half of those rows.
    plat::LeReader in(std::span<const std::uint8_t>(bytes).subspan(352 + 20 * r, 4));
    EXPECT_EQ(in.I32(), 0) << "row " << r;
  }
  ASSERT_EQ(WriteFrameFile(Path("off.ftxt"), m), FrameFileStatus::kOk);
  const FrameReadResult back = ReadFrameFile(Path("off.ftxt"), Limits());
  ASSERT_EQ(back.status, FrameFileStatus::kOk);
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(back.frame.rows[1][r].enabled, 0);
}

TEST_F(FrameFileTest, BothFormatsReadBackWhatWasWritten) {
  const FrameModel m = Busy();
  // "busy.FRM" is read as binary despite its upper case, and "busy.txt" as text.
  for (const char* name : {"busy.ftxt", "busy.FRM", "busy.txt"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(WriteFrameFile(Path(name), m), FrameFileStatus::kOk);
    const FrameReadResult back = ReadFrameFile(Path(name), Limits());
    ASSERT_EQ(back.status, FrameFileStatus::kOk);
    EXPECT_EQ(back.frame.frameId, 77);
    const bool binary = FrameFileFormatOf(Path(name)) == FrameFileFormat::kBinary;
    // Only the text form keeps the position-all flags.
    EXPECT_EQ(back.frame.positionAll, (binary ? std::array<int, 2>{0, 0} : m.positionAll));
    for (int mod = 0; mod < kModules; ++mod)
      for (int r = 0; r < kRows; ++r) {
        const FrameRow& want = m.rows[mod][r];
        const FrameRow& got = back.frame.rows[mod][r];
        EXPECT_EQ(got.enabled, want.enabled);
        EXPECT_EQ(got.position, want.position);
        EXPECT_EQ(got.mode, want.mode);
        EXPECT_EQ(got.speed, want.speed);
        EXPECT_EQ(got.time, want.time);
      }
  }
}

// Key and mode names ignore case and spacing, and any non-zero en becomes 1. Positions are clamped
// to the limits, speed stops at 65535 and a negative time becomes 0.
TEST_F(FrameFileTest, TextRowsAreReadLeniently) {
  struct Case {
    const char* line;
    int enabled, position, mode, speed, time;
  } cases[] = {
      {"en: 1 ,pos: 1500 ,mode:  time ,speed:     0 ,time:   300", 1, 1500, kModeTime, 0, 300},
      {"EN:7,POS:1000,MODE: FULL,SPEED:1,TIME:2", 1, 1000, kModeFull, 1, 2},
      {"en:0,pos:3000,mode:speed,speed:70000,time:-4", 0, 2200, kModeSpeed, 65535, 0},
      {"en:1,pos:12,mode:time,speed:5,time:5", 1, 800, kModeTime, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(test::WriteBytes(Path("row.ftxt"), QByteArray("[ID]\r\nSignature=frame\r\nFrame=3\r\n[M1]\r\nch00=") + c.line + "\r\n"));
    const FrameReadResult back = ReadFrameFile(Path("row.ftxt"), Limits());
    ASSERT_EQ(back.status, FrameFileStatus::kOk);
    const FrameRow& got = back.frame.rows[0][0];
    EXPECT_EQ(got.enabled, c.enabled);
    EXPECT_EQ(got.position, c.position);
    EXPECT_EQ(got.mode, c.mode);
    EXPECT_EQ(got.speed, c.speed);
    EXPECT_EQ(got.time, c.time);
  }
}

TEST_F(FrameFileTest, MissingRowsTakeTheKitPresetsOffAndAtFullSpeed) {
  // Only the all row of module 0 is given. "Frame= 4" still reads as 4, and posen:1 sets module
  // 0's position-all flag.
  ASSERT_TRUE(test::WriteBytes(Path("half.ftxt"), "[ID]\r\nSignature=FRAME\r\nFrame= 4\r\n[M1]\r\nall0=en:1,posen:1,pos:1234,mode:time,speed:0,time:9\r\n"));
  const FrameReadResult back = ReadFrameFile(Path("half.ftxt"), Limits());
  ASSERT_EQ(back.status, FrameFileStatus::kOk);
  EXPECT_EQ(back.frame.frameId, 4);
  EXPECT_EQ(back.frame.positionAll, (std::array<int, 2>{1, 0}));
  EXPECT_EQ(back.frame.rows[0][kAllRow].position, 1234);
  for (int mod = 0; mod < kModules; ++mod)
    for (int r = 0; r < (mod == 0 ? kChannels : kRows); ++r) {
      const FrameRow& got = back.frame.rows[mod][r];
      EXPECT_EQ(got.enabled, 0);
      EXPECT_EQ(got.position, 1000 + 100 * mod + r);
      EXPECT_EQ(got.mode, kModeFull);
      EXPECT_EQ(got.speed, 0);
      EXPECT_EQ(got.time, 0);
    }
}

TEST_F(FrameFileTest, BrokenFilesAreRefusedWithTheirMessage) {
  const QByteArray head = "[ID]\r\nSignature=FRAME\r\n[M2]\r\n";
  QByteArray shortFrm(int(kFrameBinarySize) - 1, '\0');
  QByteArray badModeFrm(int(kFrameBinarySize), '\0');
  // Row 0's mode field is its third integer, at 12 + 8. Mode 4 is none of the known modes.
  badModeFrm[12 + 8] = 4;  // module 0, row 0: mode 4
  // A valid head followed by far more than any frame file holds.
  QByteArray huge = "[ID]\r\nSignature=FRAME\r\nFrame=1\r\n";
  // 200 KiB of filler after a valid head is refused as too large, not parsed.
  huge += QByteArray(200 * 1024, ';');
  struct Case {
    const char* name;
    QByteArray bytes;
    FrameFileStatus status;
  } cases[] = {
      {"nosig.ftxt", "[ID]\r\nFrame=1\r\n", FrameFileStatus::kInvalidFormat},
      {"othersig.ftxt", "[ID]\r\nSignature=FRAMES\r\n", FrameFileStatus::kInvalidFormat},
      {"frameword.ftxt", "[ID]\r\nSignature=FRAME\r\nFrame=abc\r\n", FrameFileStatus::kInvalidFormat},
      {"huge.ftxt", huge, FrameFileStatus::kInvalidFormat},
      {"order.ftxt", head + "ch07=pos:1,en:1,mode:time,speed:0,time:0\r\n", FrameFileStatus::kInvalidFormat},
      {"mode.ftxt", head + "ch00=en:1,pos:1,mode:slow,speed:0,time:0\r\n", FrameFileStatus::kInvalidFormat},
      {"number.ftxt", head + "ch00=en:1,pos:1x,mode:time,speed:0,time:0\r\n", FrameFileStatus::kInvalidFormat},
      {"cut.ftxt", head + "ch00=en:1,pos:1500,mode:time\r\n", FrameFileStatus::kInvalidFormat},
      {"noposen.ftxt", head + "all1=en:1,pos:1500,mode:time,speed:0,time:0\r\n", FrameFileStatus::kInvalidFormat},
      {"short.frm", shortFrm, FrameFileStatus::kInvalidFormat},
      {"badmode.frm", badModeFrm, FrameFileStatus::kInvalidFormat},
  };
  // The cases cover a signature that is missing or differs, a frame id that is not a number, keys
  // out of order, an unknown mode, a number with trailing text, a cut-off row, an all row without
  // posen, and binary files that are one byte short or hold a bad mode.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(test::WriteBytes(Path(c.name), c.bytes));
    EXPECT_EQ(ReadFrameFile(Path(c.name), Limits()).status, c.status);
  }
  EXPECT_EQ(ReadFrameFile(Path("absent.frm"), Limits()).status, FrameFileStatus::kOpenFailed);
  // A missing binary file reports an open failure, while a missing text file reports a bad format.
  EXPECT_EQ(ReadFrameFile(Path("absent.ftxt"), Limits()).status, FrameFileStatus::kInvalidFormat);
  EXPECT_EQ(FrameFileMessage(FrameFileStatus::kOpenFailed, "/x/a.frm"), "Failed to open '/x/a.frm'");
  EXPECT_EQ(FrameFileMessage(FrameFileStatus::kCreateFailed, "/x/a.frm"), "Failed to create '/x/a.frm'.");
  // The reason, when given, goes on its own line after the create-failure text.
  EXPECT_EQ(FrameFileMessage(FrameFileStatus::kCreateFailed, "/x/a.frm", "the disk is full"),
            "Failed to create '/x/a.frm'.\nthe disk is full");
  EXPECT_EQ(FrameFileMessage(FrameFileStatus::kInvalidFormat, "/x/a.frm"), "Invalid File Format");
}

TEST_F(FrameFileTest, SavingReplacesWhateverFileWasThere) {
  const QByteArray stale = "[ID]\r\nSignature=OLD\r\nExtra=1\r\n[M3]\r\nch00=stale\r\n";
  // The stale content has sections and keys the writer never produces, so any left behind shows up
  // as "Extra" or "stale".
  for (const char* name : {"old.ftxt", "old.ini", "old.frm"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(test::WriteBytes(Path(name), stale));
    ASSERT_EQ(WriteFrameFile(Path(name), Walk()), FrameFileStatus::kOk);
    const QByteArray now = test::ReadBytes(Path(name));
    EXPECT_FALSE(now.contains("Extra")) << now.constData();
    EXPECT_FALSE(now.contains("stale"));
  }
  // The ".ini" file is written in the text form, byte-identical to the walk fixture.
  EXPECT_EQ(test::ReadBytes(Path("old.ini")), test::ReadBytes(QString::fromUtf8(MOTION_FIXTURES) + QStringLiteral("/walk.ftxt")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3) << "no scratch file is left behind";
}

TEST_F(FrameFileTest, SavingThroughALinkReplacesTheFileItNames) {
  ASSERT_TRUE(test::WriteBytes(Path("real.ftxt"), "[ID]\r\nStale=1\r\n"));
  ASSERT_TRUE(QFile::setPermissions(Path("real.ftxt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  ASSERT_TRUE(QFile::link(Path("real.ftxt"), Path("link.ftxt")));
  ASSERT_EQ(WriteFrameFile(Path("link.ftxt"), Walk()), FrameFileStatus::kOk);
  EXPECT_TRUE(QFileInfo(Path("link.ftxt")).isSymLink());
  EXPECT_EQ(test::ReadBytes(Path("real.ftxt")), test::ReadBytes(QString::fromUtf8(MOTION_FIXTURES) + QStringLiteral("/walk.ftxt")));
  // Masking with 0x0FFF keeps only the user, group and other bits, so the check also proves group
  // and other gained nothing.
  EXPECT_EQ(QFile::permissions(Path("real.ftxt")) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_F(FrameFileTest, AFailedSaveLeavesNoFile) {
  EXPECT_EQ(WriteFrameFile(Path("missing/walk.ftxt"), Walk()), FrameFileStatus::kCreateFailed);
  EXPECT_EQ(WriteFrameFile(Path("missing/walk.frm"), Walk()), FrameFileStatus::kCreateFailed);
  // The write does not create the missing folder.
  EXPECT_FALSE(QFile::exists(Path("missing")));
}

// The id, the position-all flags, the row values and the bare file name come from the loaded
// frame. previousPosition, module1InUse and the module ids stay as the page had them.
TEST_F(FrameFileTest, CommittingALoadedFrameKeepsWhatTheFileDoesNotHold) {
  FrameModel page = Busy();
  page.rows[1][2].previousPosition = 1777;
  page.module1InUse = 0;
  LoadedFrame loaded;
  loaded.frameId = 12;
  loaded.positionAll = {0, 1};
  loaded.rows[1][2] = {1, 1600, kModeTime, 4, 5};
  ApplyLoadedFrame(page, loaded, Path("sub/walk.ftxt"));
  EXPECT_EQ(page.frameId, 12);
  EXPECT_EQ(page.frameName, "walk.ftxt");
  EXPECT_EQ(page.positionAll, (std::array<int, 2>{0, 1}));
  EXPECT_EQ(page.rows[1][2].position, 1600);
  EXPECT_EQ(page.rows[1][2].previousPosition, 1777);
  EXPECT_EQ(page.module1InUse, 0);
  EXPECT_EQ(page.moduleIds, (std::array<int, 2>{3, 9}));
}

TEST_F(FrameFileTest, FrameIdsOutsideTheModulesRangeAreQuestioned) {
  // A frame id is questioned when it is negative or at least the modules' limit: 119 passes under
  // 120, but 120 and -1 do not.
  EXPECT_FALSE(FrameIdNeedsAsking(0, 120));
  EXPECT_FALSE(FrameIdNeedsAsking(119, 120));
  EXPECT_TRUE(FrameIdNeedsAsking(120, 120));
  EXPECT_TRUE(FrameIdNeedsAsking(-1, 250));
}

}  // namespace
}  // namespace motion
