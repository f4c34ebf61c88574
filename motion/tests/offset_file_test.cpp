/*
 * Checks reading and writing of offset files in two forms: a binary form of little-endian 32-bit
 * values and a sectioned CRLF text form that carries a signature. Each test writes into the
 * fixture's temporary folder, either through WriteOffsetFile or as raw bytes, then reads the file
 * back with ReadOffsetFile or a plain byte read. It then compares the status and values. Sample
 * gives a table whose sign depends on the module and which holds both range ends, so sign and
 * clamping faults show up. The reader must clamp values into -128..127 and refuse files with the
 * wrong size or signature.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "motion_fixture.h"
#include "offsets/offset_file.h"
#include "platform/binio.h"

namespace motion {
namespace {

// Each entry is ch * 8 + m, negated for module 0, so cells differ: v[0][3] is -24 and v[1][3] is
// 25. Channel 15 then gets the range ends.
OffsetValues Sample() {
  OffsetValues v{};
  for (int m = 0; m < kModules; ++m)
    for (int ch = 0; ch < kChannels; ++ch) v[m][ch] = (m == 0 ? -1 : 1) * (ch * 8 + m);
  v[0][15] = -128;
  v[1][15] = 127;
  return v;
}

class OffsetFileTest : public ::testing::Test {
 protected:
  // Every name lands inside dir, which QTemporaryDir deletes with the fixture, so tests never see
  // each other's files.
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
};

TEST_F(OffsetFileTest, BinaryFormIs32LittleEndianValues) {
  ASSERT_EQ(WriteOffsetFile(Path("trim.ofs"), Sample()), FrameFileStatus::kOk);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(plat::ReadFile(Path("trim.ofs").toStdString(), bytes, kOffsetBinarySize));
  ASSERT_EQ(bytes.size(), kOffsetBinarySize);
  // Values come out module by module, channel by channel, and each I32 takes four bytes, so this
  // also checks the binary layout's order.
  plat::LeReader in(bytes);
  for (const auto& module : Sample())
    for (int v : module) EXPECT_EQ(in.I32(), v);
}

TEST_F(OffsetFileTest, TextFormWritesSignatureAndRightAlignedValues) {
  OffsetValues v{};
  v[0][0] = -5;
  v[1][15] = 127;
  ASSERT_EQ(WriteOffsetFile(Path("trim.otxt"), v), FrameFileStatus::kOk);
  const QByteArray text = test::ReadBytes(Path("trim.otxt"));
  EXPECT_TRUE(text.startsWith("[ID]\r\nSignature=OFFSET\r\n[M1]\r\nch00=-5\r\nch01=0\r\n")) << text.constData();
  EXPECT_TRUE(text.endsWith("ch14=0\r\nch15=127\r\n")) << text.constData();
  // The count is two header lines, then one section line plus one line per channel for each of the
  // two modules, all ending in CRLF.
  EXPECT_EQ(text.count("\r\n"), 1 + 1 + 2 * (1 + kChannels));
}

TEST_F(OffsetFileTest, BothFormsReadBackAndClampStrayValues) {
  for (const char* name : {"a.otxt", "a.OFS", "a.txt"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(WriteOffsetFile(Path(name), Sample()), FrameFileStatus::kOk);
    const OffsetReadResult back = ReadOffsetFile(Path(name));
    ASSERT_EQ(back.status, FrameFileStatus::kOk);
    EXPECT_EQ(back.values, Sample());
  }
  // Lower-case names, spaces before a value and a plus sign are all accepted. -300 and 4000 come
  // in as -128 and 127, and ch02, absent from the file, reads as 0.
  ASSERT_TRUE(test::WriteBytes(Path("wild.otxt"), "[id]\r\nsignature=offset\r\n[m1]\r\nCH00=  -300\r\nch01=+9\r\n[M2]\r\nch03=4000\r\n"));
  const OffsetReadResult text = ReadOffsetFile(Path("wild.otxt"));
  ASSERT_EQ(text.status, FrameFileStatus::kOk);
  EXPECT_EQ(text.values[0][0], -128);
  EXPECT_EQ(text.values[0][1], 9);
  EXPECT_EQ(text.values[0][2], 0);
  EXPECT_EQ(text.values[1][3], 127);

  OffsetValues wide{};
  wide[0][0] = 1000;
  wide[1][1] = -1000;
  // The raw encoded bytes skip WriteOffsetFile, so the reader alone must bring 1000 and -1000 to
  // 127 and -128.
  ASSERT_TRUE(test::WriteBytes(Path("wide.ofs"), QByteArray(reinterpret_cast<const char*>(EncodeOffsetBinary(wide).data()), 128)));
  const OffsetReadResult binary = ReadOffsetFile(Path("wide.ofs"));
  ASSERT_EQ(binary.status, FrameFileStatus::kOk);
  EXPECT_EQ(binary.values[0][0], 127);
  EXPECT_EQ(binary.values[1][1], -128);
}

// A number past 32 bits is past the offsets' range too: it comes in at the
// nearer end, never as the small number it would wrap round to.
TEST_F(OffsetFileTest, TextValuesPastThirtyTwoBitsComeInAtTheNearerEnd) {
  const struct {
    const char* stored;
    int read;
  } cases[] = {
      {"127", 127},         {"-128", -128},        {"4294967295", 127},           {"4294967296", 127},
      {"4294967396", 127},  {"-4294967196", -128}, {"99999999999999999999", 127}, {"-99999999999999999999", -128},
      {"2147483648", 127},  {" 12 ", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(test::WriteBytes(Path("big.otxt"), QByteArray("[ID]\r\nSignature=OFFSET\r\n[M2]\r\nch07=") + c.stored + "\r\n"));
    const OffsetReadResult back = ReadOffsetFile(Path("big.otxt"));
    ASSERT_EQ(back.status, FrameFileStatus::kOk);
    EXPECT_EQ(back.values[1][7], c.read);
  }
}

TEST_F(OffsetFileTest, BrokenFilesAreRefused) {
  // 127 bytes is one short of the 128-byte encoding that reads back successfully above.
  ASSERT_TRUE(test::WriteBytes(Path("short.ofs"), QByteArray(127, '\1')));
  ASSERT_TRUE(test::WriteBytes(Path("frame.otxt"), "[ID]\r\nSignature=FRAME\r\n[M1]\r\nch00=5\r\n"));
  EXPECT_EQ(ReadOffsetFile(Path("short.ofs")).status, FrameFileStatus::kInvalidFormat);
  EXPECT_EQ(ReadOffsetFile(Path("frame.otxt")).status, FrameFileStatus::kInvalidFormat);
  EXPECT_EQ(ReadOffsetFile(Path("none.ofs")).status, FrameFileStatus::kOpenFailed);
  // A missing binary file gives kOpenFailed, while a missing text file gives kInvalidFormat.
  EXPECT_EQ(ReadOffsetFile(Path("none.otxt")).status, FrameFileStatus::kInvalidFormat);
}

// Writing rewrites the whole file: the stray Owner key and [M3] section vanish whatever the
// extension.
TEST_F(OffsetFileTest, SavingOverAnyFileReplacesIt) {
  for (const char* name : {"old.otxt", "old.ini"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(test::WriteBytes(Path(name), "[ID]\r\nSignature=OFFSET\r\nOwner=me\r\n[M3]\r\nch00=1\r\n"));
    ASSERT_EQ(WriteOffsetFile(Path(name), Sample()), FrameFileStatus::kOk);
    const QByteArray text = test::ReadBytes(Path(name));
    EXPECT_FALSE(text.contains("Owner")) << text.constData();
    EXPECT_FALSE(text.contains("[M3]"));
  }
}

}  // namespace
}  // namespace motion
