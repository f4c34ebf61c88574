/*
 * Checks that the chip configuration parser fills an OptionModel from the shared fixture text,
 * reports each bad line with its line number, and rejects any line that would overrun a model
 * limit. It also checks that a section hands its ending header line to the next section, and that
 * LoadChipConfig finds and decodes a scrambled file in a folder. Every test that looks at messages
 * holds a Messages object while parsing and then compares its shown list. It also checks the
 * mapping from result codes to texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "chip_fixture.h"
#include "support.h"
#include "toolshared/cfgcontainer.h"

namespace options {
namespace {

using test::kChipText;
using test::Messages;
using test::Parse;

TEST(ChipConfigTest, ReadsEverySection) {
  Messages messages;
  const OptionModel m = Parse(kChipText);
  // The streamed front() is evaluated only when the check fails, so it is never reached on an
  // empty list.
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
  EXPECT_EQ(m.cfgMajor, 1);
  EXPECT_EQ(m.cfgMinor, 2);
  EXPECT_EQ(m.releaseKind, 3);
  EXPECT_EQ(m.opnMajor, 1);
  EXPECT_EQ(m.opnMinor, 2);
  EXPECT_EQ(m.warningText, "Mind the pins");
  EXPECT_EQ(m.chipName, "TC01");
  EXPECT_EQ(m.programOffset, 0x200u);
  EXPECT_EQ(m.programSize, 0x1000u);
  EXPECT_EQ(m.optionOffset, 0x1100u);
  EXPECT_TRUE(m.remote.present);
  EXPECT_FALSE(m.voice.present);
  EXPECT_EQ(m.remote.offset, 0x3000u);
  ASSERT_EQ(m.optionSize, 4);
  EXPECT_EQ(m.optionBytes[2], 0xFF);

  ASSERT_EQ(m.bodyOptions.size(), 3u);
  const BodyOption& clock = m.bodyOptions[2];
  EXPECT_EQ(clock.name, "Clock");
  EXPECT_EQ(clock.mask, 6);
  EXPECT_EQ(clock.kind, kNonIoItem);
  EXPECT_EQ(clock.description, "Clock divider");
  ASSERT_EQ(clock.selections.size(), 3u);
  EXPECT_EQ(clock.selections[2].value, 4);
  EXPECT_EQ(clock.selections[2].description, "Fastest");
  // 'Watchdog' = 1 AND 'Mode' = 1.0
  const TokenList& dep = clock.selections[2].dependency;
  // The seven tokens are 'Watchdog', =, 1, AND, 'Mode', = and 1.0, so AND sits at index 3 and the
  // decimal at index 6. The decimal is held in thousandths, so 1.0 becomes 1000.
  ASSERT_EQ(dep.size(), 7u);
  EXPECT_EQ(dep[3].kind, TokenKind::kAndOp);
  EXPECT_EQ(dep[6].kind, TokenKind::kDecimal);
  EXPECT_EQ(dep[6].value, 1000);
  EXPECT_EQ(m.bodyOptions[1].kind, kIoItem);

  ASSERT_EQ(m.miscItems.size(), 2u);
  EXPECT_EQ(m.miscItems[0].value, 4000000);
  EXPECT_EQ(m.miscItems[0].unit, "KHz");
  EXPECT_EQ(m.miscItems[0].selections[0].minimum, 32000);
  EXPECT_EQ(m.miscItems[0].selections[0].maximum, 20000000);
  EXPECT_EQ(m.sysFreqSource, 0);  // no EXT
  ASSERT_EQ(m.miscItems[1].selections.size(), 2u);
  EXPECT_EQ(m.miscItems[1].selections[0].description, "Normal");
  EXPECT_EQ(m.miscItems[1].selections[1].dependency.size(), 3u);

  // The second EV chip's socket 1 does not pass the filter 0.
  ASSERT_EQ(m.evChips.size(), 1u);
  const EvChip& ev = m.evChips[0];
  EXPECT_EQ(ev.name, "TE01");
  EXPECT_EQ(ev.id, 0x80);
  EXPECT_EQ(ev.version, 2);
  EXPECT_EQ(ev.type, 3);
  EXPECT_EQ(ev.optionBytes.size(), 16u);
  ASSERT_EQ(ev.options.size(), 2u);
  EXPECT_EQ(ev.options[1].pairs.size(), 2u);
  EXPECT_EQ(ev.options[1].pairs[1].evValue, 1);

  EXPECT_EQ(m.romEnd, 0x1FFF);
  EXPECT_EQ(m.romWidth, 16);
  EXPECT_EQ(m.stackDepth, 8);
  EXPECT_TRUE(m.otpOnly);
  ASSERT_EQ(m.banks.size(), 1u);
  EXPECT_EQ(m.banks[0].end, 0xFF);
  ASSERT_EQ(m.registers.size(), 2u);
  EXPECT_EQ(m.registers[0].description, "0=C");
  EXPECT_EQ(m.registers[1].address, 5);
  EXPECT_EQ(m.fpgaName, "fp1");
  EXPECT_EQ(m.fpgaNumber, 3);
  EXPECT_EQ(m.lcd[2], 3);
  EXPECT_TRUE(m.eedataPresent);
  EXPECT_EQ(m.eedata[0], 0xF000u);
  EXPECT_EQ(m.eedata[1], 0xF0FFu);

  // The socket filter picks the other EV chip.
  const OptionModel other = Parse(kChipText, 1);
  ASSERT_EQ(other.evChips.size(), 1u);
  EXPECT_EQ(other.evChips[0].name, "TE99");
  // The chip kept by the filter is recorded with socket 0.
  EXPECT_EQ(other.evChips[0].socket, 0);
}

// Each message starts with "(Ln : N)" for the line being read, except the misc comma text and the
// [Warning] text, which carry none. A case with an empty list, such as a lone "[" or an unknown
// section followed by a later header, must raise nothing.
TEST(ChipConfigTest, ParseErrorsNameTheirLine) {
  // Without an option_code line the first option line would be read as the area line.
  const std::string body = "[body]\n'C', 0, 0, 0\noption_code 0\n'A', 0, 1, non_io_item, 2, 'a'\n0, 'x'\n";
  // A case pairs a configuration text with every message it must raise, in order.
  struct Case {
    std::string text;
    std::vector<std::string> shown;
  };
  // Some cases raise two messages: the OPN version case stops at its bad line and then reports "No
  // [" for the line after it, and an unclosed brace both fails the expression and leaves no
  // description. "||" is accepted as OR, while "&&", parentheses and XOR are rejected.
  const Case cases[] = {
      {"[version] 1, 4", {"(Ln : 1)CFG file has illegal version number"}},
      {"[version] 1.0, 4\n[version_opn]\n100.002",
       {"(Ln : 2)CFG file has illegal OPN version number", "(Ln : 3)No ["}},
      {"\n; comment\njunk", {"(Ln : 3)No ["}},
      {"[", {}},
      {"[nothing]\nanything\n[version] 2.0", {}},
      {"[body]\n'C', x, 10h, 20h", {"(Ln : 2)Program offset error!"}},
      {"[body]\n'C', 1, 'x', 20h", {"(Ln : 2)Program size error!"}},
      {"[body]\n'C', 1, 2\n'opt', 5, x", {"(Ln : 3)Option size error!"}},
      {"[body]\n5, 1, 2, 3", {"(Ln : 2)[Body] section error!", "(Ln : 2)No ["}},
      {"[body]\n'C', 1, 2, 3\n'voice', x, 1", {"(Ln : 3)Voice/Remote offset error!"}},
      {"[body]\n'C', 1, 2, 3\noption_code 1, x", {"(Ln : 3)CFG Format error!"}},
      {"[body]\n'C',0,0,0\noption_code 0\n'A', 0, 1, bad, 0, 'a'", {"(Ln : 4)Option Type error!"}},
      {"[body]\n'C',0,0,0\noption_code 0\n'A', x, 1, io_item, 0, 'a'", {"(Ln : 4)Option offset error!"}},
      {"[body]\n'C',0,0,0\noption_code 0\n'A', 0, x, io_item, 0, 'a'", {"(Ln : 4)option mask error!"}},
      {"[body]\n'C',0,0,0\noption_code 0\n'A', 0, 1, io_item, x, 'a'", {"(Ln : 4)Option Sel Count error!"}},
      {body + "x, 'y'", {"(Ln : 6)Configuration Option Selection value error"}},
      {body + "1", {"(Ln : 6)Selection description doesn't exist!"}},
      {body + "1, 'y', 'A' = 1 && 'A' = 0", {"(Ln : 6)dependence error!"}},
      {body + "1, 'y', 'A' = 1 AND 'A' = 0 || 'A' = 1", {}},
      {body + "1, 'y', ('A' = 1)", {"(Ln : 6)dependence error!"}},
      {body + "1, {'A' = 2}, 'y'", {"(Ln : 6)Expression Error!"}},
      {body + "1, {'A' * 2, 'y'", {"(Ln : 6)Expression Error!", "(Ln : 6)Selection description doesn't exist!"}},
      {"[misc]\n'M', BAD_MODE, 0, 0, 'm'", {"(Ln : 2)Misc mode error!"}},
      {"[misc]\n'M', TYPEIN_MODE, 4, 0, 'm'", {"(Ln : 2)Misc Default Value error!"}},
      {"[misc]\n'M', NON_TYPEIN_MODE, 0, x, 'm'", {"(Ln : 2)Select Count Error!"}},
      {"[misc]\n'M', TYPEIN_MODE, 1V, 1, 'm'\n1, 2V", {"(Ln : 3)Min value error!"}},
      {"[misc]\n'M', TYPEIN_MODE, 1V, 1, 'm'\n1V, 2", {"(Ln : 3)Max value error!"}},
      {"[misc]\n'M', NON_TYPEIN_MODE, 0, 1, 'm'\n'a' 'M' = 1", {"M : no ',' before dependence!"}},
      {"[misc]\n'M', NON_TYPEIN_MODE, 0, 1, 'm'\n'a', 'M' = 1 XOR 'M' = 2", {"(Ln : 3)Misc dependence error!"}},
      {"[warning]\n1, 'one'\n'two'\n[version] 1.0", {"Internal error in [Warning]!"}},
      {"[ev_chip]\n5, 0, 80h, 1, 1", {"(Ln : 2)EV Chip setting error!"}},
      {"[ev_chip]\n'E', x, 80h, 1, 1", {"(Ln : 2)EV socket error!"}},
      {"[ev_chip]\n'E', 0, 80h, 1, x", {"(Ln : 2)EV Type error!"}},
      {"[ev_chip]\n'E', 0, 80h, 1, 1\noption_code x", {"(Ln : 3)EV Option code Error!"}},
      {"[ev_chip]\n'E', 0, 80h, 1, 1\n'o', 0, 1, nothing, 1\n0, 0", {"(Ln : 3)EV option type error!"}},
      {"[ev_chip]\n'E', 0, 80h, 1, 1\n'o', 0, 1, io_item, 1\nx, y",
       {"(Ln : 4)EV value error!", "(Ln : 4)MCU value error!"}},
      {"[program]\nROM, 0, 1FFFh", {"(Ln : 2)Program section: ROM error"}},
      {"[program]\nREG, 'R'", {"(Ln : 2)Program section: REG error"}},
      {"[program]\nSTACK", {"(Ln : 2)Program section: STACK error"}},
  };
  // A fresh Messages per case keeps one case's messages out of the next comparison.
  for (const Case& c : cases) {
    Messages messages;
    Parse(c.text);
    EXPECT_EQ(messages.shown, c.shown) << c.text;
  }
}

// Joins n copies of piece with separator between them, so Repeat("1", 3, ", ") gives "1, 1, 1"; n
// of zero or less gives an empty string.
std::string Repeat(const std::string& piece, int n, const std::string& separator) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? separator : "") + piece;
  return out;
}

// Lines that would pass a limit of the model are rejected whole.
TEST(ChipConfigTest, LimitsRejectTheLine) {
  const std::string head = "[body]\n'C', 0, 0, 0\n";
  const std::string codes = head + "option_code 0\n";
  const std::string option = "'A', 0, 1, non_io_item, 2, 'a'\n";
  {
    Messages messages;
    const OptionModel m = Parse(head + "option_code " + Repeat("1", 1024, ", ") + "\noption_code 2\n");
    EXPECT_EQ(messages.shown, std::vector<std::string>{"(Ln : 4)CFG Format error!"});
    EXPECT_EQ(m.optionSize, 1024);
    EXPECT_EQ(m.optionBytes[1023], 1);
  }
  {
    Messages messages;
    const OptionModel m = Parse(codes + option + "0, {" + Repeat("1", 33, "+") + "}, 'long'\n1, {1+2}, 'short'\n");
    EXPECT_EQ(messages.shown, std::vector<std::string>{"(Ln : 5)Expression Error!"});
    ASSERT_EQ(m.bodyOptions.size(), 1u);
    ASSERT_EQ(m.bodyOptions[0].selections.size(), 1u);
    EXPECT_EQ(m.bodyOptions[0].selections[0].description, "short");
  }
  {
    Messages messages;
    // Seventeen comparisons joined by OR make the dependency too long, and the whole selection
    // line is dropped.
    const OptionModel m = Parse(codes + option + "0, 'x', " + Repeat("'A' = 1", 17, " OR ") + "\n");
    EXPECT_EQ(messages.shown, std::vector<std::string>{"(Ln : 5)dependence error!"});
    EXPECT_TRUE(m.bodyOptions[0].selections.empty());
  }
  {
    Messages messages;
    // For a misc selection, six comparisons are already refused.
    const OptionModel m =
        Parse("[misc]\n'M', NON_TYPEIN_MODE, 0, 1, 'm'\n'a', " + Repeat("'M' = 1", 6, " OR ") + "\n");
    EXPECT_EQ(messages.shown, std::vector<std::string>{"(Ln : 3)Misc dependence error!"});
    EXPECT_TRUE(m.miscItems[0].selections.empty());
  }
  {
    // A name too long for its field: the option and its selection lines go.
    Messages messages;
    const OptionModel m = Parse(codes + "'" + std::string(128, 'n') + "', 0, 1, non_io_item, 1, 'a'\n0, 'x'\n" + option);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"(Ln : 4)CFG Format error!"});
    ASSERT_EQ(m.bodyOptions.size(), 1u);
    EXPECT_EQ(m.bodyOptions[0].name, "A");
  }
  {
    Messages messages;
    std::string text;
    for (int i = 0; i < 6; ++i) text += "[ev_chip]\n'E" + std::to_string(i) + "', 0, 80h, 1, 1\n";
    text += "[ev_chip]\n'X', 0, 80h, 1, 1\noption_code " + Repeat("0", 257, ", ") + "\n";
    const OptionModel m = Parse(text);
    EXPECT_EQ(messages.shown,
              (std::vector<std::string>{"(Ln : 12)EV Chip setting error!", "(Ln : 14)EV Chip setting error!",
                                        "(Ln : 15)EV Option code Error!"}));
    EXPECT_EQ(m.evChips.size(), kMaxEvChips);
    EXPECT_EQ(m.evChips.back().name, "E4");
  }
}

// If a section swallowed the header that ends it, the next section would be lost. Here [misc],
// [voice] and [program] must all still take effect.
TEST(ChipConfigTest, SectionsHandTheirLastLineBack) {
  Messages messages;
  // [body] ends at the misc header, [misc] at the EV chip header, an
  // unknown section at the next header.
  const OptionModel m = Parse(
      "[body]\n'C', 0, 0, 0\n'voice', 1, 2\n'A', 0, 1, non_io_item, 1, 'a'\n0, 'x'\n[misc]\n'M', NON_TYPEIN_MODE, 0, 0, 'm'\n"
      "[voice]\n'skipped', 1\n[program]\nSTACK, 4, BANK, 1, 2, 3\n");
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(m.bodyOptions.size(), 1u);
  EXPECT_TRUE(m.voice.present);
  // The size comes from the last number of the body's 'voice', 1, 2 line. The [voice] section that
  // follows is unknown here and skipped until [program].
  EXPECT_EQ(m.voice.size, 2u);
  EXPECT_EQ(m.miscItems.size(), 1u);
  EXPECT_EQ(m.stackDepth, 4);
  ASSERT_EQ(m.banks.size(), 1u);  // several entries on one line
  // From BANK, 1, 2, 3 the bank's start is the second number, 2.
  EXPECT_EQ(m.banks[0].start, 2);
}

// Stores files the way LoadChipConfig expects them: the plain text passes through ScrambleCfgText
// before it is written into the scratch folder.
class LoadChipConfigTest : public ::testing::Test {
 protected:
  void Pack(const std::string& name, const std::string& plain) {
    const auto stored = toolshared::ScrambleCfgText({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()});
    scratch_.Write(name, std::string(stored.begin(), stored.end()));
  }
  test::ScratchFolder scratch_;
};

// The lower-case body "tc01" must find TC01.CFG. The user's tc01.txt beside it must still hold its
// text after two loads.
TEST_F(LoadChipConfigTest, FindsTheFileAndLeavesAPlainCopyAlone) {
  Pack("TC01.CFG", "[body]\n'TC01', 0, 0, 0\n[version] 1\n");
  scratch_.Write("tc01.txt", "the user's own notes");
  for (int round = 0; round < 2; ++round) {
    Messages messages;
    OptionModel m;
    ASSERT_EQ(LoadChipConfig(m, scratch_.Folder(), "tc01"), 1);
    EXPECT_EQ(m.chipName, "TC01");
    EXPECT_NE(m.configTime, 0);
    // Every load counts its lines from 1.
    EXPECT_EQ(messages.shown, std::vector<std::string>{"(Ln : 3)CFG file has illegal version number"});
  }
  EXPECT_EQ(scratch_.Read("tc01.txt"), "the user's own notes");
}

// Only a decodable file directly in the folder, named by a plain body, loads. A missing file, an
// empty body, "..", and a body naming a subfolder with either slash all fail to open, even though
// sub/IN.cfg exists. An unscrambled file fails to decode.
TEST_F(LoadChipConfigTest, FailuresSetTheirCodes) {
  Pack("TC01.cfg", "[body]\n");
  scratch_.Write("BAD.cfg", "CFG not scrambled");
  std::filesystem::create_directories(scratch_.Path("sub"));
  Pack("sub/IN.cfg", "[body]\n");
  struct Case {
    const char* body;
    int code;
  };
  const Case cases[] = {{"NONE", kErrOpenCfg}, {"BAD", kErrDecodeCfg}, {"sub/IN", kErrOpenCfg},
                        {"sub\\IN", kErrOpenCfg}, {"", kErrOpenCfg}, {"..", kErrOpenCfg}};
  for (const Case& c : cases) {
    OptionModel m;
    EXPECT_EQ(LoadChipConfig(m, scratch_.Folder(), c.body), 0) << c.body;
    EXPECT_EQ(m.errorCode, c.code) << c.body;
  }
}

// Codes 3 and 4 share one text; codes outside the table, such as 15 and -1, give an empty string.
TEST(ResultMessageTest, CodesMapToTheirTexts) {
  EXPECT_EQ(ResultMessage(0), "Success!");
  EXPECT_EQ(ResultMessage(3), "Open .CFG error!");
  EXPECT_EQ(ResultMessage(4), "Open .CFG error!");
  EXPECT_EQ(ResultMessage(10), "Transfer to EV code error!");
  EXPECT_EQ(ResultMessage(13), "Chip mismatch with OPT file!");
  EXPECT_EQ(ResultMessage(14), "Decoding CFG error!");
  EXPECT_EQ(ResultMessage(15), "");
  EXPECT_EQ(ResultMessage(-1), "");
  // FormatText fills the placeholders of the version line in order from the six strings.
  EXPECT_EQ(FormatText(Text(kTxtVersionLine), {"1", "2", "Beta-site version", "2026", "12", "14"}),
            "Configuration file (.CFG) version : 1.2 (Beta-site version), 2026/12/14");
}

}  // namespace
}  // namespace options
