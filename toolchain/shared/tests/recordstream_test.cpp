/*
 * Checks RecordStreamWriter and RecordStreamReader. The writer buffers records in fixed-size
 * blocks and writes the length field back once a record ends. The reader reads records field by
 * field while keeping a running sum and a count of the bytes still to come. Both report faults as
 * values: the writer through Error after EndRecord or FlushRecords, the reader through Error and a
 * failing CheckRecordSum. Multi-byte fields go low byte first, and indexes use the one- or
 * two-byte coding.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framing.h"
#include "toolshared/recordreader.h"
#include "toolshared/recordwriter.h"

namespace toolshared {
namespace {

using test::Bytes;
using test::Framed;
using test::Pattern;

// 96 0A 00, body 01 | 34 12 | EF CD AB 89 | 81 2C, checksum.
const Bytes kMixedRecord{0x96, 0x0A, 0x00, 0x01, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0x81, 0x2C, 0x7C};
// The end record with an empty body, the same four bytes the record tests check.
const Bytes kEndRecord{0x8A, 0x01, 0x00, 0x75};

// Feeds a body to the writer through PutRecordByte, one byte at a time.
void PutBody(RecordStreamWriter& w, const Bytes& body) {
  for (std::uint8_t b : body) w.PutRecordByte(b);
}

TEST(RecordStreamWriterTest, PutsEveryFieldLowByteFirst) {
  std::FILE* f = std::tmpfile();
  RecordStreamWriter w(f, RecordStreamWriter::kLibraryBuffer);
  // These calls give the field order of kMixedRecord, and 300 as an index codes to 81 2C.
  w.BeginRecord(0x96);
  w.PutRecordByte(0x01);
  w.PutRecordWord(0x1234);
  w.PutRecordLong(0x89ABCDEF);
  w.PutRecordIndex(300);
  // EndRecord fills in the length 0x000A, which is nine body bytes plus the checksum.
  EXPECT_TRUE(w.EndRecord());
  w.BeginRecord(0x8A);
  EXPECT_TRUE(w.EndRecord());
  EXPECT_TRUE(w.FlushRecords());
  EXPECT_EQ(test::FileBytes(f), test::Concat({kMixedRecord, kEndRecord}));
  std::fclose(f);
}

// A record that begins at every position around the end of the buffer: the
// length field in the buffer, both bytes already in the file, or only the
// first byte in the file and the second opening the buffer. Bodies of 255
// bytes or more give the length a non-zero high byte.
TEST(RecordStreamWriterTest, PatchesTheLengthWhereverTheFieldLies) {
  struct Case {
    std::size_t bufferSize;
    std::size_t before;  // bytes of earlier records
    std::size_t body;
  };
  // The earlier record is framed to exactly `before` bytes, so the second record's length field
  // sits at offsets before + 1 and before + 2. With a 512-byte buffer: 509 puts both length bytes
  // at 510 and 511 in the first buffer, 510 splits them across 511 and 512, 511 puts both in the
  // next buffer, and 512 starts the record in a fresh buffer.
  const Case cases[] = {
      {512, 0, 3},     {512, 0, 600},   {512, 508, 300}, {512, 509, 300}, {512, 510, 300},
      {512, 510, 3},   {512, 510, 700}, {512, 511, 300}, {512, 512, 300}, {512, 505, 1100},
      {8192, 8190, 300}, {8192, 8189, 9000},
  };
  for (const Case& c : cases) {
    std::FILE* f = std::tmpfile();
    RecordStreamWriter w(f, c.bufferSize);
    Bytes expected;
    if (c.before > 0) {
      // Subtracting 4 leaves room for the three header bytes and the checksum.
      const Bytes body = Pattern(c.before - 4, 0x11);
      w.BeginRecord(0x11);
      PutBody(w, body);
      ASSERT_TRUE(w.EndRecord());
      expected = Framed(0x11, body);
    }
    const Bytes body = Pattern(c.body, 0x22);
    w.BeginRecord(0x22);
    PutBody(w, body);
    ASSERT_TRUE(w.EndRecord());
    w.BeginRecord(0x8A);
    ASSERT_TRUE(w.EndRecord());
    ASSERT_TRUE(w.FlushRecords());
    expected = test::Concat({expected, Framed(0x22, body), kEndRecord});
    EXPECT_EQ(test::FileBytes(f), expected) << c.bufferSize << " " << c.before << " " << c.body;
    std::fclose(f);
  }
}

TEST(RecordStreamWriterTest, TouchesTheFileOncePerBuffer) {
  std::FILE* f = std::tmpfile();
  // With stdio unbuffered, each write the writer issues shows up at once in fstat.
  std::setvbuf(f, nullptr, _IONBF, 0);
  auto fileSize = [&] {
    struct stat st {};
    fstat(fileno(f), &st);
    return st.st_size;
  };
  RecordStreamWriter w(f, RecordStreamWriter::kLibraryBuffer);
  // Three header bytes plus 509 body bytes fill the buffer, so the checks below rely on
  // kLibraryBuffer being 512 bytes.
  w.BeginRecord(0x11);
  PutBody(w, Pattern(509, 0));  // 512 bytes so far: the buffer is exactly full
  EXPECT_EQ(fileSize(), 0);
  // The full buffer is written only when one more byte arrives, not at the moment it fills.
  w.PutRecordByte(0);
  EXPECT_EQ(fileSize(), 512);
  EXPECT_TRUE(w.EndRecord());  // the length goes back into the file
  EXPECT_EQ(fileSize(), 512);
  EXPECT_TRUE(w.FlushRecords());
  // The two remaining bytes are the last body byte and the checksum.
  EXPECT_EQ(fileSize(), 514);
  std::fclose(f);
}

TEST(RecordStreamWriterTest, ErrorsAreValues) {
  {
    std::FILE* f = std::tmpfile();
    RecordStreamWriter w(f, RecordStreamWriter::kLibraryBuffer);
    w.BeginRecord(0x65);
    // The length would be 0xFFFF + 1, which does not fit the field, so EndRecord refuses the
    // record.
    PutBody(w, Bytes(0xFFFF, 0));
    EXPECT_FALSE(w.EndRecord());
    EXPECT_EQ(w.Error(), RecordWriteError::kTooLong);
    std::fclose(f);
  }
  {
    std::FILE* f = std::tmpfile();
    RecordStreamWriter w(f, RecordStreamWriter::kLibraryBuffer);
    w.BeginRecord(0x96);
    // 32768 has no index coding. The error shows at EndRecord, not at the put.
    w.PutRecordIndex(32768);
    EXPECT_FALSE(w.EndRecord());
    EXPECT_EQ(w.Error(), RecordWriteError::kIndexRange);
    std::fclose(f);
  }
  {
    char path[] = "/tmp/recordXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // A read-only stream makes the buffered write fail when it is flushed.
    std::FILE* f = std::fopen(path, "rb");
    RecordStreamWriter w(f, RecordStreamWriter::kLibraryBuffer);
    w.BeginRecord(0x8A);
    EXPECT_TRUE(w.EndRecord());  // still in the buffer
    EXPECT_FALSE(w.FlushRecords());
    EXPECT_EQ(w.Error(), RecordWriteError::kWrite);
    std::fclose(f);
    ::close(fd);
    std::remove(path);
  }
}

TEST(RecordStreamReaderTest, KeepsTheSumAndTheRemainingLength) {
  std::FILE* f = test::FileWith(test::Concat({kMixedRecord, kEndRecord}));
  RecordStreamReader r(f);
  std::uint8_t type = 0;
  std::uint16_t length = 0;
  ASSERT_TRUE(r.BeginRecord(type, length));
  EXPECT_EQ(type, 0x96);
  EXPECT_EQ(length, 10);
  EXPECT_EQ(r.Remaining(), 10);
  // The sum starts with the three header bytes, 0x96 + 0x0A + 0x00 = 0xA0. Remaining also counts
  // the checksum.
  EXPECT_EQ(r.Sum(), 0xA0);
  EXPECT_EQ(r.GetRecordByte(), 0x01);
  EXPECT_EQ(r.Remaining(), 9);
  EXPECT_EQ(r.GetRecordWord(), 0x1234);
  EXPECT_EQ(r.GetRecordLong(), 0x89ABCDEFu);
  EXPECT_FALSE(r.AtBodyEnd());
  EXPECT_EQ(r.GetRecordIndex(), 300);
  EXPECT_TRUE(r.AtBodyEnd());
  // Only the checksum byte is left. AtBodyEnd is true once that is all that remains.
  EXPECT_EQ(r.Remaining(), 1);
  EXPECT_TRUE(r.CheckRecordSum());
  // CheckRecordSum consumes the checksum byte.
  EXPECT_EQ(r.Remaining(), 0);

  ASSERT_TRUE(r.BeginRecord(type, length));
  EXPECT_EQ(type, 0x8A);
  EXPECT_TRUE(r.AtBodyEnd());
  EXPECT_TRUE(r.CheckRecordSum());
  // The file ends between records: no record and no error.
  EXPECT_FALSE(r.BeginRecord(type, length));
  EXPECT_EQ(r.Error(), RecordReadError::kNone);
  std::fclose(f);
}

TEST(RecordStreamReaderTest, ReadsAcrossBufferRefills) {
  // The 8000- and 20000-byte bodies run past a refill, and the 300-byte body starts partway
  // through the buffer.
  const Bytes a = Pattern(8000, 3), b = Pattern(300, 9), c = Pattern(20000, 5);
  std::FILE* f = test::FileWith(test::Concat({Framed(0xA0, a), Framed(0xA0, b), Framed(0x9C, c)}));
  RecordStreamReader r(f);
  for (const Bytes* body : {&a, &b, &c}) {
    std::uint8_t type = 0;
    std::uint16_t length = 0;
    ASSERT_TRUE(r.BeginRecord(type, length));
    // The length counts the checksum, so it is one more than the body size.
    EXPECT_EQ(length, body->size() + 1);
    Bytes got;
    while (!r.AtBodyEnd()) got.push_back(r.GetRecordByte());
    EXPECT_EQ(got, *body);
    EXPECT_TRUE(r.CheckRecordSum());
  }
  std::fclose(f);
}

TEST(RecordStreamReaderTest, ErrorsAreValues) {
  struct Case {
    const char* name;
    Bytes file;
    RecordReadError error;
  };
  Bytes badSum = kMixedRecord;
  badSum.back() ^= 1;
  // A file cut short fails with kEndOfFile, unlike a file that ends between records, which gives
  // kNone.
  const Case cases[] = {
      {"checksum changed", badSum, RecordReadError::kBadSum},
      {"ends inside the body", Bytes(kMixedRecord.begin(), kMixedRecord.begin() + 7), RecordReadError::kEndOfFile},
      {"ends inside the length", {0x96, 0x0A}, RecordReadError::kEndOfFile},
      {"ends before the checksum", Bytes(kMixedRecord.begin(), kMixedRecord.end() - 1), RecordReadError::kEndOfFile},
      {"zero index", Framed(0x96, {0x00}), RecordReadError::kZeroIndex},
      {"zero index in two bytes", Framed(0x96, {0x80, 0x00}), RecordReadError::kZeroIndex},
  };
  for (const Case& c : cases) {
    std::FILE* f = test::FileWith(c.file);
    RecordStreamReader r(f);
    std::uint8_t type = 0;
    std::uint16_t length = 0;
    // Only the two zero-index records are 0x96 records of length 3 or less (lengths 2 and 3), so
    // only they read an index. When BeginRecord fails, the error is checked directly.
    if (r.BeginRecord(type, length)) {
      if (type == 0x96 && length <= 3) r.GetRecordIndex();
      r.SkipRecordBody();
      // Once an error is set, CheckRecordSum fails even on a record framed by Framed, as in the
      // zero-index cases.
      EXPECT_FALSE(r.CheckRecordSum()) << c.name;
    }
    EXPECT_EQ(r.Error(), c.error) << c.name;
    std::fclose(f);
  }
}

}  // namespace
}  // namespace toolshared
