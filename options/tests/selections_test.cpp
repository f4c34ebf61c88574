#include <gtest/gtest.h>

#include "selections.h"
#include "support.h"

namespace options {
namespace {

using test::Messages;
using test::Parse;

const std::string kPins =
    "[body]\n'T', 0, 0, 0\noption_code 0, 0, 0, 0\n"
    "'PB%4', 0, 30h, io_item, 2, 'Port B'\n0, 'Pin %4 in'\n1, 'Pin %4 out', 'PB%4' = 1 AND 'Mode' = 1\n"
    "'PA%0', 1, 0FFh, non_io_item, 1, 'Port A'\n0, 'all in'\n"
    "'PD%2', 2, 0303h, io2_item, 1, 'Port D'\n3, 'pull'\n"
    "'Hidden', 3, 1, internal_item, 1, 5\n1, {5}, 'one'\n"
    "[misc]\n'Mode', NON_TYPEIN_MODE, 0, 0, 'm'\n"
    "[ev_chip]\n'E', 0, 80h, 1, 1\noption_code 0, 0, 0, 0\n'PB%4', 0, 30h, io_item, 2\n0, 0\n1, 1\n";

TEST(ExpandPinsTest, IoGroupsBecomeOneOptionPerPin) {
  Messages messages;
  OptionModel m = Parse(kPins);
  ExpandPins(m);
  EXPECT_TRUE(messages.shown.empty());
  std::vector<std::string> names;
  for (const BodyOption& o : m.bodyOptions) names.push_back(o.name);
  EXPECT_EQ(names, (std::vector<std::string>{"PB4", "PB5", "PA0-7", "PD2", "PD3", "Hidden"}));

  const BodyOption& pb5 = m.bodyOptions[1];
  EXPECT_EQ(pb5.mask, 0x20);
  EXPECT_EQ(pb5.pinTemplate, "PB%4");
  EXPECT_EQ(pb5.pinStart, 4);
  EXPECT_EQ(pb5.pinCount, 2);
  EXPECT_EQ(pb5.selections[1].value, 0x20);
  EXPECT_EQ(pb5.selections[1].description, "Pin 5 out");
  // The renamed comparison moves to the pin's bit; the other one stays.
  const TokenList& dep = pb5.selections[1].dependency;
  EXPECT_EQ(dep[0].text, "PB5");
  EXPECT_EQ(dep[2].value, 0x20);
  EXPECT_EQ(dep[4].text, "Mode");
  EXPECT_EQ(dep[6].value, 1);
  EXPECT_EQ(m.bodyOptions[0].selections[1].value, 0x10);
  EXPECT_EQ(m.bodyOptions[3].mask, 0x0101);
  EXPECT_EQ(m.bodyOptions[4].mask, 0x0202);
  EXPECT_EQ(m.bodyOptions[4].selections[0].value, 6);

  // Misc items first, then one entry per group; internal options have none.
  ASSERT_EQ(m.display.size(), 4u);
  EXPECT_EQ(m.display[0].name, "Mode");
  EXPECT_TRUE(m.display[0].misc);
  EXPECT_EQ(m.display[1].name, "PB4-5");
  EXPECT_EQ(m.display[1].index, 0u);
  EXPECT_EQ(m.display[2].name, "PA0-7");
  EXPECT_EQ(m.display[2].index, 2u);
  EXPECT_EQ(m.display[3].name, "PD2-3");
  EXPECT_EQ(m.display[3].index, 3u);

  const auto& ev = m.evChips[0].options;
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[1].name, "PB5");
  EXPECT_EQ(ev[1].mask, 0x20);
  EXPECT_EQ(ev[1].bitIndex, 5);
  EXPECT_EQ(ev[1].pairs[1].evValue, 0x20);
  EXPECT_EQ(ev[1].pairs[1].mcuValue, 0x20);
}

TEST(ExpandPinsTest, PinsPastNineAreRefused) {
  Messages messages;
  OptionModel m = Parse("[body]\n'T', 0, 0, 0\noption_code 0\n'PC%8', 0, 0Fh, io_item, 1, 'c'\n0, 'in'\n"
                        "'PE%6', 0, 0F0h, io_item, 1, 'e'\n0, 'in'\n");
  ExpandPins(m);
  ASSERT_EQ(m.bodyOptions.size(), 4u);  // PE6 .. PE9 stay
  EXPECT_EQ(m.bodyOptions[3].name, "PE9");
  EXPECT_EQ(messages.shown, std::vector<std::string>{"CFG Format error! PC%8"});
}

TEST(FitClockTest, PicksTheNearestClock) {
  struct Case {
    std::uint32_t f;
    std::uint8_t mode, crystal;
    std::uint16_t divisor;
    std::uint32_t achieved;
  };
  const Case cases[] = {
      {4000000, kClockDivided, 0, 5, 4000000},  {3579545, kClockDivided, 1, 5, 3579533},
      {32768, kClock32K, 0, 0, 32768},          {100, kClockDivided, 1, 65534, 327},
      {30000, kClockDivided, 0, 799, 30000},    {5000000, kClockDivided, 0, 4, 4800000},
      {50000000, kClockDivided, 0, 0, 24000000}, {32770, kClock32K, 0, 0, 32768},
  };
  for (const Case& c : cases) {
    const auto fit = FitClock(c.f);
    ASSERT_TRUE(fit) << c.f;
    EXPECT_EQ(fit->clockMode, c.mode) << c.f;
    EXPECT_EQ(fit->crystalSelect, c.crystal) << c.f;
    EXPECT_EQ(fit->divisor, c.divisor) << c.f;
    EXPECT_EQ(fit->frequency, c.achieved) << c.f;
  }
  EXPECT_FALSE(FitClock(0));
}

TEST(FitDefaultClockTest, FitsTheTypedInFrequency) {
  const std::string misc = "[misc]\n'SysFreq', TYPEIN_MODE, %s, 1, 'clock'%s\n1KHz, 20000KHz\n";
  struct Case {
    const char* value;
    const char* ext;
    std::int32_t after;
    std::uint8_t mode;
    std::uint16_t divisor;
  };
  const Case cases[] = {
      {"4000KHz", "", 4000000, kClockDivided, 5},
      {"5000KHz", "", 4800000, kClockDivided, 4},
      {"5000KHz", ", EXT", 5000000, kClockExternal, 0},
      {"0KHz", "", 0, kClockExternal, 0},  // nothing reaches 0 Hz
  };
  for (const Case& c : cases) {
    char text[256];
    std::snprintf(text, sizeof text, misc.c_str(), c.value, c.ext);
    OptionModel m = Parse(text);
    m.clockMode = kClock32K;
    FitDefaultClock(m);
    EXPECT_EQ(m.miscItems[0].value, c.after) << text;
    EXPECT_EQ(m.clockMode, c.mode) << text;
    EXPECT_EQ(m.clockDivisor, c.divisor) << text;
  }
}

const std::string kChoices =
    "[body]\n'T', 0, 0, 0\noption_code 0, 0, 0, 0\n"
    "'Watchdog', 0, 1, non_io_item, 2, 'w'\n0, 'Off'\n1, 'On'\n"
    "'Clock', 0, 6, non_io_item, 3, 'c'\n0, 'Slow'\n2, 'Fast', 'Watchdog' = 1\n4, 'Fastest', 'Watchdog' = 1\n"
    "'Lock', 1, 3, non_io_item, 2, 'l'\n1, 'One', 'Watchdog' = 7\n2, 'Two', 'Watchdog' = 7\n"
    "'Div', 2, 0Fh, internal_item, 3, 6\n1, {2}, 'two'\n2, {6}, 'six'\n3, {6}, 'six again'\n"
    "'Near', 3, 0Fh, internal_item, 2, 'Speed'\n4, {4}, 'four'\n7, {7}, 'seven'\n"
    "'Speed', 4, 0FFh, non_io_item, 1, 's'\n9, {5}, 'five'\n"
    "[misc]\n'Volt', TYPEIN_MODE, 1V, 2, 'v'\n4V, 5V, 'Watchdog' = 1\n2V, 3V\n"
    "'Mode', NON_TYPEIN_MODE, 0, 2, 'm'\n'one'\n'two'\n";

TEST(InitSelectionsTest, DefaultsFollowTheDependencies) {
  Messages messages;
  OptionModel m = Parse(kChoices);
  ExpandPins(m);
  BodyOption& clock = *FindBodyOption(m, "Clock");
  clock.selected = 2;  // Fastest, which needs the watchdog on
  InitSelections(m, false);
  StoreSelections(m);
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
  EXPECT_FALSE(clock.selections[2].enabled);
  EXPECT_EQ(clock.selected, 0);
  EXPECT_EQ(m.optionBytes[0], 0);
  // No selection of Lock is enabled: the first one becomes so.
  const BodyOption& lock = *FindBodyOption(m, "Lock");
  EXPECT_TRUE(lock.selections[0].enabled);
  EXPECT_EQ(m.optionBytes[1], 1);
  // The enabled selection of Volt takes over and brings the value to the top of its range.
  EXPECT_EQ(m.miscItems[0].selected, 1);
  EXPECT_EQ(m.miscItems[0].value, 3000);
  // Div: the first selection computing its internal value 6.
  EXPECT_EQ(FindBodyOption(m, "Div")->selected, 1);
  EXPECT_EQ(m.optionBytes[2], 2);
  // Near follows Speed's computed value 5: four is nearest.
  EXPECT_EQ(FindBodyOption(m, "Near")->selected, 0);
  EXPECT_EQ(m.optionBytes[3], 4);
  EXPECT_EQ(m.optionBytes[4], 9);

  // With the watchdog on, Fastest stays chosen.
  FindBodyOption(m, "Watchdog")->selected = 1;
  clock.selected = 2;
  InitSelections(m, false);
  EXPECT_EQ(clock.selected, 2);
  EXPECT_EQ(m.optionBytes[0], 1 | 4);
}

TEST(InitSelectionsTest, AnOptionFileChoosesByCode) {
  OptionModel m = Parse(kChoices);
  m.loadedOptionBytes = {1 | 4, 2, 0, 0, 9};
  ExpandPins(m);
  Messages messages;
  MapOptionFile(m);
  InitSelections(m, true);
  StoreSelections(m);
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
  EXPECT_EQ(FindBodyOption(m, "Watchdog")->selected, 1);
  EXPECT_EQ(FindBodyOption(m, "Clock")->selected, 2);
  EXPECT_EQ(m.optionBytes[0], 5);
}

// A typed-in value an option file holds is kept as it stands while its
// selection stays enabled, inside the range or not (the dialog asks the user
// about it). Only when the selection gives way to another does the value come
// into the new range, at its top.
TEST(InitSelectionsTest, ATypedInValueFromAFileIsKeptUnlessItsSelectionGivesWay) {
  const auto line = [](const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; };
  const struct {
    const char* volt;
    std::uint8_t watchdog;  // on: the 4 V to 5 V selection is open
    std::int32_t value;
  } cases[] = {
      {"Volt=2.500V", 0, 2500},  {"Volt=2V", 0, 2000},     {"Volt=3V", 0, 3000},
      {"Volt=9V", 0, 3000},      {"Volt=0.5V", 0, 3000},   {"Volt=99999999999V", 0, 3000},
      {"Volt=4.5V", 1, 4500},    {"Volt=9V", 1, 9000},     {"Volt=2.5V", 1, 2500},
  };
  for (const auto& c : cases) {
    OptionModel m = Parse(kChoices);
    m.loadedOptionBytes = {c.watchdog, 1, 2, 4, 9};
    m.optionText = line(c.volt);
    ExpandPins(m);
    Messages messages;
    MapOptionFile(m);
    InitSelections(m, true);
    const MiscItem& volt = m.miscItems[0];
    EXPECT_EQ(volt.value, c.value) << c.volt << " watchdog " << int(c.watchdog);
  }
}

// When the selected range gives way, every enabled one takes the value in
// turn, in the configuration's order: one outside a range goes to its top, and
// the last enabled range stays selected with what the ones before it left.
TEST(InitSelectionsTest, ASelectionThatGivesWayPassesTheValueThroughEveryEnabledOne) {
  const struct {
    const char* ranges;  // after the first, 4 V to 5 V, which the watchdog being off closes
    const char* value;
    std::int32_t after;
    std::int32_t selected;
  } cases[] = {
      {"2V, 3V\n1V, 5V\n", "9V", 3000, 2},   {"2V, 3V\n1V, 5V\n", "0.5V", 3000, 2},
      {"2V, 3V\n1V, 5V\n", "4.5V", 3000, 2}, {"2V, 3V\n1V, 5V\n", "2.5V", 2500, 2},
      {"1V, 5V\n2V, 3V\n", "9V", 3000, 2},   {"1V, 5V\n2V, 3V\n", "0.5V", 3000, 2},
      {"1V, 5V\n2V, 3V\n", "1.5V", 3000, 2}, {"1V, 5V\n2V, 3V\n", "2.5V", 2500, 2},
      {"2V, 3V\n6V, 7V, 'Watchdog' = 1\n", "9V", 3000, 1},  // a closed one after it takes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ranges) + " " + c.value);
    std::string text = kChoices;
    const std::string old = "'Volt', TYPEIN_MODE, 1V, 2, 'v'\n4V, 5V, 'Watchdog' = 1\n2V, 3V\n";
    text.replace(text.find(old), old.size(),
                 std::string("'Volt', TYPEIN_MODE, ") + c.value + ", 3, 'v'\n4V, 5V, 'Watchdog' = 1\n" + c.ranges);
    OptionModel m = Parse(text);
    ExpandPins(m);
    Messages messages;
    InitSelections(m, false);
    const MiscItem& volt = m.miscItems[0];
    EXPECT_EQ(volt.value, c.after);
    EXPECT_EQ(volt.selected, c.selected);
  }
}

TEST(MapOptionFileTest, AppliesTheTextLinesUntilOneFails) {
  struct Case {
    std::string lines;
    std::vector<std::string> shown;
    std::int32_t volt, mode;
  };
  const auto line = [](const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; };
  const Case cases[] = {
      {line("Volt=2.500V") + line("mode=TWO"), {}, 2500, 1},
      {line("Volt=External"), {}, 1000, 0},  // no number: the value stays
      {line("Speed=1") + line("Mode=two"), {"Error: Unrecognized option: Speed (OptBodyCod2OptSel)"}, 1000, 0},
      {line("Mode=three") + line("Volt=2V"), {"CFG : Opt code cannot map to cfg file!"}, 1000, 0},
  };
  for (const Case& c : cases) {
    OptionModel m = Parse(kChoices);
    m.loadedOptionBytes = {0, 1, 2, 4, 9};
    m.optionText = c.lines;
    ExpandPins(m);
    Messages messages;
    MapOptionFile(m);
    EXPECT_EQ(messages.shown, c.shown) << c.lines;
    EXPECT_EQ(m.miscItems[0].value, c.volt) << c.lines;
    EXPECT_EQ(m.miscItems[1].selected, c.mode) << c.lines;
  }
}

TEST(MapOptionFileTest, CodesMustNameSelections) {
  OptionModel m = Parse(kChoices);
  m.loadedOptionBytes = {6, 1};  // Clock 6 is no selection
  m.clockMode = kClockDivided;
  ExpandPins(m);
  Messages messages;
  MapOptionFile(m);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"CFG : Opt code cannot map to cfg file (OptBodyCod2OptSel)!"});
  EXPECT_EQ(m.clockMode, kClockDivided);  // mapping stopped before the clock

  m.loadedOptionBytes = {0, 1, 0, 0, 9};
  MapOptionFile(m);  // no text block: the external clock
  EXPECT_EQ(m.clockMode, kClockExternal);
  EXPECT_EQ(m.sysFreqSource, kClockExternal);
}

}  // namespace
}  // namespace options
