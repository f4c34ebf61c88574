// The record bodies that pass 1 skips read back as the writer wrote them, and
// a body cut short is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <type_traits>

#include "later_records.h"
#include "toolshared/objectwriter.h"

namespace tether {
namespace {

using namespace toolshared;

// Holds the bytes in a temporary file for an ObjectRecordReader.
class RecordFile {
 public:
  // The bytes are written to a temporary file and rewound, so the reader starts at the first
  // record; the file is closed when the holder goes.
  explicit RecordFile(const std::vector<std::uint8_t>& bytes) : file_(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::rewind(file_);
  }
  ~RecordFile() { std::fclose(file_); }
  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_;
};

// One record of each later type is written and read back in the same order. Each must read, end
// kSound and equal what was written, and afterward no record may remain.
TEST(LaterRecords, ReadBackAsWritten) {
  const std::vector<std::string> sources = {"main.c", "os.c"};
  const DebugSymbols symbols{1, 0x81, 1, {{"count", 4, 2}, {"flag", 0x0103, 2}}};
  const LineNumbers lines{2, 1, 7, {{10, 0}, {12, 4}}};
  const BlockDefinition block{5, 1, 1, 3, {{1, 2}, {3, 0x90}}};
  const FixupTemplate fixupTemplate{3, 5, 0x1111, 0x2222, {{0, 1, 2, 0x00FF}, {1, 0, 0, 0xFF00}}};
  const std::vector<Fixup> fixups = {{0x0010, 2, 1, 8, 0x85, 0x0004}, {0x0012, 3, 7, 1, 2, 0}};
  const DataRecord data{2, 0x0040, {1, 2, 3, 0xFF}};

  ObjectModuleWriter w;
  w.SrcFile(sources).DbgSym(symbols).LinNum(lines).BlkDef(block).FixMth(fixupTemplate).FixUpp(fixups).LeData(data);
  RecordFile file(w.Bytes());
  ObjectRecordReader in(file.get());
  // Reads the next record of `type` with `read` and compares it with `expected`.
  auto check = [&](std::uint8_t type, auto read, const auto& expected) {
    // The value starts value-initialized, so a field the reader leaves unset shows up as a
    // mismatch wherever the expected value is not zero.
    std::remove_cvref_t<decltype(expected)> value{};
    ASSERT_EQ(in.Begin(), ObjectRecordReader::Next::kRecord);
    ASSERT_EQ(in.Type(), type);
    EXPECT_TRUE(read(in, value)) << int(type);
    EXPECT_EQ(in.Finish(), ObjectRecordReader::End::kSound) << int(type);
    EXPECT_EQ(value, expected) << int(type);
  };
  check(kSrcFileRecord, ReadSourceFiles, sources);
  check(kDbgSymRecord, ReadDebugSymbols, symbols);
  check(kLinNumRecord, ReadLineNumbers, lines);
  check(kBlkDefRecord, ReadBlockDefinition, block);
  check(kFixMthRecord, ReadFixupTemplate, fixupTemplate);
  check(kFixuppRecord, ReadFixups, fixups);
  check(kLeDataRecord, ReadDataRecord, data);
  EXPECT_EQ(in.Begin(), ObjectRecordReader::Next::kEnd);
}

// Each body either stops short of a field its reader needs or carries a value the reader refuses,
// such as section 0 or block index 0. The reader must return false, and Finish must report
// kIllegal.
TEST(LaterRecords, BodiesCutShortAreRefused) {
  struct Case {
    const char* name;
    std::uint8_t type;
    RecordBody body;
    bool (*read)(ObjectRecordReader&);
  };
  const std::vector<Case> cases = {
      {"template item of four bytes", kFixMthRecord, RecordBody().Byte(1).Byte(5).Word(0).Word(0).Byte(0).Byte(1).Word(2),
       [](ObjectRecordReader& in) { FixupTemplate t; return ReadFixupTemplate(in, t); }},
      {"fixup without its displacement", kFixuppRecord, RecordBody().Word(0).Byte(1).Byte(1).Byte(9).Index(1),
       [](ObjectRecordReader& in) { std::vector<Fixup> f; return ReadFixups(in, f); }},
      {"line pair of one word", kLinNumRecord, RecordBody().Index(1).Index(1).Byte(0).Word(3),
       [](ObjectRecordReader& in) { LineNumbers l; return ReadLineNumbers(in, l); }},
      {"debug symbol named past the end", kDbgSymRecord, RecordBody().Index(1).Index(1).Byte(1).Byte(20).Byte('x'),
       [](ObjectRecordReader& in) { DebugSymbols d; return ReadDebugSymbols(in, d); }},
      {"block with an index of 0", kBlkDefRecord, RecordBody().Word(1).Word(0).Index(1).Index(1).Byte(0).Byte(1),
       [](ObjectRecordReader& in) { BlockDefinition b; return ReadBlockDefinition(in, b); }},
      {"data of section 0", kLeDataRecord, RecordBody().Byte(0).Word(0).Byte(1),
       [](ObjectRecordReader& in) { DataRecord d; return ReadDataRecord(in, d); }},
  };
  for (const Case& c : cases) {
    // Each case gets its own writer and file, so what one case leaves unread cannot reach the
    // next.
    ObjectModuleWriter w;
    w.Record(c.type, c.body).ModEnd();
    RecordFile file(w.Bytes());
    ObjectRecordReader in(file.get());
    ASSERT_EQ(in.Begin(), ObjectRecordReader::Next::kRecord) << c.name;
    EXPECT_FALSE(c.read(in)) << c.name;
    EXPECT_EQ(in.Finish(), ObjectRecordReader::End::kIllegal) << c.name;
  }
}

}  // namespace
}  // namespace tether
