// Object-module records against bytes written out by hand from the record layouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "toolshared/objectwriter.h"

namespace toolshared {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each expected record is type, length as body plus one low byte first, body, and a byte zeroing
// the sum; only the writer's output is compared.
TEST(ObjectModuleWriter, RecordLayouts) {
  McuInformation narrow;
  narrow.widthCode = 0;
  narrow.fill = 0xFF;
  narrow.romFirst = 0x0000;
  narrow.romLast = 0x07FF;
  narrow.further = 0x05;
  narrow.mainRam = {0x0020, 0x007F, 0x80};
  narrow.ramBanks = {{0x0120, 0x017F, 0x01}};

  McuInformation wide;
  wide.widthCode = 1;
  wide.fill = 0x3FFF;
  wide.romLast = 0x3FFF;
  wide.further = 0x0010;
  wide.mainRam = {0x0000, 0x00FF, 0x00};

  TypeDefinition record{0x28, 2, "s", 0, 0, {{1, "a", 4, 5}, {0, "b", 0, 3}}};
  TypeDefinition array{0x29, 1, "", 0x10, 0x28, {}};

  struct Case {
    const char* name;
    ObjectModuleWriter writer;
    Bytes expected;
  };
  std::vector<Case> cases;
  // 80 + 04 + 02 + 61 + 62 is 149, whose low byte 49 negated gives B7.
  cases.push_back({"THEADR", ObjectModuleWriter().Theadr("ab"), {0x80, 0x04, 0x00, 0x02, 'a', 'b', 0xB7}});
  // The index 0x81 is past the one-byte range, so it appears as 80 81.
  cases.push_back({"SEGDEF absolute, two-byte class index",
                   ObjectModuleWriter().SegDef({SegmentAttributes(0, 1), 0x1234, 0x0010, 3, 0x81}),
                   {0x98, 0x09, 0x00, 0x04, 0x34, 0x12, 0x10, 0x00, 0x03, 0x80, 0x81, 0x01}});
  cases.push_back({"MCUINFO one-byte words",
                   ObjectModuleWriter().McuInfo(narrow),
                   {0x82, 0x12, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x07, 0x05, 0x20, 0x00, 0x7F, 0x00, 0x80,
                    0x20, 0x01, 0x7F, 0x01, 0x01, 0xA1}});
  // Here the record type is 83, not the 82 of the case above.
  cases.push_back({"MCUINFO two-byte words, dword ROM range",
                   ObjectModuleWriter().McuInfo(wide, true),
                   {0x83, 0x13, 0x00, 0x01, 0xFF, 0x3F, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x3F, 0x00, 0x00, 0x10, 0x00,
                    0x00, 0x00, 0xFF, 0x00, 0x00, 0xDE}});
  cases.push_back({"TYPDEF with members",
                   ObjectModuleWriter().TypDef(record),
                   {0x7A, 0x0F, 0x00, 0x28, 0x02, 0x01, 's', 0x01, 0x01, 'a', 0x04, 0x00, 0x05, 0x00, 0x01, 'b',
                    0x03, 0x07}});
  cases.push_back({"TYPDEF with a count and a base type",
                   ObjectModuleWriter().TypDef(array),
                   {0x7A, 0x07, 0x00, 0x29, 0x01, 0x00, 0x10, 0x00, 0x28, 0x1D}});
  // The second entry's displacement 0 adds no bytes after its 02, while the first writes 04 00;
  // 0x85 takes the two-byte form 80 85.
  cases.push_back({"FIXUPP with and without a displacement",
                   ObjectModuleWriter().FixUpp({{0x0010, 2, 1, 8, 0x85, 0x0004}, {0x0012, 3, 7, 1, 2, 0}}),
                   {0x9C, 0x10, 0x00, 0x10, 0x00, 0x02, 0x01, 0x08, 0x80, 0x85, 0x04, 0x00, 0x12, 0x00, 0x03, 0x07,
                    0x01, 0x02, 0x11}});
  cases.push_back({"BLKDEF",
                   ObjectModuleWriter().BlkDef({5, 1, 1, 3, {{1, 2}, {3, 0x90}}}),
                   {0xC2, 0x0C, 0x00, 0x05, 0x00, 0x01, 0x00, 0x01, 0x03, 0x01, 0x02, 0x03, 0x80, 0x90, 0x12}});
  // 8A + 01 is 8B, whose negation is 75.
  cases.push_back({"MODEND", ObjectModuleWriter().ModEnd(), {0x8A, 0x01, 0x00, 0x75}});
  // Bytes() is compared whole, so any extra or missing record fails the case.
  for (const Case& c : cases) EXPECT_EQ(c.writer.Bytes(), c.expected) << c.name;
}

}  // namespace
}  // namespace toolshared
