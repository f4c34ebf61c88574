// Loading a chip configuration file into CMCUConfig.
#include "mcu_config.h"

#include <gtest/gtest.h>

#include "build_fixture.h"
#include "created_names.h"

namespace studio {
namespace {

// The default chip as the installation ships it, cut to what the IDE reads.
constexpr const char* kChip =
    "; test chip\r\n"
    "[version] 1.0, 4\r\n"
    "[body]\r\n"
    "'VK58G21', 100h, 4000h, 4100h\r\n"
    "'voice', 1, 5000h\r\n"
    "[ev_chip]\r\n"
    "'VK58E21', 00h, 80h, 1, 0001h\r\n"
    "[program]\r\n"
    "ROM, 0, 1FFFh, 16\r\n"
    "STACK, 8\r\n"
    "BANK, 0, 0080h, 00FFh\r\n"
    "BANK, 1, 0100h, 01FFh\r\n"
    "REG, 'STATUS', 0003h, '0=C, 1=DC, 2=Z'\r\n"
    "REG, 'PORTA', 0005h\r\n"
    "LCD, 10, 20\r\n"
    "FPGA, 'gate', 7\r\n"
    "OTPOnly\r\n"
    "EEDATA, 0F000h, 0F0FFh, 256\r\n"
    "CONVERT, Conv1, Conv2\r\n"
    "CONVERT, Zed\r\n";

// Fixture whose Load writes the text as chip file VK58G21 and loads it from prog/Bin into the one
// config_ of the test. A later Load in the same test sees whatever the earlier one left. The
// loader makes its plain copies under "tmp", and the tests check that folder is empty again
// afterwards.
class McuConfigTest : public testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    UseTmp("tmp");
  }
  // Returns the load status: kMcuLoaded, one of the error codes, or an OR of the missing-line
  // flags.
  std::int32_t Load(const std::string& plainText) {
    WriteChip("VK58G21", plainText);
    return config_.Load(QStringLiteral("VK58G21"), QPath("prog/Bin"));
  }
  const McuDescription& D() const { return config_.Description(); }

  CMCUConfig config_;
};

TEST_F(McuConfigTest, TheShippedChipLoadsEveryValue) {
  EXPECT_FALSE(config_.LoadStatus());
  EXPECT_EQ(config_.EepromDataMode(), -1);
  // Before this load, LoadStatus is false and the EEDATA mode is -1; both take the new values only
  // on success.
  ASSERT_EQ(Load(kChip), kMcuLoaded);
  EXPECT_EQ(config_.LoadStatus(), kMcuLoaded);
  EXPECT_EQ(D().version, 1);
  EXPECT_EQ(D().versionNumber, 4u);
  EXPECT_EQ(D().romStart, 0);
  EXPECT_EQ(D().romEnd, 0x1FFF);
  EXPECT_EQ(D().romBitWidth, 16);
  EXPECT_EQ(D().stackDepth, 8);
  // BANK 0 and BANK 1 give two entries in the map, and the higher of the two numbers, 1, becomes
  // highestBank.
  EXPECT_EQ(D().ramMap.GetCount(), 2u);
  EXPECT_EQ(D().ramMap.Lookup(1)->start, 0x100);
  EXPECT_EQ(D().ramMap.Lookup(1)->end, 0x1FF);
  EXPECT_EQ(D().highestBank, 1u);
  ASSERT_EQ(D().registers.size(), 2u);
  EXPECT_EQ(D().registers[0].name, "STATUS");
  EXPECT_EQ(D().registers[0].address, 3);
  // The bit text '0=C, 1=DC, 2=Z' is split by number, so bit 1 holds "DC". PORTA has no bit text,
  // so its bit 0 has no value.
  EXPECT_EQ(D().registers[0].bits[1], "DC");
  EXPECT_FALSE(D().registers[1].bits[0]);
  EXPECT_EQ(D().voicePresent, 1);
  EXPECT_EQ(D().voiceValue, 0x5000);
  EXPECT_EQ(D().lcdPresent, 1);
  EXPECT_EQ(D().lcdValues[1], 20);
  EXPECT_EQ(D().fpgaPresent, 1);
  EXPECT_EQ(D().fpgaName, "gate");
  EXPECT_EQ(D().fpgaValue, 7);
  EXPECT_EQ(D().remotePresent, 0);
  EXPECT_EQ(D().otpOnly, 1);
  EXPECT_EQ(D().padAndRegInit, 0);
  EXPECT_EQ(config_.EepromDataMode(), 0);
  EXPECT_EQ(D().eepromDataValues[0], 0xF000);
  EXPECT_EQ(D().eepromDataThird, 256u);
  // The names are upper-cased, and the names of the later CONVERT line come first: "Conv1, Conv2"
  // then "Zed" give ZED, CONV1, CONV2.
  EXPECT_EQ(D().conversionNames, (QStringList{"ZED", "CONV1", "CONV2"}));
  // An id takes its high byte from the second field and its low byte from the third: 00h, 80h
  // gives 0x0080. Slots with no section read 0xFFFF.
  EXPECT_EQ(D().evChipIds[0], 0x0080);
  EXPECT_EQ(D().evChipIds[1], 0xFFFF);
  EXPECT_EQ(D().optionToolName, QStringLiteral("TRELLIS32.EXE"));
  // The plain copy is gone again.
  EXPECT_EQ(plat::testing::EntryCount(Path("tmp")), 0u);
}

