// Every joining, call-tree and allocation error, through the real program.
#include <functional>

#include "link_run.h"

namespace tether::testing {
namespace {

using toolshared::SegmentAttributes;

// Builds a section definition from the attribute pair, with an address that is 0 unless the
// section is absolute.
toolshared::SegmentDefinition Seg(unsigned align, unsigned combine, std::uint16_t length, std::uint16_t name,
                                  std::uint16_t cls, std::uint16_t address = 0) {
  return {SegmentAttributes(align, combine), address, length, name, cls};
}

class PlacementErrors : public LinkRun {};

// Each case links m0 and m1 built by `build`, then checks the exact lines and the exit status. In
// these cases class 1 is code and class 2 is data.
TEST_F(PlacementErrors, EachErrorIsFatalAndNamesItsSection) {
  struct Case {
    const char* name;
    std::function<void(ObjectModuleWriter&, ObjectModuleWriter&)> build;  // modules m0 and m1, names from 3: "s", "t"
    Lines expected;  // "%0" and "%1": the files of m0 and m1
    std::string options = "";
  };
  // L1062 and L1064 print an empty name and list m1's file before m0's.
  const std::vector<Case> cases = {
      {"private section twice", [](auto& a, auto& b) { a.SegDef(Seg(1, 0, 2, 3, 1)); b.SegDef(Seg(1, 0, 2, 3, 1)); },
       {"Error(L1048) : Procedure (s) is redefined\n"}},
      {"constant twice", [](auto& a, auto& b) { a.SegDef(Seg(5, 0, 2, 3, 1)); b.SegDef(Seg(5, 0, 2, 3, 1)); },
       {"Error[L1062] : Constant variable '' is defined in both files '%1' and '%0'\n"}},
      {"two leading sections", [](auto& a, auto& b) { a.SegDef(Seg(1, 4, 2, 4, 1)); b.SegDef(Seg(1, 4, 2, 4, 1)); },
       {"Error(L1064) : The leading section () is defined in both files '%1' and '%0'\n"}},
      {"joined beyond a bank", [](auto& a, auto& b) { a.SegDef(Seg(1, 1, 0x80, 3, 2)); b.SegDef(Seg(1, 1, 0x81, 3, 2)); },
       {"Error(L1057) : Total length of combined sections (s) exceeds the bank size\n"}},
      {"trailing section leading a join", [](auto& a, auto& b) { a.SegDef(Seg(1, 5, 2, 3, 1)); b.SegDef(Seg(1, 1, 2, 3, 1)); },
       {"Error(L1039) : Internal error, failed to get SECDEF\n"}},
      {"recursion", [](auto& a, auto&) { a.SegDef(Seg(1, 3, 2, 3, 2)).SegDef(Seg(1, 3, 2, 4, 2)).CallRel(1, {{0, 2}}).CallRel(2, {{0, 1}}); },
       {"Error(L1061) : Recursive situation occurred in procedure s\n"}},
      {"extern index beyond the externals", [](auto& a, auto&) { a.SegDef(Seg(1, 3, 2, 3, 2)).CallRel(1, {{1, 4}}); },
       {"Error(L1049) : Illegal extern index (4)\n"}},
      {"called procedure without data section", [](auto& a, auto& b) {
         // The callee resolves to t, a private code section in m1, not a local data section, so
         // there is no section to follow.
         a.SegDef(Seg(1, 3, 2, 3, 2)).ExtDef({{"t", 0}}).CallRel(1, {{1, 1}}); b.SegDef(Seg(1, 0, 2, 4, 1)).PubDef(1, {{"t", 0, 0}}); },
       {"Error(L1051) : No corresponding section for extern index\n"}},
      {"absolute section of another class", [](auto& a, auto&) { a.SegDef(Seg(0, 0, 2, 3, 4)); },
       {"Error(L1034) : Illegal class type for section 's' in the file '%0'\n"}},
      {"absolute section past its bank", [](auto& a, auto&) { a.SegDef(Seg(0, 0, 0x10, 3, 2, 0xF8)); },
       {"Error(L1036) : The absolute address for the section (s) is illegal\n",
        "               Bank number 0, Section start addr f8, length 10\n"}},
      {"absolute section past the end of bank 2", [](auto& a, auto&) { a.SegDef(Seg(0, 0, 0x10, 3, 2, 0x2F8)); },
       {"Error(L1036) : The absolute address for the section (s) is illegal\n",
        "               Bank number 2, Section start addr 2f8, length 10\n"}},
      {"absolute local section", [](auto& a, auto&) { a.SegDef(Seg(0, 3, 2, 3, 2, 0x10)); },
       {"Error(L1036) : The absolute address for the section (s) is illegal\n",
        "               Bank number 0, Section start addr 10, length 2\n"}},
      {"overlapping absolute sections", [](auto& a, auto& b) { a.SegDef(Seg(0, 0, 4, 3, 2, 0x10)); b.SegDef(Seg(0, 0, 4, 4, 2, 0x12)); },
       {"Error(L1037) : Two sections are overlapped\n", "               Section 's' in the file '%0'\n",
        "               Section 't' in the file '%1'\n"}},
      {"no gap holds it", [](auto& a, auto&) { a.SegDef(Seg(1, 0, 0x101, 3, 2)); },
       {"Error(L1038) : RAM (bank *) memory allocation fails for section 's' (size 0101H) in the file '%0'\n"}},
      {"no gap in its own ROM bank", [](auto& a, auto&) { a.SegDef(Seg(1, 0, 0x4002, 3, 1)).GrpDef(true, 1, {1}); },
       {"Error(L1038) : ROM (bank 1) memory allocation fails for section 's' (size 02001H) in the file '%0'\n"}},
      {"address option moves an absolute section", [](auto& a, auto&) { a.SegDef(Seg(0, 0, 2, 3, 2, 0x10)); },
       {"Error(L1058) : The specified section address (20) conflicts with the absolute section (s)\n"}, "/ADDR:s=20 "},
      {"address option names another bank", [](auto& a, auto&) { a.SegDef(Seg(1, 0, 2, 3, 2)).GrpDef(false, 1, {1}); },
       {"Error(L1059) : The bank number of the specified section address (20) conflicts with the section (s)\n"},
       "/ADDR:s=20 "},
      {"address option outside the memories", [](auto& a, auto&) { a.SegDef(Seg(1, 0, 2, 3, 2)).SegDef(Seg(1, 0, 2, 4, 1)); },
       {"Warning(L3003) : Specified address '300' for the data section 's' is illegal\n",
        "Warning(L3002) : Specified address '4000' for the code section 't' is illegal\n"},
       "/ADDR:s=300,t=4000 "},
  };
  for (const Case& c : cases) {
    // m0 also names "OTHER", after s and t.
    ObjectModuleWriter a = Module("a", {"s", "t", "OTHER"});
    ObjectModuleWriter b = Module("b", {"s", "t"});
    c.build(a, b);
    Lines expected = c.expected;
    for (std::string& line : expected) {
      // Both loops replace every marker, since one line can name both files.
      for (auto at = line.find("%0"); at != std::string::npos; at = line.find("%0")) line.replace(at, 2, Path("m0.obj"));
      for (auto at = line.find("%1"); at != std::string::npos; at = line.find("%1")) line.replace(at, 2, Path("m1.obj"));
    }
    int status = 0;
    EXPECT_EQ(LinkModules({a, b}, &status, nullptr, c.options), expected) << c.name;
    // Every case lists at least one line. A warning as the first line means the link still
    // succeeds.
    EXPECT_EQ(status, expected.front().rfind("Warning", 0) == 0 ? 0 : 1) << c.name;
  }
}

}  // namespace
}  // namespace tether::testing
