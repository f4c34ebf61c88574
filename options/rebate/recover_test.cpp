/*
 * Runs Recover end to end in a scratch folder. SetUp scrambles a small TR01 chip configuration
 * into TR01.cfg; each test builds a code file with CodeFile, runs Recover and reads out.OPT back
 * with ReadBack. Messages catches the texts shown, so tests check exact messages as well as
 * whether out.OPT exists. The last test goes the other way, writing a code file with the code
 * generator's writer from a staged option file and comparing the recovered file with it.
 */
#include "recover.h"

#include <gtest/gtest.h>

#include "arguments.h"
#include "code_file_fixture.h"
#include "optionfile.h"
#include "support.h"
#include "toolshared/cfgcontainer.h"
#include "writers.h"

namespace rebate {
namespace {

using options::test::Messages;

// Builds a misc block of length-prefixed lines; the length is one byte, so each line must stay
// under 256 bytes.
Bytes Lines(std::initializer_list<std::string> lines) {
  Bytes out;
  for (const std::string& l : lines) {
    out.push_back(static_cast<std::uint8_t>(l.size()));
    out.insert(out.end(), l.begin(), l.end());
  }
  return out;
}

class RecoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Watchdog uses bit 0 and LVR bits 1 and 2 of option byte 0; SysFreq is a type-in item, Pins a
    // multiple one, and the EV chip has id 80h, sixteen option bytes and a Watchdog EV option.
    const std::string plain =
        "[version] 2.1, 4\n[version_opn 100.003]\n[body]\n'TR01', 100h, 10h, 4100h\noption_code 0, 0\n"
        "'Watchdog', 0, 1, non_io_item, 2, 'w'\n0, 'Off'\n1, 'On'\n"
        "'LVR', 0, 6, non_io_item, 3, 'l'\n0, 'Off'\n2, '2.0V'\n4, '2.7V'\n"
        "[misc]\n'SysFreq', TYPEIN_MODE, 4000KHz, 1, 'clock'\n1KHz, 20000KHz\n"
        "'Pins', MULTIPLE_MODE, 0, 3, 'p'\n'A'\n'B'\n'C'\n"
        "[ev_chip]\n'TRE', 00h, 80h, 1, 0001h\n"
        "option_code 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n"
        "'Watchdog', 0, 1, non_io_item, 2\n0, 0\n1, 1\n";
    // Stored scrambled, as Recover descrambles the file before parsing it.
    const auto stored = toolshared::ScrambleCfgText({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()});
    scratch_.Write("TR01.cfg", std::string(stored.begin(), stored.end()));
  }
  // Reads out.OPT against the given body name and expects success.
  options::OptionModel ReadBack(const std::string& body) {
    options::OptionModel m;
    EXPECT_EQ(options::ReadOptionFile(m, body, scratch_.Path("out.OPT")), 1);
    return m;
  }
  options::test::ScratchFolder scratch_;
};

TEST_F(RecoverTest, MapsTheCodeFileOntoTheConfiguration) {
  const std::string cod =
      CodeFile("TR01", {{0xB0, Bytes(16, 0)},
                        {0xB2, {0x05, 0x00}},  // watchdog on, LVR 2.7V
                        {0xBA, Lines({"SysFreq=4000.000KHz", "Pins=A,C"})}});
  scratch_.Write("in.COD", cod);
  Messages messages;
  // Both answers run over the same code file, and out.OPT is overwritten each time.
  for (const bool external : {false, true}) {
    ASSERT_EQ(Recover(scratch_.Folder(), scratch_.Path("in.COD"), scratch_.Path("out.OPT"), [&] { return external; }),
              1);
    const options::OptionModel m = ReadBack("TR01");
    EXPECT_EQ(m.loadedOptionBytes, (Bytes{0x05, 0x00}));
    const Bytes lines = Lines({"SysFreq=4000.000KHz", "Pins=A,C"});
    EXPECT_EQ(m.optionText, std::string(lines.begin(), lines.end()));
    EXPECT_EQ(m.fileVersions, (std::array<std::uint32_t, 4>{2, 1, 100, 0}));  // this build splits both in thousandths
    // 4 MHz is reached exactly: divisor 5 of the first crystal, unless the user wants the external clock.
    EXPECT_EQ(m.clockDivisor, 5);
    EXPECT_EQ(m.clockMode, external ? options::kClockExternal : options::kClockDivided);
  }
  const std::string opt = scratch_.Read("out.OPT");
  EXPECT_NE(opt.find("VK-VERIFY   1.00"), std::string::npos);
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
}

// With nobody to ask the clock source of, the option file is not written.
TEST_F(RecoverTest, AClockQuestionThatCannotBePutWritesNothing) {
  // Without a misc block the question is all that can stop the write, and it must be asked exactly
  // once.
  scratch_.Write("in.COD", CodeFile("TR01", {{0xB0, Bytes(16, 0)}, {0xB2, {0x05, 0x00}}}));
  int asked = 0;
  EXPECT_EQ(Recover(scratch_.Folder(), scratch_.Path("in.COD"), scratch_.Path("out.OPT"),
                    [&]() -> std::optional<bool> {
                      ++asked;
                      return std::nullopt;
                    }),
            0);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("out.OPT")));
}

