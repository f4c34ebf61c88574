// The debug file through the real program: its records and numbering across
// two modules, and the fatal errors of debug records that do not resolve.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "library_link.h"
#include "objlib/library_format.h"

namespace tether::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using toolshared::SegmentAttributes;

struct Record {
  std::uint8_t type;
  Bytes body;
  bool operator==(const Record&) const = default;
};

void PrintTo(const Record& r, std::ostream* os) {
  *os << std::hex << int(r.type) << ":";
  for (std::uint8_t b : r.body) *os << " " << int(b);
}

// Module "a": code_a (8 bytes, line numbers) and data_a (4 bytes), a struct
// type, code and data symbols, and two blocks.
ObjectModuleWriter ModuleA(const toolshared::BlockDefinition& inner) {
  ObjectModuleWriter w;
  w.Theadr("a").McuInfo(TestChip()).Coment(1, "VK58G21").LNames({"CODE", "DATA", "code_a", "data_a"});
  w.SegDef({SegmentAttributes(1, 0), 0, 8, 3, 1});
  w.SegDef({SegmentAttributes(1, 0), 0, 4, 4, 2});
  w.TypDef({40, 2, "pt", 0, 0, {{0, "x", 0, 1}, {1, "y", 3, 1}}});
  w.SrcFile({"a.c"});
  w.DbgSym({1, 1, 1, {{"_f", 2, 1}}});
  w.DbgSym({1, 2, 0, {{"v", 1, 40}, {"bit", 3, 2}}});
  w.LinNum(1, 1, 7, {{10, 0}, {11, 2}});
  w.BlkDef({1, 1, 1, 2, {{1, 1}}});
  w.BlkDef(inner);
  w.LeData(1, 0, {0, 0, 0, 0, 0, 0, 0, 0});
  return w.ModEnd();
}

// Module "b": code_b (6 bytes) without line numbers; its second source file
// is the first module's in other letters.
ObjectModuleWriter ModuleB() {
  ObjectModuleWriter w;
  w.Theadr("b").McuInfo(TestChip()).Coment(1, "VK58G21").LNames({"CODE", "DATA", "code_b"});
  w.SegDef({SegmentAttributes(1, 0), 0, 6, 3, 1});
  w.SrcFile({"b.c", "A.C"});
  w.DbgSym({2, 1, 1, {{"_g", 0, 1}}});
  return w.ModEnd();
}

class DebugFile : public LibraryLink {
 protected:
  LibraryLinkRun LinkWithDebug(const toolshared::BlockDefinition& inner) {
    ObjectModuleWriter a = ModuleA(inner), b = ModuleB();
    std::string batch = "\"" + Save("a.obj", a) + "\"+\r\n\"" + Save("b.obj", b) + "\",\r\n" +
                        Quoted("out.tsk") + ",\r\n,\r\n" + Quoted("out") + ",\r\n;\r\n";
    WriteText("link.bat", batch);
    LibraryLinkRun r;
    r.run = Link("/NOLOGO @" + Quoted("link.bat"));
    r.texts = Texts(r.run);
    return r;
  }
  // The file's records; the four bytes after the first record stand outside any.
  std::vector<Record> Records(Bytes& mark) {
    std::ifstream in(Path("out.DBG"), std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), {});
    std::vector<Record> records;
    objlib::RecordView r;
    std::size_t at = 0;
    while (objlib::ScanRecord(file, at, r) == objlib::RecordScan::kRecord) {
      EXPECT_TRUE(r.sumOk);
      records.push_back({r.type, Bytes(r.body.begin(), r.body.end())});
      at += r.size;
      if (records.size() == 1) {
        mark.assign(file.begin() + at, file.begin() + std::min(at + 4, file.size()));
        at += 4;
      }
    }
    EXPECT_EQ(at, file.size());
    return records;
  }
};

TEST_F(DebugFile, RecordsAndNumbersAcrossModules) {
  LibraryLinkRun r = LinkWithDebug({2, 1, 2, 2, {{2, 3}}});
  ASSERT_EQ(r.run.exitStatus, 0) << ::testing::PrintToString(r.texts);
  Bytes mark;
  const std::vector<Record> records = Records(mark);
  EXPECT_EQ(mark, (Bytes{0xCB, 0x55, 0x55, 0x00}));
  const std::vector<Record> expected = {
      {0x4A, {1, 'a'}},
      {0x70, {3, 'a', '.', 'c', 3, 'b', '.', 'c'}},
      {0x7A, {32, 2, 2, 'p', 't', 0, 1, 'x', 1, 1, 1, 'y', 3, 0, 1}},
      // _f: code word 0 + 2; v: data byte 0 + 1 of the struct type; bit: bit 3 of byte 0.
      {0x78, {1, 1, 2, '_', 'f', 2, 0, 1}},
      {0x78, {1, 0, 1, 'v', 1, 0, 32, 3, 'b', 'i', 't', 3, 0, 2}},
      // A.C is a.c: file 1; code_b follows code_a at word 4.
      {0x78, {1, 1, 2, '_', 'g', 4, 0, 1}},
      {0x74, {1, 7, 10, 0, 0, 0, 11, 0, 2, 0}},
      {0xC2, {1, 0, 1, 0, 1, 2, 1, 1}},
      {0xC2, {2, 0, 1, 0, 2, 2, 2, 3}},
      // Only code_b lacks line numbers: words 4 to 6.
      {0xCA, {4, 0, 6, 0}},
  };
  EXPECT_EQ(records, expected);
}

TEST_F(DebugFile, DebugRecordsThatDoNotResolveAreFatal) {
  struct Case {
    toolshared::BlockDefinition inner;
    Lines tail;  // the run's last lines before the totals
  };
  const Case cases[] = {
      {{2, 9, 2, 2, {}}, {"Error(L1052) : Unable to get the global block ID for (9)\n"}},
      {{2, 1, 2, 3, {}},
       {"GetGlobalLineIndex=3, 3, modname=" + Path("a.obj") + "\n",
        "Error(L1033) : Internal error when obtaining the global index (GetGlobalLineIndex()-2)\n"}},
      {{2, 1, 2, 2, {{2, 9}}},
       {"Error(L1033) : Internal error when obtaining the global index (GetGlobalSymbolIndex()-2)\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail.back());
    LibraryLinkRun r = LinkWithDebug(c.inner);
    EXPECT_EQ(r.run.exitStatus, 1);
    ASSERT_GE(r.texts.size(), c.tail.size() + 1);
    EXPECT_EQ(Lines(r.texts.end() - 1 - static_cast<std::ptrdiff_t>(c.tail.size()), r.texts.end() - 1), c.tail);
  }
}

}  // namespace
}  // namespace tether::testing
