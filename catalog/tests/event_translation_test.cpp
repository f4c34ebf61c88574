/*
 * Tests TranslateEvent, which finds an event name in a module type's Def archive and returns the
 * generated function name with a result code. On success it appends a RunTimeEventRecord to the
 * kRunTimeEventList global list and, for each new module id, an EventGroupRecord to
 * kEventGroupList. DefFolder builds the archive from kServo and empties both lists before and
 * after each test, so counts start at zero.
 */
#include <gtest/gtest.h>

#include "catalog/event_translation.h"
#include "catalog/result_codes.h"
#include "def_folder.h"

using namespace catalog;
using catalog_test::DefFolder;

namespace {

// Events: number and group as two digits; "_Ready" is found as "Ready".
constexpr const char* kServo =
    "[Event]\nArrived=02\nStalled=12\n_Ready=20\nFar=95\n=34\n"
    "[Event alias]\nDone=Arrived\n";

// Call these only after the list's count has been asserted.
const RunTimeEventRecord& Event(std::size_t i) { return *GlobalList(kRunTimeEventList)->Get<RunTimeEventRecord>(i); }
const EventGroupRecord& Group(std::size_t i) { return *GlobalList(kEventGroupList)->Get<EventGroupRecord>(i); }

}  // namespace

TEST(EventTranslation, NamesAndRecords) {
  DefFolder def;
  def.AddModule("Servo", kServo);
  const struct {
    const char* what;
    std::u16string event;
    std::int32_t id;
    std::int32_t result;
    std::u16string function;
  } cases[] = {
      {"plain", u"Arrived", 5, 1, u"__M5E_1_C()"},
      {"empty parentheses", u"Arrived()", 5, 1, u"__M5E_1_C()"},
      {"other letter case and blanks", u"  arrived ", 5, 1, u"__M5E_1_C()"},
      {"an alias is the event it names", u"Done", 5, 1, u"__M5E_1_C()"},
      {"entry underscore dropped", u"Ready", 5, 1, u"__M5E_3_A()"},
      {"the caller's underscore is kept", u"_Ready", 5, 2013, u""},
      {"event number 9", u"Far", 5, 1, u"__M5E_10_F()"},
      {"an empty name finds the entry with an empty name", u"", 5, 1, u"__M5E_4_E()"},
      {"unknown", u"Lost", 5, 2013, u""},
  };
  // Lookups ignore letter case, surrounding blanks and an empty "()". In these names the number
  // after E is the event number plus one, and the letter is A plus the group. For example, Far=95
  // gives number 9 and group 5, hence "__M5E_10_F()".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const EventFunction e = TranslateEvent("Servo", "arm", c.event, c.id);
    EXPECT_EQ(e.result, c.result);
    EXPECT_EQ(e.functionName, c.function);
  }
  // Seven translations succeeded: seven records in list 0, one event group.
  ASSERT_EQ(GlobalList(kRunTimeEventList)->Count(), 7u);
  // The record keeps the definition's number and group. Arrived=02 is stored as number 0 in group
  // 2, while its function name "_M5E1()" uses the number plus one.
  const RunTimeEventRecord& first = Event(0);
  EXPECT_EQ(first.moduleTypeName, "Servo");
  EXPECT_EQ(first.eventFunctionName, "_M5E1()");
  EXPECT_EQ(first.instanceName, "arm");
  EXPECT_EQ(first.eventNumber, 0);
  EXPECT_EQ(first.eventGroup, 2);
  EXPECT_EQ(first.moduleId, 5);
  EXPECT_EQ(first.eventCount, 10);          // highest number 9, plus 1
  EXPECT_EQ(first.groupMask, 0x0035);       // groups 0, 2, 4, 5
  EXPECT_EQ(Event(5).eventFunctionName, "_M5E10()");

  ASSERT_EQ(GlobalList(kEventGroupList)->Count(), 1u);
  const EventGroupRecord& group = Group(0);
  // The prefix and first number come from the first record added for module id 5.
  EXPECT_EQ(group.eventFunctionPrefix, "_M5E");
  EXPECT_EQ(group.firstEventNumber, 0);
  EXPECT_EQ(group.moduleId, 5);
  // Events 0, 2 and 3 are flagged; number 9 sets no flag.
  EXPECT_EQ(group.eventFlags, (std::array<std::uint32_t, 8>{1, 0, 1, 1, 0, 0, 0, 0}));
}

// The module type matches regardless of letter case ("SERVO"), and id 2 opens a second group.
// eventFlags[1] is set by Stalled=12, event number 1. Mask and count come from the definition, so
// they are the same for both ids.
TEST(EventTranslation, GroupsPerModuleId) {
  DefFolder def;
  def.AddModule("Servo", kServo);
  ASSERT_EQ(TranslateEvent("Servo", "left", u"Far", 1).result, 1);
  ASSERT_EQ(TranslateEvent("Servo", "left", u"Stalled", 1).result, 1);
  ASSERT_EQ(TranslateEvent("SERVO", "right", u"Stalled", 2).result, 1);
  ASSERT_EQ(GlobalList(kEventGroupList)->Count(), 2u);
  // The first record's prefix stays: number 9 gave "_M1E1" (of "_M1E10()").
  EXPECT_EQ(Group(0).eventFunctionPrefix, "_M1E1");
  EXPECT_EQ(Group(0).eventFlags[1], 1u);
  EXPECT_EQ(Group(1).moduleId, 2);
  EXPECT_EQ(Event(0).groupMask, Event(2).groupMask);
  EXPECT_EQ(Event(0).eventCount, Event(2).eventCount);
}

// Each failing call returns its code and adds no records, as the two IsEmpty checks at the end
// show.
TEST(EventTranslation, FailuresChangeNothing) {
  DefFolder def;
  def.AddModule("Servo", kServo);
  const struct {
    const char* what;
    std::string type;
    std::string instance;
    std::int32_t result;
  } cases[] = {
      {"missing archive", "Lcd", "x", 2000},
      {"not a module name", "../Servo", "x", 2000},
      {"instance name too long for its field", "Servo", std::string(256, 'i'), 2020},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TranslateEvent(c.type, c.instance, u"Arrived", 1).result, c.result);
  }
  EXPECT_EQ(TranslateEvent("Servo", "x", u"Lost", 1).result, 2013);
  EXPECT_TRUE(GlobalList(kRunTimeEventList)->IsEmpty());
  EXPECT_TRUE(GlobalList(kEventGroupList)->IsEmpty());
}
