/*
 * Checks CheckConfiguration on configurations parsed with test::Parse and pin-expanded, catching
 * the shown messages. Each test expects one headed message for each kind of problem found, whether
 * masks, conditions, EV options or address conflicts.
 */
#include "checks.h"

#include <gtest/gtest.h>

#include "chip_fixture.h"
#include "selections.h"
#include "support.h"

namespace options {
namespace {

using test::Messages;

// Pins are expanded first, so options such as PA%0 are checked once for each pin.
OptionModel Expanded(const std::string& text) {
  OptionModel m = test::Parse(text);
  ExpandPins(m);
  return m;
}

// A body section of three option bytes to which each test appends its options.
const std::string kHead = "[body]\n'T', 0, 0, 0\noption_code 0, 0, 0\n";

TEST(CheckConfigurationTest, AConsistentConfigurationShowsNothing) {
  Messages messages;
  CheckConfiguration(Expanded(test::kChipText));
  // Mode is a misc item, which the condition check does not know.
  EXPECT_EQ(messages.shown, std::vector<std::string>{"The following is invalid condition:\nCondition Mode is not exist.\n"});
  Messages again;
  // Value 3 fits mask 3 and the condition names an existing option with a valid value, so nothing
  // is shown.
  CheckConfiguration(Expanded(kHead + "'A', 0, 3, non_io_item, 2, 'a'\n0, 'x'\n3, 'y', 'A' = 0\n"));
  EXPECT_TRUE(again.shown.empty());
}

TEST(CheckConfigurationTest, MasksAndConditions) {
  Messages messages;
  // A's value 10h lies outside mask 0Fh, Wide's mask 100h is itself an error, and the conditions
  // name a value PA0 lacks and an option that does not exist.
  CheckConfiguration(Expanded(kHead +
                              "'A', 0, 0Fh, non_io_item, 2, 'a'\n0, 'zero'\n10h, 'sixteen'\n"
                              "'Wide', 1, 100h, non_io_item, 1, 'w'\n0, 'z'\n"
                              "'PA%0', 2, 3, io_item, 2, 'pa'\n0, 'in'\n1, 'out', 'PA0' = 3 OR 'Nope' = 1\n"));
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0],
            "The following value mismatch mask in body option:\n"
            "A: sixteen\tValue:10h does not map to Mask:Fh\n"
            "Wide\tmask:100 error\n");
  EXPECT_EQ(messages.shown[1],
            "The following is invalid condition:\n"  // once for each pin of PA%0
            "   the Vale 3 in Condition[PA0=3] is invalid\n"
            "Condition Nope is not exist.\n"
            "   the Vale 3 in Condition[PA0=3] is invalid\n"
            "Condition Nope is not exist.\n");
}

TEST(CheckConfigurationTest, IoValuesMustCoverTheirPin) {
  Messages messages;
  // After expansion index 1 is pin P1, as the expected message names it.
  OptionModel m = Expanded(kHead + "'P%0', 0, 3, io_item, 2, 'p'\n0, 'in'\n1, 'out'\n");
  m.bodyOptions[1].selections[1].value = 1;  // not pin 1's bit
  CheckConfiguration(m);
  EXPECT_EQ(messages.shown, std::vector<std::string>{
                                "The following value mismatch mask in body option:\nP1:\t1(out)\terror\n"});
}

TEST(CheckConfigurationTest, EvOptions) {
  Messages messages;
  // Pairs give the EV value first and the body value second: 4 breaks A's mask 3, body value 2 is
  // no selection of A, and Lost has no body option; E2 has no options and is still listed.
  CheckConfiguration(Expanded(kHead + "'A', 0, 3, non_io_item, 2, 'a'\n0, 'x'\n1, 'y'\n"
                                      "[ev_chip]\n'E1', 0, 80h, 1, 1\noption_code 0, 0\n"
                                      "'A', 0, 3, non_io_item, 2\n4, 0\n1, 2\n'Lost', 0, 1, non_io_item, 1\n1, 1\n"
                                      "[ev_chip]\n'E2', 0, 81h, 1, 1\n"));
  EXPECT_EQ(messages.shown, std::vector<std::string>{
                                "The following selectvalue mismatch mask in EV option\nE1:\n"
                                "  Value:4h does not map to A Mask:3h\n"
                                "  Body value:2h does not map to Body option, or A is not in body section.\n"
                                "  Body value:1h does not map to Body option, or Lost is not in body section.\n"
                                "E2:\n"});
}

TEST(CheckConfigurationTest, AddressConflictsAreListedFromBothSides) {
  Messages messages;
  // A and B overlap at offset 2 and each is listed against the other, while the internal item C at
  // the same place is not.
  CheckConfiguration(Expanded(kHead + "'A', 2, 0Fh, non_io_item, 1, 'a'\n0, 'x'\n'B', 2, 0Fh, non_io_item, 1, 'b'\n0, 'x'\n"
                                      "'C', 2, 0Fh, internal_item, 1, 1\n0, {0}, 'x'\n"));
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Address conflic:\n"
                                                     "   B\toffset:[2] mask:[F] is conflict with A\n"
                                                     "   A\toffset:[2] mask:[F] is conflict with B\n"});
}

}  // namespace
}  // namespace options