// EEDATA with three numbers gives mode 0. A fourth number of 1 gives mode 1 and a fourth of 0
// gives mode 0. A fourth of 2, only two numbers, or no EEDATA line all give -1.
TEST_F(McuConfigTest, EeDataNumbersGiveTheMode) {
  struct Case {
    const char* line;
    std::int32_t mode;
  };
  const Case cases[] = {
      {"EEDATA, 1, 2, 3\r\n", 0},     {"EEDATA, 1, 2, 3, 1\r\n", 1}, {"EEDATA, 1, 2, 3, 0\r\n", 0},
      {"EEDATA, 1, 2, 3, 2\r\n", -1}, {"EEDATA, 1, 2\r\n", -1},      {"", -1},
  };
  for (const Case& c : cases) {
    // config_ is reused across cases, so a -1 case after a mode-1 case shows that a successful
    // load resets the mode.
    ASSERT_EQ(Load(std::string("[version] 1.0\r\n[program]\r\nROM, 0, 1, 16\r\nSTACK, 8\r\n") + c.line), kMcuLoaded);
    EXPECT_EQ(config_.EepromDataMode(), c.mode) << c.line;
    // The values are checked only for mode-0 cases with a line: "EEDATA, 1, 2, 3" gives second
    // value 2 and third 3.
    if (c.mode == 0 && *c.line) {
      EXPECT_EQ(D().eepromDataValues[1], 2);
      EXPECT_EQ(D().eepromDataThird, 3u);
    }
  }
}

// Each failing case sets the bad-register status alone. The '1=A, 1=B' case also lacks ROM and
// STACK, yet expects kMcuBadRegister without the missing-line flags. "ROM, 0, 1" lacks the width,
// so it counts as no ROM.
TEST_F(McuConfigTest, LoadStatusOfDamagedAndIncompleteFiles) {
  struct Case {
    const char* text;
    std::int32_t status;
  };
  const Case cases[] = {
      {"[program]\r\nROM, 0, 1, 16\r\nSTACK, 8\r\n[version] 1.0\r\n", kMcuBadText},  // [PROGRAM] before [Version]
      {"[version] x\r\n[program]\r\n", kMcuBadText},
      {"[version] 1.0\r\n[body]\r\n", kMcuBadText},
      {"[version] 1.0\r\n[program]\r\nSTACK, 8\r\n", kMcuNoRom},
      {"[version] 1.0\r\n[program]\r\nROM, 0, 1\r\n", kMcuNoRom | kMcuNoStack},
      {"[version] 1.0\r\n[program]\r\nROM, 0, 1, 16\r\nSTACK, 8\r\nREG, 'A', 1\r\nREG, 'S', 3, '8=X'\r\n",
       kMcuBadRegister},
      {"[version] 1.0\r\n[program]\r\nREG, 'S', 3, '1=A, 1=B'\r\n", kMcuBadRegister},
      {"[version] 1.0\r\n[program]\r\nROM, 0, 1, 16\r\nSTACK, 8\r\nREG, 'ABCDEFGHIJKLMNOPQRST', 3\r\n",
       kMcuBadRegister},  // a name of 20 characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.text), c.status) << c.text;
    // A bad REG line empties the whole register list, including an earlier valid REG such as 'A',
    // 1.
    if (c.status == kMcuBadRegister) {
      EXPECT_TRUE(D().registers.empty()) << c.text;
    }
  }
}

