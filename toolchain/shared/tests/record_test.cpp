#include "toolshared/record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "framing.h"
#include "toolshared/recordindex.h"

namespace toolshared {
namespace {

using test::Bytes;

TEST(ToolRecordTest, WriteGivesTheFramedBytes) {
  struct Case {
    const char* name;
    std::uint8_t type;
    Bytes body;
    Bytes expected;
  };
  const Case cases[] = {
      {"option file header", 0x48, {7, 'T', 'R', 'E', 'L', 'L', 'I', 'S'},
       {0x48, 0x09, 0x00, 7, 'T', 'R', 'E', 'L', 'L', 'I', 'S', 0x89}},
      {"empty body is four bytes", 0x8A, {}, {0x8A, 0x01, 0x00, 0x75}},
      {"type zero empty body", 0x00, {}, {0x00, 0x01, 0x00, 0xFF}},
      {"length 256 uses the high byte", 0x65, Bytes(255, 0x01), {}},
  };
  for (const Case& c : cases) {
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(WriteToolRecord(f, c.type, c.body), kRecordOk) << c.name;
    Bytes got = test::FileBytes(f);
    std::fclose(f);
    if (!c.expected.empty()) {
      EXPECT_EQ(got, c.expected) << c.name;
    } else {
      ASSERT_EQ(got.size(), 259u) << c.name;
      EXPECT_EQ(got[1], 0x00);
      EXPECT_EQ(got[2], 0x01);
      // 0x65 + 0x01 + 255 * 1 = 0x165: the checksum is 0x9B.
      EXPECT_EQ(got[258], 0x9B);
    }
  }
}

TEST(ToolRecordTest, WriteRefusesABodyBeyondTheLengthField) {
  std::FILE* f = std::tmpfile();
  EXPECT_EQ(WriteToolRecord(f, 0x65, Bytes(0xFFFF, 0)), kRecordTooLong);
  EXPECT_TRUE(test::FileBytes(f).empty());
  EXPECT_EQ(WriteToolRecord(f, 0x65, Bytes(0xFFFE, 0)), kRecordOk);
  Bytes got = test::FileBytes(f);
  std::fclose(f);
  ASSERT_EQ(got.size(), 0xFFFEu + 4);
  EXPECT_EQ(got[1], 0xFF);
  EXPECT_EQ(got[2], 0xFF);
}

TEST(ToolRecordTest, WriteToAFileThatTakesNothingIsAShortWrite) {
  char path[] = "/tmp/recordXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::FILE* f = std::fopen(path, "rb");
  EXPECT_EQ(WriteToolRecord(f, 0x8A, {}), kRecordShortWrite);
  std::fclose(f);
  ::close(fd);
  std::remove(path);
}

TEST(ToolRecordTest, ReadTakesRecordsUntilTheFileEnds) {
  const Bytes first{0x48, 0x09, 0x00, 7, 'T', 'R', 'E', 'L', 'L', 'I', 'S', 0x89};
  const Bytes second{0x8A, 0x01, 0x00, 0x75};
  std::FILE* f = test::FileWith(test::Concat({first, second}));
  ToolRecord r;
  ASSERT_EQ(ReadToolRecord(f, r), kRecordOk);
  EXPECT_EQ(r.bytes, first);
  EXPECT_EQ(r.Type(), 0x48);
  EXPECT_EQ(r.Length(), 9);
  EXPECT_EQ(Bytes(r.Body().begin(), r.Body().end()), Bytes({7, 'T', 'R', 'E', 'L', 'L', 'I', 'S'}));
  ASSERT_EQ(ReadToolRecord(f, r), kRecordOk);
  EXPECT_EQ(r.bytes, second);
  EXPECT_TRUE(r.Body().empty());
  EXPECT_EQ(ReadToolRecord(f, r), kRecordEnd);
  EXPECT_TRUE(r.bytes.empty());
  std::fclose(f);
}

TEST(ToolRecordTest, ReadRejectsDamagedAndShortRecords) {
  struct Case {
    const char* name;
    Bytes file;
    int result;
  };
  const Case cases[] = {
      {"empty file", {}, kRecordEnd},
      {"type byte only", {0x8A}, kRecordEnd},
      {"half a length", {0x8A, 0x01}, kRecordEnd},
      {"body cut short", {0x50, 0x05, 0x00, 1, 2}, kRecordEnd},
      {"checksum missing", {0x8A, 0x01, 0x00}, kRecordEnd},
      {"last byte changed", {0x48, 0x09, 0x00, 7, 'T', 'R', 'E', 'L', 'L', 'I', 'S', 0x88}, kRecordBadSum},
      {"body byte changed", {0x8A, 0x02, 0x00, 0x01, 0x73 + 1}, kRecordBadSum},
      {"length zero", {0x00, 0x00, 0x00, 0x00}, kRecordBadSum},
  };
  for (const Case& c : cases) {
    std::FILE* f = test::FileWith(c.file);
    ToolRecord r;
    r.bytes = {1, 2, 3};
    EXPECT_EQ(ReadToolRecord(f, r), c.result) << c.name;
    EXPECT_TRUE(r.bytes.empty()) << c.name;
    std::fclose(f);
  }
}

TEST(RecordIndexTest, CodesOneOrTwoBytes) {
  struct Case {
    std::uint32_t value;
    Bytes coded;
  };
  const Case cases[] = {
      {1, {0x01}},          {127, {0x7F}},         {128, {0x80, 0x80}}, {255, {0x80, 0xFF}},
      {256, {0x81, 0x00}},  {0x1234, {0x92, 0x34}}, {32767, {0xFF, 0xFF}}, {32768, {}},
      {0x10000, {}},
  };
  for (const Case& c : cases) {
    std::uint8_t out[2] = {0xEE, 0xEE};
    const std::size_t n = EncodeRecordIndex(c.value, out);
    EXPECT_EQ(Bytes(out, out + n), c.coded) << c.value;
    if (n == 1) {
      EXPECT_EQ(DecodeRecordIndex(out[0]), c.value);
    }
    if (n == 2) {
      EXPECT_TRUE(IsLongRecordIndex(out[0]));
      EXPECT_EQ(DecodeRecordIndex(out[0], out[1]), c.value);
    }
  }
}

}  // namespace
}  // namespace toolshared
