// The object module as the linker reads it: records and bodies written out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "object_module.h"

namespace crucible {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Record = std::pair<std::uint8_t, Bytes>;  // type and body

// Widths 0 and 1 change sizes: one byte per ROM word with 0, two with 1. The tests below show this
// for functions and constants. The first test's 0x82 record carries these fields as little-endian
// words.
toolshared::McuInformation Chip(std::uint8_t widthCode = 1) {
  toolshared::McuInformation chip;
  chip.widthCode = widthCode;
  chip.fill = 0xFFFF;
  chip.romLast = 0x1FFF;
  chip.further = 8;
  chip.mainRam = {0x0080, 0x00FF, 0};
  chip.ramBanks = {{0x0100, 0x01FF, 0}};
  return chip;
}

// Splits framed records, checking each length and byte sum.
std::vector<Record> Records(const Bytes& bytes) {
  // Each record is a type byte, a little-endian length, then that many bytes. The last of those is
  // a checksum that brings the byte sum of the whole record to zero. The body returned leaves out
  // the checksum, so the length counts one byte more than the body.
  std::vector<Record> records;
  for (std::size_t at = 0; at < bytes.size();) {
    EXPECT_LE(at + 3, bytes.size());
    // Low byte first: length bytes 0x05, 0x00 give 5, that is, a four-byte body plus its checksum.
    const std::size_t length = bytes[at + 1] | (bytes[at + 2] << 8);
    EXPECT_LE(at + 3 + length, bytes.size());
    std::uint8_t sum = 0;
    for (std::size_t i = at; i < at + 3 + length; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
    EXPECT_EQ(sum, 0) << "record at " << at;
    // The body runs from after the length up to, but not including, the checksum byte.
    records.emplace_back(bytes[at], Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at + 3),
                                          bytes.begin() + static_cast<std::ptrdiff_t>(at + 2 + length)));
    at += 3 + length;
  }
  return records;
}

// Each call parses the text afresh and builds a complete module, so two calls on the same text can
// be compared whole.
std::vector<Record> Compiled(const std::string& text, const toolshared::McuInformation& chip = Chip()) {
  const CSource source = ReadCSource(text);
  return Records(BuildObjectModule("m.c", "VK58G21", chip, source).Bytes());
}

std::vector<Record> OfType(const std::vector<Record>& records, std::uint8_t type) {
  std::vector<Record> found;
  for (const Record& r : records)
    if (r.first == type) found.push_back(r);
  return found;
}

constexpr std::uint8_t kLeData = 0xA0;

TEST(ObjectModule, GlobalsGiveDataSectionsAndPublicsOfTheNonStaticOnes) {
  // The name list numbers CODE 1, DATA 2, "@g" 3 and "@s" 4, and section records refer to these
  // numbers. Only the non-static g gets a public record; s gets a section but no public.
  const std::vector<Record> expected = {
      {0x80, {3, 'm', '.', 'c'}},
      {0x82, {0x01, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x1F, 0x08, 0x00, 0x80, 0x00, 0xFF, 0x00, 0x00,
              0x00, 0x01, 0xFF, 0x01, 0x00}},
      {0x88, {0x00, 0x01, 7, 'V', 'K', '5', '8', 'G', '2', '1'}},
      {0x96, {4, 'C', 'O', 'D', 'E', 4, 'D', 'A', 'T', 'A', 2, '@', 'g', 2, '@', 's'}},
      {0x98, {0x20, 0x01, 0x00, 0x03, 0x02}},  // no alignment, private, 1 byte, "@g", class DATA
      {0x98, {0x20, 0x02, 0x00, 0x04, 0x02}},
      {0x90, {0x01, 1, 'g', 0x00, 0x00, 0x00}},
      {0x8A, {}},
  };
  EXPECT_EQ(Compiled("unsigned char g;\nstatic short s;\n"), expected);
}

TEST(ObjectModule, AFunctionIsACodeSectionWithOneWordPerLine) {
  const std::vector<Record> records = Compiled("int g;\nvoid main()\n{\n}\n");
  ASSERT_EQ(records.size(), 10u);
  // The function's three lines make three words, that is, six bytes at width 1. Its section is the
  // second, after "@g", so the public and data records name section 2.
  EXPECT_EQ(records[5], (Record{0x98, {0x20, 0x06, 0x00, 0x04, 0x01}}));  // "@main", 3 words, class CODE
  EXPECT_EQ(records[7], (Record{0x90, {0x02, 4, 'm', 'a', 'i', 'n', 0x00, 0x00, 0x00}}));
  ASSERT_EQ(records[8].first, 0xA0);
  // After the section number and the two-byte offset 0 come the six code bytes.
  EXPECT_EQ(Bytes(records[8].second.begin(), records[8].second.begin() + 3), (Bytes{0x02, 0x00, 0x00}));
  EXPECT_EQ(records[8].second.size(), 3u + 6u);

  const std::vector<Record> narrow = Compiled("void main()\n{\n}\n", Chip(0));
  // At width 0 the same three words are three bytes. With no global it is the fourth record rather
  // than the fifth.
  EXPECT_EQ(narrow[4], (Record{0x98, {0x20, 0x03, 0x00, 0x03, 0x01}}));
}