TEST_F(RecoverTest, EvChipBlocksAreWrittenAsTheyCame) {
  const Bytes text = Lines({"Anything=goes"});
  // B3 is an EV chip block of socket 0, id 0x80, version 1 and three option bytes; it makes
  // Recover skip the configuration, which the all-zero file versions show.
  scratch_.Write("in.COD", CodeFile("TR01", {{0xB0, Bytes(16, 0)}, {0xB2, {1, 2, 3}}, {0xBA, text},
                                             {0xB3, {0, 0x80, 1, 9, 9, 9}}}));
  ASSERT_EQ(Recover(scratch_.Folder(), scratch_.Path("in.COD"), scratch_.Path("out.OPT"), nullptr), 1);
  const options::OptionModel m = ReadBack("TR01");
  EXPECT_EQ(m.loadedOptionBytes, (Bytes{1, 2, 3}));
  EXPECT_EQ(m.optionText, std::string(text.begin(), text.end()));
  EXPECT_EQ(m.fileVersions, (std::array<std::uint32_t, 4>{0, 0, 0, 0}));
}

TEST_F(RecoverTest, DamagedInputWritesNothing) {
  struct Case {
    const char* name;
    std::string file;
    const char* shown;
  };
  // Dropping the last byte leaves the body option block reaching past the end of the file.
  std::string cut = CodeFile("TR01", {{0xB2, {1, 2, 3}}});
  cut.resize(cut.size() - 1);
  // Each case names the first message expected; 0x06 puts 6 into LVR's bits, which no selection
  // has.
  const Case cases[] = {
      {"short header", "CD", "Corrupted .COD file."},
      {"half a mark", CodeFile("TR01", {{0xB2, {0}}}, "CX"), "Corrupted .COD file."},
      {"block past the end", cut, "Corrupted .COD file."},
      {"no option block", CodeFile("TR01", {{0xB0, {0}}}), "Corrupted .CFG file."},
      {"short EV block", CodeFile("TR01", {{0xB2, {0}}, {0xB3, {0, 1}}}), "Corrupted .CFG file."},
      {"no configuration", CodeFile("XX99", {{0xB2, {0}}}), "Open CFG file error\n"},
      {"code without selection", CodeFile("TR01", {{0xB2, {0x06, 0}}}), "Corrupted .COD file."},
  };
  for (const Case& c : cases) {
    scratch_.Write("in.COD", c.file);
    // Removed first, so existence reflects this case alone.
    std::filesystem::remove(scratch_.Path("out.OPT"));
    Messages messages;
    const int result = Recover(scratch_.Folder(), scratch_.Path("in.COD"), scratch_.Path("out.OPT"), nullptr);
    ASSERT_FALSE(messages.shown.empty()) << c.name;
    EXPECT_EQ(messages.shown.front(), c.shown) << c.name;
    // A code that maps to no selection is reported and the file is still written.
    const bool writes = std::string(c.name) == "code without selection";
    EXPECT_EQ(result, writes ? 1 : 0) << c.name;
    EXPECT_EQ(std::filesystem::exists(scratch_.Path("out.OPT")), writes) << c.name;
  }
  Messages messages;
  // A code file that does not exist shows only the open message.
  EXPECT_EQ(Recover(scratch_.Folder(), scratch_.Path("none.COD"), scratch_.Path("out.OPT"), nullptr), 0);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Unable to open .COD file."});
}

// An option file that cannot be written: the tool's line, then the writer's reason.
TEST_F(RecoverTest, AnOptionFileThatCannotBeWrittenSaysWhy) {
  scratch_.Write("in.COD", CodeFile("TR01", {{0xB0, Bytes(16, 0)}, {0xB2, {1, 2, 3}}}));
  // A 256-character name plus .OPT makes the writer fail with its own reason.
  const std::string tooLong = scratch_.Path(std::string(256, 'n') + ".OPT");
  Messages messages;
  EXPECT_EQ(Recover(scratch_.Folder(), scratch_.Path("in.COD"), tooLong, nullptr), 0);
  EXPECT_EQ(messages.shown,
            std::vector<std::string>{"Could not write to opt file\n'" + tooLong + "': the name is too long"});
}

// The code generator's own code file of the shipped chip converts back.
TEST_F(RecoverTest, ACodeFileOfTheCodeGeneratorConvertsBack) {
  // A 16-byte header, then the chip name zero-padded to 16 bytes, then 0x4000 bytes of 0x11 as
  // program.
  Bytes task{'T', 'K', 'V', '8', '.', '1', 0, 0, 32, 0, 0, 0, 0, 0x40, 0, 0};
  const std::string chip = "VK58G21";
  Bytes name(16, 0);
  std::copy(chip.begin(), chip.end(), name.begin());
  task.insert(task.end(), name.begin(), name.end());
  task.resize(task.size() + 0x4000, 0x11);
  scratch_.Write("p.TSK", std::string(task.begin(), task.end()));
  mintor::MintorArguments args;
  args.taskFile = scratch_.Path("p.TSK");
  args.optionFile = std::string(BRIS_STAGE_BIN) + "/vk58g21.OPT";
  std::string line;
  // The writer builds p.COD from the task file and the staged vk58g21.OPT; its line is shown on
  // failure.
  ASSERT_EQ(mintor::WriteCodFile(mintor::WriterContext{args, std::string(BRIS_STAGE_BIN) + "/"}, scratch_.Path("p.COD"), line), 0)
      << line;
  ASSERT_EQ(Recover(std::string(BRIS_STAGE_BIN) + "/", scratch_.Path("p.COD"), scratch_.Path("out.OPT"), nullptr), 1);
  options::OptionModel original;
  ASSERT_EQ(options::ReadOptionFile(original, "VK58G21", std::string(BRIS_STAGE_BIN) + "/vk58g21.OPT"), 1);
  const options::OptionModel back = ReadBack("VK58G21");
  // The round trip must return the staged file's option bytes, option text and clock mode.
  EXPECT_EQ(back.loadedOptionBytes, original.loadedOptionBytes);
  EXPECT_EQ(back.optionText, original.optionText);
  EXPECT_EQ(back.clockMode, original.clockMode);
}

}  // namespace
}  // namespace rebate
