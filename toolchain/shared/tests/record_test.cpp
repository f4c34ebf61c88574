/*
 * Checks the tool record format shared by the writers and the reader: a type byte, then a 16-bit
 * length stored low byte first that counts the body plus one checksum byte, then the body, then a
 * checksum that makes the byte sum of the whole record zero modulo 256. WriteToolRecord and
 * AppendToolRecord frame a whole body, RecordStreamWriter and ObjectModuleWriter build records
 * piece by piece, and ReadToolRecord takes records back from a file one at a time. The one- or
 * two-byte record index coding is checked at the end.
 */
#include "toolshared/record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "framing.h"
#include "toolshared/objectwriter.h"
#include "toolshared/recordindex.h"
#include "toolshared/recordwriter.h"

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
  // For the empty body, 0x8A + 0x01 + 0x00 = 0x8B, so the checksum is 0x75 and the four bytes add
  // up to 0x100. The length 0x0009 of the first case is eight body bytes plus the checksum.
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
    // The length-256 case leaves expected empty, and its 259 bytes are checked by position below.
    if (!c.expected.empty()) {
      EXPECT_EQ(got, c.expected) << c.name;
    } else {
      // That is 3 header bytes, 255 body bytes and the checksum. The length is 255 + 1 = 0x0100,
      // stored as 00 01.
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
  // A body of 0xFFFF would need a length of 0x10000, which the 16-bit field cannot hold, so
  // nothing may be written. A body of 0xFFFE gives the largest length, 0xFFFF.
  EXPECT_EQ(WriteToolRecord(f, 0x65, Bytes(0xFFFF, 0)), kRecordTooLong);
  EXPECT_TRUE(test::FileBytes(f).empty());
  EXPECT_EQ(WriteToolRecord(f, 0x65, Bytes(0xFFFE, 0)), kRecordOk);
  Bytes got = test::FileBytes(f);
  std::fclose(f);
  ASSERT_EQ(got.size(), 0xFFFEu + 4);
  EXPECT_EQ(got[1], 0xFF);
  EXPECT_EQ(got[2], 0xFF);
}

