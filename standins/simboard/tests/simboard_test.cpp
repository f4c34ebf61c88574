// The simulated board's options, its script reader and its protocol state,
// driven without a socket.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "board.h"
#include "board_options.h"
#include "debug_script.h"

namespace simboard {
namespace {

struct OptionCase {
  std::vector<std::string> args;
  bool ok;
};

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, AcceptsWhatTheUsageSaysAndNothingElse) {
  std::string error;
  EXPECT_EQ(ParseBoardOptions(GetParam().args, error).has_value(), GetParam().ok) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Board, Options,
    ::testing::Values(OptionCase{{"--id", "4", "--busy", "3", "--refuse", "d8:q", "--refuse", "C2:S"}, true},
                      OptionCase{{"--id", "bad", "--log", "l", "--image", "i", "--script", "s"}, true},
                      OptionCase{{"--id", "256"}, false}, OptionCase{{"--id", "x"}, false},
                      OptionCase{{"--busy", "-1"}, false}, OptionCase{{"--refuse", "D8"}, false},
                      OptionCase{{"--refuse", "D8:qq"}, false}, OptionCase{{"--refuse", "1FF:q"}, false},
                      OptionCase{{"--log"}, false}, OptionCase{{"--color", "red"}, false}));

TEST(Options, RefusalsAreKeptByCommandByte) {
  std::string error;
  const auto o = ParseBoardOptions({"--refuse", "d8:q", "--busy", "2", "--id", "bad"}, error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->refusals.at(0xD8), 'q');
  EXPECT_EQ(o->busyReplies, 2);
  EXPECT_TRUE(o->badId);
}

TEST(Script, ReadsEveryEventKindWithCommentsAndTexts) {
  std::string error;
  const auto events = ParseDebugScript("# a program\nid 3\nout 41 \"B#C\" 0a  # text and bytes\n\nin 2\nreset\n", error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 4u);
  EXPECT_EQ((*events)[0].kind, ScriptEvent::Id);
  EXPECT_EQ((*events)[0].number, 3);
  EXPECT_EQ((*events)[1].bytes, (std::vector<std::uint8_t>{0x41, 'B', '#', 'C', 0x0A}));
  EXPECT_EQ((*events)[2].kind, ScriptEvent::In);
  EXPECT_EQ((*events)[3].kind, ScriptEvent::Reset);
}

TEST(Script, NamesTheLineThatCannotBeRead) {
  for (const char* bad : {"id 256", "in x", "out 1G", "out \"open", "reset now", "jump 3", "out 123"}) {
    std::string error;
    EXPECT_FALSE(ParseDebugScript(std::string("id 1\n") + bad + "\n", error)) << bad;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
  // 245 bytes would read as an id announcement.
  std::string error;
  std::string out = "out";
  for (int i = 0; i < usb::kDebugIdMark; ++i) out += " 01";
  EXPECT_FALSE(ParseDebugScript(out, error));
}

TEST(Script, TheShippedExampleScriptsRead) {
  int scripts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(EXAMPLE_FOLDER)) {
    if (entry.path().extension() != ".script") continue;
    ++scripts;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    EXPECT_TRUE(ParseDebugScript(text, error)) << entry.path() << ": " << error;
  }
  EXPECT_GE(scripts, 3);
}

// The board without its socket: what a host's packets do to it.
class BoardProtocol : public ::testing::Test {
 protected:
  std::vector<usb::Packet> Replies(int n) {
    std::vector<usb::Packet> out;
    for (int i = 0; i < n; ++i) out.push_back(board.NextReply());
    return out;
  }
  Board board{BoardOptions{}, nullptr};
};

TEST_F(BoardProtocol, AFrameWithoutItsComplementIsRefused) {
  board.Receive({0xC2, 0x00});
  EXPECT_EQ(board.NextReply(), usb::ReplyPacket(usb::ReplyKind::Refusal, 'p'));
  EXPECT_EQ(board.NextReply(), usb::ReplyPacket(usb::ReplyKind::Busy));  // nothing more queued
}

TEST_F(BoardProtocol, AHostThatLeavesInTheMiddleOfABlockLeavesTheBoardWaitingForACommand) {
  board.Receive(usb::WideCommandFrame(usb::command::kWriteBlock, 4, 16));
  board.Receive({1, 2, 3, 4, 5, 6, 7, 8});
  board.HostChanged();
  board.Receive(usb::CommandFrame(usb::command::kReset));
  EXPECT_EQ(board.NextReply(), usb::ReplyPacket(usb::ReplyKind::Ack));
  EXPECT_EQ(board.Eeprom()[4], 1);
  EXPECT_EQ(board.Eeprom()[11], 8);
  EXPECT_EQ(board.Eeprom()[12], 0);
}

TEST_F(BoardProtocol, EraseStopsTheProgramAndClearsTheImage) {
  board.Receive(usb::WideCommandFrame(usb::command::kDownload, 0, 64));
  for (int i = 0; i < 8; ++i) board.Receive({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(board.ProgramMemory()[63], 0xFF);
  board.Receive(usb::CommandFrame(usb::command::kErase));
  EXPECT_EQ(board.ProgramMemory()[63], 0);
  EXPECT_FALSE(board.Running());
}

}  // namespace
}  // namespace simboard