// A 19-character name is accepted, while the 20-character name above is refused. Bit text of 107
// characters ("0=" plus 105) is accepted and keeps the 105 after "0=". One more character is
// refused.
TEST_F(McuConfigTest, RegisterNameAndBitTextLimits) {
  const std::string name19(19, 'N');
  std::string bits107 = "0=" + std::string(105, 'b');
  const std::string base = "[version] 1.0\r\n[program]\r\nROM, 0, 1, 16\r\nSTACK, 8\r\n";
  ASSERT_EQ(Load(base + "REG, '" + name19 + "', 3, '" + bits107 + "'\r\n"), kMcuLoaded);
  ASSERT_EQ(D().registers.size(), 1u);
  EXPECT_EQ(D().registers[0].bits[0]->size(), 105u);
  EXPECT_EQ(Load(base + "REG, 'R', 3, '" + bits107 + "b'\r\n"), kMcuBadRegister);
}

// Only the first [body] (empty) and the first [program] (ROM and STACK) are read. The voice,
// remote, LCD, FPGA, OTPOnly, EEDATA and CONVERT lines in the repeated sections leave their
// defaults.
TEST_F(McuConfigTest, OnlyTheFirstBodyAndProgramSectionsCount) {
  ASSERT_EQ(Load("[version] 1.0\r\n[body]\r\n[program]\r\nROM, 0, 1, 16\r\nSTACK, 8\r\n"
                 "[body]\r\n'voice', 1, 2\r\n'remote', 3, 4\r\n"
                 "[program]\r\nLCD, 1, 2\r\nFPGA, 'x', 1\r\nOTPOnly\r\nEEDATA, 1, 2, 3\r\nCONVERT, A\r\n"),
            kMcuLoaded);
  EXPECT_EQ(D().voicePresent, 0);
  EXPECT_EQ(D().remotePresent, 0);
  EXPECT_EQ(D().lcdPresent, 0);
  EXPECT_EQ(D().fpgaPresent, 0);
  EXPECT_EQ(D().otpOnly, 0);
  EXPECT_EQ(config_.EepromDataMode(), -1);
  EXPECT_TRUE(D().conversionNames.isEmpty());
}

// The second BANK 3 replaces the first, so start is 30. "BANK, 1, 2" has too few fields and ends
// bank reading, so BANK 7 is never stored: one entry, highest 3.
TEST_F(McuConfigTest, BanksEndAtTheFirstShortLineAndRepeatedNumbersReplace) {
  ASSERT_EQ(Load("[version] 1.0\r\n[program]\r\nROM, 0, 1, 16\r\nSTACK, 8\r\n"
                 "BANK, 3, 10, 20\r\nBANK, 3, 30, 40\r\nBANK, 1, 2\r\nBANK, 7, 1, 2\r\n"),
            kMcuLoaded);
  EXPECT_EQ(D().ramMap.GetCount(), 1u);
  EXPECT_EQ(D().ramMap.Lookup(3)->start, 30);
  EXPECT_EQ(D().highestBank, 3u);
}

// ev_chip sections fill slots in order, whatever the case of the section name and wherever
// [program] falls. 106H keeps only its low byte 06, giving 0x0506. The remaining 13 of the 16
// slots stay 0xFFFF.
TEST_F(McuConfigTest, ThreeEvChipSectionsFillThreeSlots) {
  ASSERT_EQ(Load("[version] 1.0\r\n[ev_chip]\r\n'a', 1, 2\r\n[program]\r\nROM, 0, 1, 16\r\nSTACK, 8\r\n"
                 "[EV_CHIP]\r\n'b', 3, 4\r\n[ev_chip]\r\n'c', 5, 106H\r\n"),
            kMcuLoaded);
  EXPECT_EQ(D().evChipIds[0], 0x0102);
  EXPECT_EQ(D().evChipIds[1], 0x0304);
  EXPECT_EQ(D().evChipIds[2], 0x0506);  // only the low byte of the third field
  for (std::size_t i = 3; i < 16; ++i) EXPECT_EQ(D().evChipIds[i], 0xFFFF) << i;
}

