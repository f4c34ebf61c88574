// What the converter's and the recovery library's builds do differently.
// This file is compiled once per build; `kFlavor` says which one it is.
#include <gtest/gtest.h>

#include "flavor.h"
#include "optionfile.h"
#include "selections.h"
#include "support.h"

namespace options {
namespace {

using test::Messages;
using test::Parse;
using Bytes = std::vector<std::uint8_t>;

const char* kText =
    "[version] 1.2, 4\n[version_opn 100.002]\n[warning] 'careful'\n"
    "[body]\n'T', 0, 0, 0\noption_code 0\n'PB%4', 0, 30h, io_item, 1, 'b'\n0, 'in'\n"
    "[misc]\n'SysFreq', TYPEIN_MODE, 4000KHz, 1, 'clock', EXT\n1KHz, 9000KHz\n"
    "[program]\nEEDATA, 1, 2\nSTACK, 4\n";

TEST(FlavorTest, SectionsAndVersions) {
  Messages messages;
  OptionModel m = Parse(kText);
  ExpandPins(m);
  EXPECT_EQ(m.stackDepth, -1);  // neither build reads [program]
  EXPECT_FALSE(m.eedataPresent);
  if constexpr (kFlavor == Flavor::kTransom) {
    EXPECT_EQ(m.warningText, "careful");
    EXPECT_EQ(m.opnMajor, 1);
    EXPECT_EQ(m.opnMinor, 2);
    EXPECT_EQ(m.bodyOptions[1].name, "PB5");
  } else {
    EXPECT_EQ(m.warningText, "");
    // Both versions split in thousandths.
    EXPECT_EQ(m.opnMajor, 100);
    EXPECT_EQ(m.opnMinor, 0);
    EXPECT_EQ(m.cfgMajor, 1);
    EXPECT_EQ(m.cfgMinor, 2);
    EXPECT_EQ(m.bodyOptions[1].name, "PB9");  // start plus bit index
  }
}

TEST(FlavorTest, ErrorTexts) {
  const char* badEvVersion = "[ev_chip]\n'E', 0, 80h, x, 1\n";
  const char* badWord = "[body]\n'T',0,0,0\noption_code 0\n'A',0,1,non_io_item,1,'a'\n0, 'x', 'A' = 1 XOR 'A' = 0\n";
  Messages messages;
  OptionModel ev = Parse(badEvVersion);
  OptionModel word = Parse(badWord);
  if constexpr (kFlavor == Flavor::kTransom) {
    EXPECT_EQ(messages.shown, std::vector<std::string>{"(Ln : 2)EV Ver error!"});
    EXPECT_EQ(word.bodyOptions[0].selections[0].dependency.size(), 7u);  // XOR is an or-operator here
  } else {
    // Errors are collected as the first code instead of boxes.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(ev.errorCode, 6);
    EXPECT_EQ(word.errorCode, 6);
    EXPECT_TRUE(word.bodyOptions[0].selections[0].dependency.empty());
  }
}

TEST(FlavorTest, OptionFileDifferences) {
  Messages messages;
  OptionModel m = Parse(kText);
  m.eedataPresent = true;  // as if [program] had been read
  const Bytes image = ComposeOptionFile(m);
  const std::string bytes(image.begin(), image.end());
  EXPECT_EQ(bytes.find(std::string("\x00\x09", 2)), std::string::npos);  // no class 9 comment
  EXPECT_NE(bytes.find("SysFreq=4000.000KHz"), std::string::npos);     // never the External line
  if constexpr (kFlavor == Flavor::kRebate) {
    EXPECT_NE(bytes.find("VK-VERIFY   1.00"), std::string::npos);
    OptionModel empty = Parse("[body]\n'T', 0, 0, 0\n");
    const Bytes none = ComposeOptionFile(empty);
    EXPECT_NE(std::string(none.begin(), none.end()).find(std::string("\x62\x01\x00", 3)), std::string::npos);
  } else {
    EXPECT_NE(bytes.find("TRELLISDLG.DLL 1.00"), std::string::npos);
  }
}

}  // namespace
}  // namespace options
