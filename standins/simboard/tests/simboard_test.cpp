// The simulated board's options, its script reader and its protocol state,
// driven without a socket.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "board.h"
#include "board_options.h"
#include "debug_script.h"
#include "servo_image_match.h"

namespace simboard {
namespace {

// One command line, and whether ParseBoardOptions must accept it.
struct OptionCase {
  std::vector<std::string> args;
  bool ok;
};

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, AcceptsWhatTheUsageSaysAndNothingElse) {
  std::string error;
  EXPECT_EQ(ParseBoardOptions(GetParam().args, error).has_value(), GetParam().ok) << error;
}

// Each rejected case breaks one limit: an id past a byte or not a number, a negative busy count, a
// refusal without its colon, with two reply characters or with a command past a byte, an option
// without its value, an unknown option, alarm X or a number past a byte, an empty or
// nine-character version, and more than two modules or versions.
INSTANTIATE_TEST_SUITE_P(
    Board, Options,
    ::testing::Values(OptionCase{{"--id", "4", "--busy", "3", "--refuse", "d8:q", "--refuse", "C2:S"}, true},
                      OptionCase{{"--id", "bad", "--log", "l", "--image", "i", "--script", "s"}, true},
                      OptionCase{{"--id", "256"}, false}, OptionCase{{"--id", "x"}, false},
                      OptionCase{{"--busy", "-1"}, false}, OptionCase{{"--refuse", "D8"}, false},
                      OptionCase{{"--refuse", "D8:qq"}, false}, OptionCase{{"--refuse", "1FF:q"}, false},
                      OptionCase{{"--log"}, false}, OptionCase{{"--color", "red"}, false},
                      OptionCase{{"--servo-lib", "d", "--servo-version", "0045", "--alarm", "T", "--alarm", "R:11"},
                                 true},
                      OptionCase{{"--alarm", "X"}, false}, OptionCase{{"--alarm", "T:"}, false},
                      OptionCase{{"--alarm", "E:256"}, false}, OptionCase{{"--servo-version", ""}, false},
                      OptionCase{{"--servo-version", "123456789"}, false},
                      OptionCase{{"--servo-modules", "0", "--servo-version", "0045,0046"}, true},
                      OptionCase{{"--servo-modules", "3,7"}, true}, OptionCase{{"--servo-modules", "0,1,2"}, false},
                      OptionCase{{"--servo-modules", "0,x"}, false}, OptionCase{{"--servo-modules", ""}, false},
                      OptionCase{{"--servo-version", "0045,0046,0047"}, false}));

// The command byte is read as hexadecimal in either case: "d8" is kept under 0xD8 with its reply
// character 'q'.
TEST(Options, RefusalsAreKeptByCommandByte) {
  std::string error;
  const auto o = ParseBoardOptions({"--refuse", "d8:q", "--busy", "2", "--id", "bad"}, error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->refusals.at(0xD8), 'q');
  EXPECT_EQ(o->busyReplies, 2);
  EXPECT_TRUE(o->badId);
}

// Of the six lines, the comment and the blank one give no event, and the '#' inside quotes stays a
// byte while the one after 0a starts a comment, so four events remain.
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
  // EXAMPLE_FOLDER comes from the build; files without the .script extension are skipped.
  for (const auto& entry : std::filesystem::directory_iterator(EXAMPLE_FOLDER)) {
    if (entry.path().extension() != ".script") continue;
    ++scripts;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    EXPECT_TRUE(ParseDebugScript(text, error)) << entry.path() << ": " << error;
  }
  // At least three, so a wrong or empty folder fails instead of passing with nothing read.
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
  // 0xC2 followed by 0x00 is a frame without its complement, answered with refusal 'p'.
  board.Receive({0xC2, 0x00});
  EXPECT_EQ(board.NextReply(), usb::ReplyPacket(usb::ReplyKind::Refusal, 'p'));
  EXPECT_EQ(board.NextReply(), usb::ReplyPacket(usb::ReplyKind::Busy));  // nothing more queued
}

TEST_F(BoardProtocol, AHostThatLeavesInTheMiddleOfABlockLeavesTheBoardWaitingForACommand) {
  // A write of 16 EEPROM bytes at 4, of which only the first 8 arrive before the host changes.
  board.Receive(usb::WideCommandFrame(usb::command::kWriteBlock, 4, 16));
  board.Receive({1, 2, 3, 4, 5, 6, 7, 8});
  board.HostChanged();
  // HostChanged drops the rest of the block, so this packet is read as a command and acknowledged
  // rather than stored as data.
  board.Receive(usb::CommandFrame(usb::command::kReset));
  EXPECT_EQ(board.NextReply(), usb::ReplyPacket(usb::ReplyKind::Ack));
  // Bytes 4 to 11 hold the 8 that arrived; byte 12, where the ninth would have gone, is still 0.
  EXPECT_EQ(board.Eeprom()[4], 1);
  EXPECT_EQ(board.Eeprom()[11], 8);
  EXPECT_EQ(board.Eeprom()[12], 0);
}

