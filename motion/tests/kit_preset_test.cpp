/*
 * Checks how LoadKitPreset fills the shared StartPositions and PositionLimits and the caller's
 * KitEnableFlags from Preset.ini, picking sections by kit. It also checks the RobV2 setting, the
 * lookup of module kind names and the standard kit test. The cases fix the defaults: limits from
 * 800 to 2200, a start of 1500 and every channel off.
 */
#include <gtest/gtest.h>

#include "common/motion_strings.h"
#include "kits/kit_preset.h"
#include "kits/kit_table.h"
#include "motion_fixture.h"

namespace motion {
namespace {

class KitPresetTest : public ::testing::Test {
 protected:
  // These tables are shared and outlive a test, so each test starts from empty ones; the folder
  // member is already built and points the program at a fresh directory.
  void SetUp() override {
    StartPositions() = {};
    PositionLimits() = {};
  }
  void WritePreset(const char* text) { folder.WriteFile("Preset.ini", text); }
  test::ProgramFolderFixture folder;
  KitEnableFlags flags;
};

TEST_F(KitPresetTest, WithoutTheFileEveryChannelStartsInTheMiddleAndOff) {
  LoadKitPreset(kit::kHexapod, flags);
  for (int m = 0; m < 2; ++m) {
    EXPECT_EQ(PositionLimits().lowest[m], 800);
    EXPECT_EQ(PositionLimits().highest[m], 2200);
    for (int r = 0; r < kRows; ++r) {
      EXPECT_EQ(StartPositions()[m][r], 1500);
      EXPECT_EQ(flags.enabled[m][r], 0);
    }
  }
  EXPECT_EQ(flags.module1Enabled, 0);
}

// Per these cases a limit holds from 499 to 2500: 499 and 2500 are kept, while 498 and 2501 fall
// back, and each bound falls back on its own.
TEST_F(KitPresetTest, LimitsOutsideTheirRangeFallBackToTheDefaults) {
  struct Case {
    const char* limitation;
    int lowest0, highest0, lowest1, highest1;
  } cases[] = {
      {"min0=300\r\n", 800, 2200, 800, 2200},
      {"max1=3000\r\n", 800, 2200, 800, 2200},
      {"min0=499\r\nmax0=2500\r\nmin1=498\r\nmax1=2501\r\n", 499, 2500, 800, 2200},
      {"min0=1000\r\nmax1=1900\r\n", 1000, 2200, 800, 1900},
      // A limit past the servos' range on its other side is no limit either:
      // every position the page sends lies between the two.
      {"min0=2501\r\nmin1=2147483647\r\n", 800, 2200, 800, 2200},
      {"max0=498\r\nmax1=-1\r\n", 800, 2200, 800, 2200},
      {"min0=4294967295\r\nmax0=0x7FFFFFFF\r\n", 800, 2200, 800, 2200},
      // Past 32 bits is past the range, not the small number it wraps round to.
      {"min0=4294968096\r\nmax1=4294969296\r\n", 800, 2200, 800, 2200},
  };
  // Each load starts again from the defaults: after the case that sets min0=1000, the next case
  // names no min0 and expects 800.
  for (const Case& c : cases) {
    WritePreset((std::string("[Limitation]\r\n") + c.limitation).c_str());
    LoadKitPreset(kit::kDefault, flags);
    EXPECT_EQ(PositionLimits().lowest[0], c.lowest0) << c.limitation;
    EXPECT_EQ(PositionLimits().highest[0], c.highest0) << c.limitation;
    EXPECT_EQ(PositionLimits().lowest[1], c.lowest1) << c.limitation;
    EXPECT_EQ(PositionLimits().highest[1], c.highest1) << c.limitation;
  }
}

// min0=1000 gives module 0 limits of 1000 to 2200, whose middle is 1600, so ch0=900 and ch1=2300
// start at 1600 and ch2=1200 stays; the all row's padded values are trimmed, and a value on a
// limit, like 1000 or 2200, is kept.
TEST_F(KitPresetTest, APositionOutsideTheLimitsStartsInTheirMiddle) {
  WritePreset(
      "[Limitation]\r\nmin0=1000\r\n"
      "[Init0]\r\nch0=900,1\r\nch1=2300,0\r\nch2=1200,1\r\nall= 1000 , 1 \r\n"
      "[Init1]\r\nch15=2200,1\r\n");
  LoadKitPreset(kit::kDefault, flags);
  EXPECT_EQ(StartPositions()[0][0], 1600);
  EXPECT_EQ(flags.enabled[0][0], 1);
  EXPECT_EQ(StartPositions()[0][1], 1600);
  EXPECT_EQ(StartPositions()[0][2], 1200);
  EXPECT_EQ(StartPositions()[0][kAllRow], 1000);
  EXPECT_EQ(flags.enabled[0][kAllRow], 1);
  EXPECT_EQ(StartPositions()[1][15], 2200);
  EXPECT_EQ(flags.module1Enabled, 1);
}

// Each kit reads its own per-module sections, and a later load overwrites what the earlier kit
// set.
TEST_F(KitPresetTest, EachKitReadsItsOwnSections) {
  WritePreset(
      "[HEX0]\r\nch3=1100,1\r\n[HEX1]\r\nch4=1200,1\r\n"
      "[ROB0V2]\r\nch3=1300,1\r\n[ROB0]\r\nch3=1400,1\r\n");
  LoadKitPreset(kit::kHexapod, flags);
  EXPECT_EQ(StartPositions()[0][3], 1100);
  EXPECT_EQ(StartPositions()[1][4], 1200);
  LoadKitPreset(kit::kRobotV2, flags);
  EXPECT_EQ(StartPositions()[0][3], 1300);
  LoadKitPreset(kit::kRobot, flags);
  EXPECT_EQ(StartPositions()[0][3], 1400);
  // An unknown kit has no sections: everything takes its default.
  LoadKitPreset(9, flags);
  EXPECT_EQ(StartPositions()[0][3], 1500);
  EXPECT_EQ(flags.enabled[0][3], 0);
}

// Kit 1 reads [6DOF0]. A position that is not a number keeps the old value, though the flag after
// its comma is still read; a flag that is not a number keeps the old flag.
TEST_F(KitPresetTest, ValuesThatAreNotNumbersLeaveWhatWasThere) {
  flags.enabled[0][1] = 1;
  flags.enabled[0][2] = 1;
  StartPositions()[0][0] = 1234;
  StartPositions()[0][3] = 100;  // not a number and outside: the middle
  WritePreset("[6DOF0]\r\nch0=abc,1\r\nch1=1700\r\nch2=1800,x\r\nch3=,0\r\n");
  LoadKitPreset(1, flags);
  EXPECT_EQ(StartPositions()[0][0], 1234);
  EXPECT_EQ(flags.enabled[0][0], 1);
  EXPECT_EQ(StartPositions()[0][1], 1700);
  EXPECT_EQ(flags.enabled[0][1], 1);  // no comma: the flag stays
  EXPECT_EQ(StartPositions()[0][2], 1800);
  EXPECT_EQ(flags.enabled[0][2], 1);
  EXPECT_EQ(StartPositions()[0][3], 1500);
  EXPECT_EQ(flags.enabled[0][3], 0);
}

// The setting is appended as a new section, and the earlier lines are kept as they were.
TEST_F(KitPresetTest, RobotVersion2IsRememberedInTheSettingSection) {
  WritePreset("[Limitation]\r\nmin0=900\r\n");
  EXPECT_FALSE(RobotVersion2Preset());
  WriteRobotVersion2Preset();
  EXPECT_TRUE(RobotVersion2Preset());
  EXPECT_EQ(folder.ReadFile("Preset.ini"), "[Limitation]\r\nmin0=900\r\n[Setting]\r\nRobV2=1\r\n");
}

// Lookup ignores case, and unknown names and the empty string give kUnknown.
TEST(ModuleKinds, NamesTurnBackIntoTheirNumbers) {
  EXPECT_EQ(ModuleKindOfText("Off"), kind::kOff);
  EXPECT_EQ(ModuleKindOfText("servo strider a"), kind::kStriderA);
  EXPECT_EQ(ModuleKindOfText("Servo Helmsman 8"), kind::kHelmsman8);
  EXPECT_EQ(ModuleKindOfText("Servo Helmsman 64"), kind::kUnknown);
  EXPECT_EQ(ModuleKindOfText(""), kind::kUnknown);
}

// The arguments after the kit are the two modules' kinds: a hexapod needs StriderA on both, while
// the robot and default kits take Off as the second.
TEST(ModuleKinds, AKitIsStandardOnlyWithItsOwnModules) {
  EXPECT_TRUE(IsStandardKit(kit::kRobot, kind::kHelmsman16, kind::kOff));
  EXPECT_FALSE(IsStandardKit(kit::kRobot, kind::kStriderA, kind::kOff));
  EXPECT_TRUE(IsStandardKit(kit::kHexapod, kind::kStriderA, kind::kStriderA));
  EXPECT_FALSE(IsStandardKit(kit::kHexapod, kind::kStriderA, kind::kOff));
  EXPECT_TRUE(IsStandardKit(kit::kMiniHexapod, kind::kHelmsman32, kind::kHelmsman32));
  EXPECT_TRUE(IsStandardKit(kit::kDefault, kind::kStriderA, kind::kOff));
  EXPECT_FALSE(IsStandardKit(2, kind::kStrider8, kind::kOff));
}

}  // namespace
}  // namespace motion