TEST(ObjectModule, CodeFollowsTheTextLineByLine) {
  const auto code = [](const char* text) { return OfType(Compiled(text), kLeData).at(0).second; };
  const Bytes base = code("void f() {\n  a();\n}\n");
  EXPECT_EQ(code("void f() {\n  a();\n}\n"), base);
  const Bytes changed = code("void f() {\n  b();\n}\n");
  ASSERT_EQ(changed.size(), base.size());
  // Three header bytes, then two bytes per word: the function's second line is the word at bytes 5
  // and 6. Only that word may change when only that line does.
  EXPECT_EQ(Bytes(changed.begin(), changed.begin() + 5), Bytes(base.begin(), base.begin() + 5));
  EXPECT_NE(Bytes(changed.begin() + 5, changed.begin() + 7), Bytes(base.begin() + 5, base.begin() + 7));
  EXPECT_EQ(Bytes(changed.begin() + 7, changed.end()), Bytes(base.begin() + 7, base.end()));
  // The same lines in another function give other words.
  EXPECT_NE(code("void g() {\n  a();\n}\n"), base);
}

TEST(ObjectModule, LongFunctionsSpreadOverDataRecordsOfOneKilobyte) {
  std::string text = "void f() {\n";
  for (int i = 0; i < 600; ++i) text += "  x" + std::to_string(i) + "();\n";
  const std::vector<Record> records = OfType(Compiled(text + "}\n"), kLeData);
  // The 600 calls plus the opening and closing lines make 602 words, or 1204 bytes. The first
  // record holds 1024 bytes at offset 0; the second holds the remaining 180 at offset 0x0400.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Bytes(records[0].second.begin(), records[0].second.begin() + 3), (Bytes{0x01, 0x00, 0x00}));
  EXPECT_EQ(records[0].second.size(), 3u + 1024u);
  EXPECT_EQ(Bytes(records[1].second.begin(), records[1].second.begin() + 3), (Bytes{0x01, 0x00, 0x04}));
  EXPECT_EQ(records[1].second.size(), 3u + 2u * 602u - 1024u);
}

// Calls of routines defined elsewhere become the module's externals, each
// once; a run-time library then supplies them at link time.
TEST(ObjectModule, CalledRoutinesThatAreNotDefinedHereAreExternals) {
  const std::vector<Record> records = Compiled(
      "void helper() {\n}\n"
      "void main() {\n"
      "  _EIDI(); helper(); if (x) { _DELAY(sizeof(x)); }\n"
      "  while (_M3_IsMoving((0))) _EIDI();\n"
      "#asm\n"
      "  CALL ___M3E_1_A(\n"
      "#endasm\n"
      "}\n");
  // Only _EIDI, _DELAY and _M3_IsMoving count, in the order they are first called and each once.
  // helper is defined here, sizeof is no call, and the name after CALL in the assembly block is
  // not taken.
  const std::vector<Record> externals = OfType(records, 0x8C);
  ASSERT_EQ(externals.size(), 1u);
  EXPECT_EQ(externals[0].second, (Bytes{5, '_', 'E', 'I', 'D', 'I', 0, 6, '_', 'D', 'E', 'L', 'A', 'Y', 0,
                                        12, '_', 'M', '3', '_', 'I', 's', 'M', 'o', 'v', 'i', 'n', 'g', 0}));
  // A name without a call is no external, so no 0x8C record is written at all.
  EXPECT_TRUE(OfType(Compiled("void main() {\n  helper2;\n}\n"), 0x8C).empty());
}

// Constant data lives in ROM: a "const" global is a CODE section of its bytes
// in whole ROM words, its bytes following its declaration; a pointer to
// constant data is itself a variable in RAM.
TEST(ObjectModule, ConstantsAreCodeSectionsOfTheirBytes) {
  const std::vector<Record> records =
      Compiled("const unsigned char t[3]={1,2,3};\nconst unsigned char *p;\nstatic const int one=1;\n");
  const std::vector<Record> sections = OfType(records, 0x98);
  ASSERT_EQ(sections.size(), 3u);
  // Three bytes round up to two words, which is four bytes at width 1.
  EXPECT_EQ(sections[0].second, (Bytes{0x20, 0x04, 0x00, 0x03, 0x01}));  // "@t", 3 bytes in 2 words, class CODE
  EXPECT_EQ(sections[1].second, (Bytes{0x20, 0x02, 0x00, 0x04, 0x02}));  // "@p", class DATA
  // "@one" is name 5; its int fills one word of two bytes.
  EXPECT_EQ(sections[2].second, (Bytes{0x20, 0x02, 0x00, 0x05, 0x01}));
  const std::vector<Record> data = OfType(records, kLeData);
  ASSERT_EQ(data.size(), 2u);
  // Only the two constants have bytes; the pointer in RAM has none.
  EXPECT_EQ(Bytes(data[0].second.begin(), data[0].second.begin() + 3), (Bytes{0x01, 0x00, 0x00}));
  EXPECT_EQ(data[0].second.size(), 3u + 4u);
  EXPECT_EQ(Compiled("const unsigned char t[3]={1,2,3};\n"), Compiled("const unsigned char t[3]={1,2,3};\n"));
  EXPECT_NE(OfType(Compiled("const unsigned char t[3]={1,2,4};\n"), kLeData).at(0).second,
            OfType(Compiled("const unsigned char t[3]={1,2,3};\n"), kLeData).at(0).second);
  const std::vector<Record> narrow = OfType(Compiled("const unsigned char t[3]={1,2,3};\n", Chip(0)), 0x98);
  EXPECT_EQ(narrow.at(0).second, (Bytes{0x20, 0x03, 0x00, 0x03, 0x01}));
}

// "#pragma section" names the section of the next function only.
TEST(ObjectModule, APragmaNamesTheSectionOfTheNextFunction) {
  const CSource source = ReadCSource("int g;\n#pragma section Master_OS\nint h;\nvoid boot() {\n}\nvoid next() {\n}\n");
  ASSERT_FALSE(source.error);
  std::vector<std::string> names;
  for (const CDefinition& d : source.definitions) names.push_back(d.sectionName);
  EXPECT_EQ(names, (std::vector<std::string>{"@g", "@h", "Master_OS", "@next"}));
}

}  // namespace
}  // namespace crucible