TEST_F(BoardProtocol, EraseStopsTheProgramAndClearsTheImage) {
  // 64 bytes in 8 packets of 8 fill the image from 0 to 63 with 0xFF.
  board.Receive(usb::WideCommandFrame(usb::command::kDownload, 0, 64));
  for (int i = 0; i < 8; ++i) board.Receive({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(board.ProgramMemory()[63], 0xFF);
  board.Receive(usb::CommandFrame(usb::command::kErase));
  EXPECT_EQ(board.ProgramMemory()[63], 0);
  EXPECT_FALSE(board.Running());
}

// The image and EEPROM files the board keeps: a write that fails is said on
// standard error with its path and reason, and the board goes on answering.
TEST(BoardFiles, AnImageOrEepromThatCannotBeWrittenIsSaid) {
  // A folder under the temporary directory that does not exist, so both file writes fail.
  const std::string missing = (std::filesystem::temp_directory_path() / "simboard-no-such-folder-7f3a").string();
  BoardOptions options;
  options.imagePath = missing + "/board.img";
  options.eepromPath = missing + "/board.eep";
  Board board{options, nullptr};
  ::testing::internal::CaptureStderr();
  board.Receive(usb::WideCommandFrame(usb::command::kDownload, 0, 64));
  for (int i = 0; i < 8; ++i) board.Receive({1, 2, 3, 4, 5, 6, 7, 8});
  // After the image download, an 8-byte EEPROM write at 4, so both files are tried in turn.
  board.Receive(usb::WideCommandFrame(usb::command::kWriteBlock, 4, 8));
  board.Receive({1, 2, 3, 4, 5, 6, 7, 8});
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "simboard: cannot write the image " + options.imagePath + ": No such file or directory\n"
                 "simboard: cannot write the EEPROM " + options.eepromPath + ": No such file or directory\n");
  // Memory keeps what was received although neither file could be written.
  EXPECT_EQ(board.ProgramMemory()[0], 1);
  EXPECT_EQ(board.Eeprom()[4], 1);
}

// A Lib folder of our own with one UI image whose bytes follow a pattern.
class ServoImages : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "servo-lib-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    lib_ = pattern;
    // Longer than the minimum image size and patterned so that a change anywhere shows, then
    // patched with ids 0 and 1 as the Lib copy.
    file_.resize(servoimage::kMinImageFileSize + 21);
    for (std::size_t i = 0; i < file_.size(); ++i) file_[i] = static_cast<std::uint8_t>(i * 7 % 251);
    ASSERT_TRUE(servoimage::PatchImageBytes(file_, servoimage::ImageKind::Ui, 0, 1));
    std::ofstream(lib_ + "/ServoUI0.MTP", std::ios::binary)
        .write(reinterpret_cast<const char*>(file_.data()), static_cast<std::streamsize>(file_.size()));
    // Too short to be an image; the match tests still expect the UI image beside it to be found.
    std::ofstream(lib_ + "/ServoStop0.MTP") << "too short to be an image";
  }
  void TearDown() override { std::filesystem::remove_all(lib_); }
  // What the board holds after the editor downloaded its copy with these ids.
  std::vector<std::uint8_t> Downloaded(std::uint8_t id0, std::uint8_t id1) const {
    // The editor patches its own copy with the chosen ids; the board holds the 16384 bytes that
    // follow the MTP header.
    std::vector<std::uint8_t> copy = file_;
    servoimage::PatchImageBytes(copy, servoimage::ImageKind::Ui, id0, id1);
    return std::vector<std::uint8_t>(copy.begin() + servoimage::kMtpHeaderBytes,
                                     copy.begin() + servoimage::kMtpHeaderBytes + 16384);
  }

  std::string lib_;
  std::vector<std::uint8_t> file_;
};

TEST_F(ServoImages, AreRecognisedWithTheIdsTheEditorPatchedIn) {
  // Ids 4 and 6 differ from the 0 and 1 in the Lib file, yet the match names that file and reports
  // the ids read from the image.
  const auto match = MatchServoImage(lib_, Downloaded(4, 6));
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->kind, servoimage::ImageKind::Ui);
  EXPECT_EQ(match->libImage, "ServoUI0.MTP");
  EXPECT_EQ(match->id0, 4);
  EXPECT_EQ(match->id1, 6);
}

TEST_F(ServoImages, AnyOtherChangeOrPlacesThatDisagreeAreNotTheServoManager) {
  std::vector<std::uint8_t> changed = Downloaded(4, 6);
  // A single flipped bit is no match.
  changed[100] ^= 1;
  EXPECT_FALSE(MatchServoImage(lib_, changed).has_value());
  std::vector<std::uint8_t> torn = Downloaded(4, 6);
  torn[0x1123 - servoimage::kMtpHeaderBytes] = 5;  // one place of module 0 says another id
  EXPECT_FALSE(MatchServoImage(lib_, torn).has_value());
  // A Lib folder that does not exist gives no match rather than an error.
  EXPECT_FALSE(MatchServoImage(lib_ + "/missing", Downloaded(0, 1)).has_value());
}

}  // namespace
}  // namespace simboard