// padAndRegInit is 1 when [pad] comes before [RegInit], even with another section between them.
// The reverse order gives 0.
TEST_F(McuConfigTest, PadFollowedByRegInit) {
  const std::string base = "[version] 1.0\r\n[program]\r\nROM, 0, 1, 16\r\nSTACK, 8\r\n";
  ASSERT_EQ(Load(base + "[pad]\r\n[x]\r\n[RegInit]\r\n"), kMcuLoaded);
  EXPECT_EQ(D().padAndRegInit, 1);
  ASSERT_EQ(Load(base + "[RegInit]\r\n[pad]\r\n"), kMcuLoaded);
  EXPECT_EQ(D().padAndRegInit, 0);
}

// After a good load, three loads fail with kMcuNoFile: an absent chip, a file whose check value
// fails, and a name with path parts. None of them touches the mode, the registers or "tmp", but
// the chip name takes the requested one.
TEST_F(McuConfigTest, AFailedLoadKeepsTheLastDescription) {
  ASSERT_EQ(Load(kChip), kMcuLoaded);
  // Missing file, a file whose check value fails, a chip name that is no file name.
  EXPECT_EQ(config_.Load(QStringLiteral("VK99"), QPath("prog/Bin")), kMcuNoFile);
  EXPECT_EQ(config_.ChipName(), QStringLiteral("VK99"));
  std::string damaged = Read("prog/Bin/VK58G21.CFG");
  // Adding one to the last stored byte is enough to make the check value fail.
  damaged.back() = static_cast<char>(damaged.back() + 1);
  Write("prog/Bin/VK58G21.CFG", damaged);
  EXPECT_EQ(config_.Load(QStringLiteral("VK58G21"), QPath("prog/Bin")), kMcuNoFile);
  // x.CFG is a copy of the stored chip file, so the failure of "../Bin/x" comes from the name
  // alone.
  Write("prog/Bin/x.CFG", Read("prog/Bin/VK58G21.CFG"));
  EXPECT_EQ(config_.Load(QStringLiteral("../Bin/x"), QPath("prog/Bin")), kMcuNoFile);
  EXPECT_EQ(config_.EepromDataMode(), 0);
  EXPECT_EQ(D().registers.size(), 2u);
  EXPECT_EQ(plat::testing::EntryCount(Path("tmp")), 0u);
}

// The plain copy's name is new each time, so nobody can take it (or all of them) first.
TEST_F(McuConfigTest, ThePlainCopysNameCannotBeForeseen) {
  // Each of the two loads creates exactly one entry in "tmp". The two names must differ, and
  // neither may remain.
  std::vector<std::string> names;
  for (int load = 0; load < 2; ++load)
    for (const std::string& name : plat::testing::CreatedNames(Path("tmp"), [&] { EXPECT_EQ(Load(kChip), kMcuLoaded); }))
      names.push_back(name);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(plat::testing::EntryCount(Path("tmp")), 0u);
}

// With no earlier successful load, a missing file leaves the mode at its starting -1.
TEST_F(McuConfigTest, MissingFileBeforeAnyLoadLeavesModeMinusOne) {
  EXPECT_EQ(config_.Load(QStringLiteral("VK58G21"), QPath("prog/Bin")), kMcuNoFile);
  EXPECT_EQ(config_.EepromDataMode(), -1);
}

// The lookup ignores case and returns the file name as it is on disk. A chip name with no matching
// file gives an empty string.
TEST_F(McuConfigTest, ConfigPathFindsTheFileWithoutRegardToCase) {
  WriteChip("vk58g21", kChip);
  EXPECT_EQ(CMCUConfig::GetConfigPath(QStringLiteral("VK58G21"), QPath("prog/Bin")), QPath("prog/Bin/vk58g21.CFG"));
  EXPECT_EQ(CMCUConfig::GetConfigPath(QStringLiteral("VK 1"), QPath("prog/Bin")), QString());
}

}  // namespace
}  // namespace studio
