/*
 * Unit tests of the image record helpers: the odd-byte move, user-data packing, and
 * ImageRecordWriter's splitting of a format's image and its record size limit. Expected records
 * are rebuilt with Framed and Le32 and compared with the temporary file's full contents.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "fixtures.h"
#include "imagerecords.h"

namespace mintor {
namespace {

using namespace test;

TEST(OddByteMoveTest, MovesOddBytesUpAndClearsTheLast) {
  struct Case {
    Bytes in, out;
  };
  // The cases show out[0] = in[0], each later even position taking the odd byte before it, and
  // every odd position cleared. So {0xAA, 0xBB, 0xCC} gives {0xAA, 0x00, 0xBB}; one byte or none
  // comes back unchanged.
  const Case cases[] = {
      {{0x01, 0x02, 0x00, 0x04}, {0x01, 0x00, 0x02, 0x00}},
      {{0x01, 0x00, 0x05, 0x00}, {0x01, 0x00, 0x05, 0x00}},
      {{0xAA, 0xBB, 0xCC}, {0xAA, 0x00, 0xBB}},
      {{0x00, 0x07}, {0x00, 0x00}},
      {{0x09}, {0x09}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveOddBytes(c.in), c.out);
}

TEST(PairPackingTest, PacksFivePairs) {
  const Bytes user{0x12, 0x81, 0x00, 0x01, 0x7F, 0xFE, 0xFF, 0xFF, 0x00, 0x80, 0x55, 0x55};
  const auto packed = PackUserData(user);
  EXPECT_EQ(Bytes(packed.begin(), packed.end()),
            (Bytes{0x92, 0xC0, 0x80, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0xC0}));
  // No user data still gives all ten bytes, each zero.
  const auto none = PackUserData({});
  EXPECT_EQ(Bytes(none.begin(), none.end()), Bytes(10, 0));
}

// The image records of a format: from its image address, at most 49,152
// bytes each, the task image first and zeros past its end.
TEST(ImageRecordsTest, SplitsTheFormatsImageLength) {
  struct Case {
    std::uint32_t imageLength;
    std::size_t taskBytes;
    std::vector<std::size_t> records;
  };
  // 100000 splits as 49152 + 49152 + 1696. 300000 stops at five full records (245760 bytes); the
  // cases do not show what happens to the rest. A length of 0 writes no records at all.
  const Case cases[] = {
      {16384, 10000, {16384}},
      {100000, 100000, {49152, 49152, 1696}},
      {300000, 10, {49152, 49152, 49152, 49152, 49152}},
      {0, 10, {}},
  };
  for (const Case& c : cases) {
    std::FILE* f = std::tmpfile();
    std::string errorLine;
    ImageRecordWriter writer(f, "out.MTP", errorLine);
    OidInfo oid{};
    oid.imageAddress = 0x1000;
    oid.imageLength = c.imageLength;
    TaskImage task;
    task.image = test::Pattern(c.taskBytes);
    ASSERT_EQ(writer.Image(oid, task), 0);

    Bytes expected;
    std::size_t done = 0;
    for (std::size_t n : c.records) {
      Bytes data(n, 0);
      for (std::size_t i = 0; i < n && done + i < task.image.size(); ++i) data[i] = task.image[done + i];
      // Each record's address is 0x1000 plus the bytes already covered, so the second record of
      // the 100000 case starts at 0x1000 + 49152 = 0xD000.
      expected = Concat({expected, Framed(0x65, Concat({Le32(0x1000 + static_cast<std::uint32_t>(done)), data}))});
      done += n;
    }
    EXPECT_EQ(toolshared::test::FileBytes(f), expected) << c.imageLength;
    std::fclose(f);
  }
}

TEST(ImageRecordsTest, ARecordThatDoesNotFitIsAWriteError) {
  std::FILE* f = std::tmpfile();
  std::string errorLine;
  ImageRecordWriter writer(f, "out.MTP", errorLine);
  // 65531 bytes is refused with message 6, while 65530 is accepted right after, so the limit lies
  // between the two and the refusal leaves the writer usable.
  EXPECT_EQ(writer.Load(kMemoryAddress, Bytes(65531, 1)), 6);
  EXPECT_EQ(errorLine, "Error(C0006) : Unable to write 'out.MTP'");
  EXPECT_EQ(writer.Load(kMemoryAddress, Bytes(65530, 1)), 0);
  std::fclose(f);
}

}  // namespace
}  // namespace mintor