// Every writer that frames records takes the largest body its records may
// carry (the length field's, or an object record's) and refuses one byte more
// with nothing written; those that are given names refuse one longer than its
// length byte can say. A refused record never reaches the file in another
// shape, and an object module says which record it refused.
TEST(ToolRecordTest, EveryFramingWriterRefusesWhatItCannotFrameWhole) {
  // What a writer made of a body: the bytes it wrote, or nullopt when it refused.
  using Writer = std::function<std::optional<Bytes>(const RecordBody&)>;
  struct Framer {
    const char* name;
    bool takesNames;
    std::size_t longestBody;
    Writer write;
  };
  // Each framer reports success by returning the bytes it wrote, so one set of cases can compare
  // every framer against test::Framed. takesNames limits the name cases to the framers that accept
  // a RecordBody with a length-prefixed name.
  const Framer framers[] = {
      {"into a buffer", true, kMaxRecordBody,
       [](const RecordBody& body) -> std::optional<Bytes> {
         // The leading 0xEE shows two things: the record is appended after what the buffer already
         // holds, and a refusal leaves the buffer untouched.
         Bytes out{0xEE};
         if (!AppendToolRecord(out, 0x65, body)) {
           EXPECT_EQ(out, Bytes{0xEE}) << "a refused record left bytes behind";
           return std::nullopt;
         }
         return Bytes(out.begin() + 1, out.end());
       }},
      {"into a file", false, kMaxRecordBody,
       [](const RecordBody& body) -> std::optional<Bytes> {
         std::FILE* f = std::tmpfile();
         const int result = WriteToolRecord(f, 0x65, body.Data());
         const Bytes written = test::FileBytes(f);
         std::fclose(f);
         if (result == kRecordOk) return written;
         EXPECT_EQ(result, kRecordTooLong);
         EXPECT_TRUE(written.empty());
         return std::nullopt;
       }},
      {"streamed", false, kMaxRecordBody,
       [](const RecordBody& body) -> std::optional<Bytes> {
         std::FILE* f = std::tmpfile();
         RecordStreamWriter w(f, RecordStreamWriter::kLibraryBuffer);
         w.BeginRecord(0x65);
         for (std::uint8_t b : body.Data()) w.PutRecordByte(b);
         const bool ended = w.EndRecord();
         // FlushRecords runs only when EndRecord accepted the record, so a refused record is never
         // pushed to the file.
         const bool flushed = ended && w.FlushRecords();
         const Bytes written = test::FileBytes(f);
         std::fclose(f);
         if (flushed) return written;
         EXPECT_EQ(w.Error(), RecordWriteError::kTooLong);
         return std::nullopt;
       }},
      {"an object module", true, kMaxObjectRecordLength - 1,
       [](const RecordBody& body) -> std::optional<Bytes> {
         ObjectModuleWriter w;
         w.Record(0x65, body);
         if (w.Whole()) return w.Bytes();
         EXPECT_NE(w.Fault().find("record 65H "), std::string::npos) << w.Fault();
         // mkstemp reserves a unique name and the file is then removed, so the check below can
         // tell whether Save created the file anyway.
         char path[] = "/tmp/recordXXXXXX";
         const int fd = mkstemp(path);
         EXPECT_GE(fd, 0);
         ::close(fd);
         std::remove(path);
         EXPECT_FALSE(w.Save(path)) << "a module with a refused record was saved";
         EXPECT_NE(::access(path, F_OK), 0);
         return std::nullopt;
       }},
  };
  struct Case {
    const char* what;
    bool naming;
    std::function<RecordBody(std::size_t longest)> body;
    bool frames;
  };
  // A name of 257 characters would give a length byte of 257 & 0xFF = 1, so it would frame a
  // one-character name unless refused.
  const Case cases[] = {
      {"the largest body", false, [](std::size_t longest) { return RecordBody().Bytes(Bytes(longest, 7)); }, true},
      {"one byte more", false, [](std::size_t longest) { return RecordBody().Bytes(Bytes(longest + 1, 7)); }, false},
      {"far more", false, [](std::size_t) { return RecordBody().Bytes(Bytes(0x10005, 7)); }, false},
      {"the longest name", true,
       [](std::size_t) { return RecordBody().Byte(1).Name(std::string(255, 'n')).Byte(2); }, true},
      {"a name one longer", true,
       [](std::size_t) { return RecordBody().Byte(1).Name(std::string(256, 'n')).Byte(2); }, false},
      {"a name the length byte would wrap to 1", true,
       [](std::size_t) { return RecordBody().Name(std::string(257, 'n')); }, false},
  };
  for (const Framer& framer : framers) {
    for (const Case& spec : cases) {
      const struct {
        const char* what;
        bool naming;
        RecordBody body;
        bool frames;
      } c{spec.what, spec.naming, spec.body(framer.longestBody), spec.frames};
      // Name cases are skipped for the framers that take only raw bytes.
      if (c.naming && !framer.takesNames) continue;
      SCOPED_TRACE(std::string(framer.name) + ": " + c.what);
      const std::optional<Bytes> written = framer.write(c.body);
      EXPECT_EQ(written.has_value(), c.frames);
      // Only accepted records are compared. A framer that accepted a case meant to fail has
      // already failed the has_value check.
      if (written && c.frames) {
        EXPECT_EQ(*written, test::Framed(0x65, c.body.Data()));
      }
    }
  }
}

TEST(ToolRecordTest, WriteToAFileThatTakesNothingIsAShortWrite) {
  char path[] = "/tmp/recordXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Opening the temporary file read-only makes every write fail, which WriteToolRecord reports as
  // a short write.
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
  // End of file between records gives kRecordEnd and leaves the record empty.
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
  // A file cut short at any point reads as kRecordEnd, the same result as a clean end, while a
  // complete record with a wrong sum gives kRecordBadSum. In the changed-body case, the original
  // 0x73 makes 0x8A + 0x02 + 0x00 + 0x01 + 0x73 = 0x100, while 0x74 gives 0x101. A length of zero
  // is rejected as a bad sum, not read as an end.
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
    // Stale bytes put in the record beforehand show that every failure clears it.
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
  // Values up to 127 take one byte. Values from 128 to 32767 take two, the first byte holding the
  // high bits with bit 7 set: 300 = 0x12C codes as 81 2C, and 0x1234 as 92 34. 32768 and above
  // code to nothing, with n returned as 0.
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
