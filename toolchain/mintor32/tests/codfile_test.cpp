/*
 * Tests WriteCodFile by building the expected COD file byte by byte and comparing it with what is
 * written. The inputs are a scratch task file, option file, INI area file and optional data file.
 * Helpers build the 256-byte header with its directory of type, length and offset entries, the
 * area block, and the checksum. The failure cases check both the returned error number and the
 * exact error line.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "scratch_folder.h"
#include "writers.h"

namespace mintor {
namespace {

using plat::testing::ScratchFolder;
using namespace test;

// The checksum at offset 16: the 16-bit sum of every other byte of the file.
Bytes WithChecksum(Bytes file) {
  // The sum runs in 32 bits, but only its low 16 bits are stored, low byte first at offset 16.
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < file.size(); ++i)
    if (i != 16 && i != 17) sum += file[i];
  file[16] = static_cast<std::uint8_t>(sum);
  file[17] = static_cast<std::uint8_t>(sum >> 8);
  return file;
}

Bytes Zeros(std::size_t n) { return Bytes(n, 0); }

// Header: "CD", directory end, version word, chip name in 10 bytes, checksum,
// CFG version, directory offset 32, OPN version, 8 zeros, entries, zeros to 256.
Bytes Header(std::uint16_t directoryEnd, const Bytes& entries) {
  const Bytes head = Concat({test::Text("CD"), Le16(directoryEnd), {0x06, 0x61},
                             Concat({test::Text("VK58G21"), Zeros(3)}), {0, 0}, Le16(1), Le16(32), Le16(2), Zeros(8),
                             entries});
  return Concat({head, Zeros(256 - head.size())});
}

// Each directory entry is 10 bytes, so n entries starting at offset 32 end at 32 + 10n.
Bytes Entry(std::uint16_t type, std::uint32_t length, std::uint32_t offset) {
  return Concat({Le16(type), Le32(length), Le32(offset)});
}

// Area 3 -> 4F B0; "AB" and its complement; ID 5 with bit 31 -> 05 00 00 80 and complement.
Bytes AreaBlock() {
  // The block is 2 + 2 + 30 + 2 + 30 + 4 + 4 = 74 bytes, the length of every BF entry.
  return Concat({{0x4F, 0xB0}, test::Text("AB"), Zeros(30), {0xBE, 0xBD}, Bytes(30, 0xFF), {0x05, 0x00, 0x00, 0x80},
                 {0xFA, 0xFF, 0xFF, 0x7F}});
}

class CodFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Area 3, company AB and ID 5 are the values AreaBlock encodes.
    plat::testing::WriteBytes(dir_ / "VK-Sorrel.INI", "[Area Code]\r\nArea=3\r\nCompany=AB\r\nID=5\r\n");
    args_.versionWord = 0x6106;
    args_.taskFile = dir_ / "p.TSK";
    args_.optionFile = dir_ / "o.OPT";
    // This 8-byte image becomes the B0 block at 0x100.
    Put(args_.taskFile, test::TaskFile("VK58G21", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
  }
  int Write(std::string& line) { return WriteCodFile(WriterContext{args_, dir_.Path()}, dir_ / "p.COD", line); }

  ScratchFolder dir_;
  MintorArguments args_;
};

TEST_F(CodFileTest, PlainCodeFileHasThreeBlocks) {
  Put(args_.optionFile, test::OptionFile({}));
  std::string line;
  ASSERT_EQ(Write(line), 0) << line;
  // Three entries end the directory at 32 + 30 = 62. The 8-byte code runs from 0x100 to 0x108, and
  // eight zeros pad up to the B2 block at 0x110. The 4-byte B2 block ends at 0x114, where the area
  // block begins.
  const Bytes expected = WithChecksum(Concat({
      Header(62, Concat({Entry(0xB0, 8, 0x100), Entry(0xB2, 4, 0x110), Entry(0xBF, 74, 0x114)})),
      {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
      Zeros(8),
      {0x01, 0x02, 0x00, 0x04},
      AreaBlock(),
  }));
  EXPECT_EQ(Get(dir_ / "p.COD"), expected);
}

TEST_F(CodFileTest, VoiceMiscAndSocketBlocksFollowInOrder) {
  test::OptionLayout o;
  // The kind-5 comment sets a voice offset of 0x120 and a size of 3. The socket record keeps 00 80
  // 01 and, from its count of 2 at bytes 9–10, the bytes C1 C2.
  o.extra = Concat({
      Framed(0x88, Concat({{0, 5}, Le32(0x120), Le32(3)})),
      Framed(0x62, {2, 'X', '=', 0x31}),
      Framed(0x60, Concat({{0, 0x80, 1}, Le16(1), Le32(0), Le16(2), {0xC1, 0xC2}})),
  });
  Put(args_.optionFile, test::OptionFile(o));
  args_.dataFile = dir_ / "v.dat";
  Put(args_.dataFile, test::DataFile({0xD1, 0xD2, 0xD3}));
  std::string line;
  ASSERT_EQ(Write(line), 0) << line;
  // Six entries end the directory at 92. Twelve zeros pad from 0x114 to the voice data at 0x120,
  // followed by misc at 0x123 and the area block at 0x127. The socket block lands at 0x127 + 74 =
  // 0x171.
  const Bytes expected = WithChecksum(Concat({
      Header(32 + 60, Concat({Entry(0xB0, 8, 0x100), Entry(0xB2, 4, 0x110), Entry(0xBC, 3, 0x120),
                              Entry(0xBA, 4, 0x123), Entry(0xBF, 74, 0x127), Entry(0xB3, 5, 0x171)})),
      {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
      Zeros(8),
      {0x01, 0x02, 0x00, 0x04},
      Zeros(12),
      {0xD1, 0xD2, 0xD3},
      {2, 'X', '=', 0x31},
      AreaBlock(),
      {0x00, 0x80, 0x01, 0xC1, 0xC2},
  }));
  EXPECT_EQ(Get(dir_ / "p.COD"), expected);
}

TEST_F(CodFileTest, AreaOutsideItsTableWritesZero) {
  // Area 9 has no table entry, and Company and ID are missing.
  plat::testing::WriteBytes(dir_ / "VK-Sorrel.INI", "[Area Code]\r\nArea=9\r\n");
  Put(args_.optionFile, test::OptionFile({}));
  std::string line;
  ASSERT_EQ(Write(line), 0) << line;
  const Bytes file = Get(dir_ / "p.COD");
  // The area block is the last block, so the file ends 74 bytes after 0x114.
  ASSERT_EQ(file.size(), 0x114u + 74);
  // Area word 0, no company, ID 0 with bit 31.
  EXPECT_EQ(Bytes(file.begin() + 0x114, file.end()),
            Concat({Zeros(2), Zeros(32), Bytes(32, 0xFF), {0, 0, 0, 0x80}, {0xFF, 0xFF, 0xFF, 0x7F}}));
}

TEST_F(CodFileTest, Failures) {
  struct Case {
    const char* name;
    test::OptionLayout option;
    Bytes data;  // empty: no data file
    int result;
    std::string line;
  };
  test::OptionLayout sizeMismatch;
  // An option binary size of 9 against the 8-byte task image gives C0011 naming both sizes.
  sizeMismatch.binarySize = 9;
  test::OptionLayout voice;
  // The voice size is 4. Raw bytes without data-file framing fail the sum check, and a valid
  // 3-byte data file fails the length check.
  voice.extra = Framed(0x88, Concat({{0, 5}, Le32(0x120), Le32(4)}));
  test::OptionLayout overlapping;
  // A body option at 0x104 lies inside the code at 0x100–0x108 and is refused as a write error.
  overlapping.bodyOffset = 0x104;
  const std::string cod = dir_ / "p.COD";
  const std::string data = dir_ / "v.dat";
  const Case cases[] = {
      {"size mismatch", sizeMismatch, {}, 11,
       "Error(C0011) : Program size mismatch: '" + args_.optionFile + "'(9), '" + args_.taskFile + "'(8)"},
      {"data sum", voice, {1, 2, 3, 4, 0, 0}, 15, "Error(C0015) : '" + data + "' checksum error"},
      {"voice length", voice, test::DataFile({1, 2, 3}), 16,
       "Error(C0016) : The length of a voice file '" + data + "' is invalid."},
      {"body option inside the code", overlapping, {}, 6, "Error(C0006) : Unable to write '" + cod + "'"},
  };
  for (const Case& c : cases) {
    Put(args_.optionFile, test::OptionFile(c.option));
    args_.dataFile.clear();
    if (!c.data.empty()) {
      args_.dataFile = data;
      Put(data, c.data);
    }
    std::string line;
    EXPECT_EQ(Write(line), c.result) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
  }
  std::string line;
  // With a missing folder the writer cannot create the file, and WriteErrorLine appends the
  // platform's reason to C0002.
  EXPECT_EQ(WriteCodFile(WriterContext{args_, dir_.Path()}, dir_ / "no/p.COD", line), 2);
  EXPECT_EQ(line, "Error(C0002) : Unable to create '" + dir_ / "no/p.COD" + "': No such file or directory");
}

}  // namespace
}  // namespace mintor
