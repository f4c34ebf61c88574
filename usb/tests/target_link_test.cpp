// CTargetLink against the simulated board: the protocol's waits, refusals,
// the board id, the download and the debug channel, checked by status word,
// by the boxes raised and by the board's own packet log.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "board_fixture.h"

namespace usbtest {
namespace {

using namespace usb;
namespace st = usb::status;

// Cuts the first 29 characters, the direction and the eight hex bytes, so "in  B0 4F 00 00 40 00
// 00 00  download 64 bytes" becomes "download 64 bytes".
std::vector<std::string> Meanings(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& line : log) out.push_back(line.substr(29));  // after direction and bytes
  return out;
}

// busy is how many busy replies the simulated board sends before its acknowledge.
struct BusyCase {
  int busy;
  UsbStatusWord expected;
  std::vector<Box> boxes;
};

class BusyLimit : public BoardTest, public ::testing::WithParamInterface<BusyCase> {};

// The two cases pin the limit: 8191 busy replies still reach the acknowledge, while 8192 end in
// kTimeOut with exactly one TimeOut box.
TEST_P(BusyLimit, AcknowledgeAfterBusyRepliesOrTimeOut) {
  StartBoard({"--busy", std::to_string(GetParam().busy)});
  ASSERT_EQ(link.Open(), st::kSuccess);
  EXPECT_EQ(link.ResetTarget(), GetParam().expected);
  EXPECT_EQ(host.boxes, GetParam().boxes);
  EXPECT_TRUE(link.IsOpen());  // the wait itself never closes the channel
}

INSTANTIATE_TEST_SUITE_P(Board, BusyLimit,
                         ::testing::Values(BusyCase{8191, st::kSuccess, {}},
                                           BusyCase{8192, st::kTimeOut, {{LinkMessage::TimeOut, st::kTimeOut}}}));

// letter is the byte the board puts in its refusal; "x" is not a known refusal and maps to
// kProtocolError.
struct RefusalCase {
  std::string letter;
  UsbStatusWord expected;
};

class Refusal : public BoardTest, public ::testing::WithParamInterface<RefusalCase> {};

// After the refusal closes the channel, a later call reports kNotReady rather than the refusal
// again, and shows no second box.
TEST_P(Refusal, ShowsItsTextClosesAndLaterCallsFindTheChannelClosed) {
  StartBoard({"--refuse", "D8:" + GetParam().letter});
  ASSERT_EQ(link.Open(), st::kSuccess);
  EXPECT_EQ(link.SendCommand(command::kErase, nullptr, 0, false), GetParam().expected);
  EXPECT_EQ(host.boxes, (std::vector<Box>{{LinkMessage::Refusal, GetParam().expected}}));
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(link.ResetTarget(), st::kNotReady);
}

INSTANTIATE_TEST_SUITE_P(Board, Refusal,
                         ::testing::Values(RefusalCase{"p", st::kRefusedP}, RefusalCase{"q", st::kRefusedQ},
                                           RefusalCase{"r", st::kRefusedR}, RefusalCase{"s", st::kRefusedS},
                                           RefusalCase{"S", st::kRefusedUpperS},
                                           RefusalCase{"x", st::kProtocolError}));

// kProtocolError and kAborted have no box text, so StatusText gives a false value for them.
TEST(StatusTexts, RefusalsAndChannelStatesHaveTheBoxTexts) {
  EXPECT_EQ(StatusText(st::kRefusedQ), "Data Verify Failed.");
  EXPECT_EQ(StatusText(st::kTimeOut), "USB Command Time Out.");
  EXPECT_EQ(StatusText(st::kNotReady), "USB not ready.");
  EXPECT_FALSE(StatusText(st::kProtocolError));
  EXPECT_FALSE(StatusText(st::kAborted));
}

struct StateCase {
  std::string id;
  int expected;
};

class TargetState : public BoardTest, public ::testing::WithParamInterface<StateCase> {};

// QueryTargetState opens the channel itself and closes it again. Ids "0" and "4" come back as they
// are, while "5" and "bad" both give -1.
TEST_P(TargetState, AnswerGivesTheIdOrMinusOneAndClosesTheChannel) {
  StartBoard({"--id", GetParam().id});
  int state = 99;
  EXPECT_EQ(link.QueryTargetState(state), st::kSuccess);  // opens the channel itself
  EXPECT_EQ(state, GetParam().expected);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_TRUE(host.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Board, TargetState,
                         ::testing::Values(StateCase{"0", 0}, StateCase{"4", 4}, StateCase{"5", -1},
                                           StateCase{"bad", -1}));

// The search is limited to the simulated board, which is not started. QueryTargetState tries to
// open on its own, so it reports kCommunicationFailed instead of kNotReady, and it leaves state
// untouched.
TEST_F(BoardTest, WithoutABoardNothingOpensAndEveryOperationSaysNotReady) {
  link.SetSearch({false, false, true});
  EXPECT_EQ(link.Open(), st::kNoDevice);
  EXPECT_EQ(link.ResetTarget(), st::kNotReady);
  std::uint16_t id = 0;
  EXPECT_EQ(link.ReadDebugId(id), st::kNotReady);
  int state = 7;
  EXPECT_EQ(link.QueryTargetState(state), st::kCommunicationFailed);
  EXPECT_EQ(state, 7);
}

// While the first link holds the board, a second search finds no free device; after Close the same
// board opens for the other link.
TEST_F(BoardTest, ASecondProgramFindsTheBoardBusy) {
  StartBoard();
  ASSERT_EQ(link.Open(), st::kSuccess);
  CTargetLink other;
  other.SetSearch({false, false, true});
  EXPECT_EQ(other.Open(), st::kNoDevice);
  link.Close();
  EXPECT_EQ(other.Open(), st::kSuccess);
}

// ImageEndingAt(10) gives bytes 01..0B. The 11 log lines are: the command carrying 0x40 = 64, an
// ack, eight 8-byte data packets, and one closing ack. Each data packet counts one progress step,
// so there are 8.
TEST_F(BoardTest, BlockOf64BytesIsOneCommandAckEightPacketsAck) {
  StartBoard();
  const std::string mtp = Scratch("a.mtp");
  WriteMtp(mtp, ImageEndingAt(10));
  int used = 0;
  ASSERT_TRUE(link.LoadDownloadFile(mtp, used));
  ASSERT_EQ(link.Open(), st::kSuccess);
  EXPECT_EQ(link.DownloadBlocks(64), st::kSuccess);
  EXPECT_EQ(link.ProgressCount(), 8);
  const auto log = StopAndReadLog();
  ASSERT_EQ(log.size(), 11u);
  EXPECT_EQ(log[0], "in  B0 4F 00 00 40 00 00 00  download 64 bytes");
  EXPECT_EQ(log[1], "out 50 AF 00 00 00 00 00 00  ack");
  EXPECT_EQ(log[2], "in  01 02 03 04 05 06 07 08  data");
  EXPECT_EQ(log[3], "in  09 0A 0B 00 00 00 00 00  data");
  EXPECT_EQ(log[9], "in  00 00 00 00 00 00 00 00  data");
  EXPECT_EQ(log[10], "out 50 AF 00 00 00 00 00 00  ack");
}

// Used length 100 gives a download of 128 bytes, so "download 128 bytes" is followed by two runs
// of eight packets, each run with its own ack. The option block has an ack after its command and
// another after its single data packet.
TEST_F(BoardTest, DownloadFileRunsTheWholeSequenceAndTheBoardKeepsTheImage) {
  StartBoard({"--image", Scratch("board.img")});
  const std::string mtp = Scratch("p.mtp");
  WriteMtp(mtp, ImageEndingAt(100));
  ASSERT_EQ(link.Open(), st::kSuccess);
  int used = 0;
  EXPECT_EQ(link.DownloadFile(mtp, used), st::kSuccess);
  EXPECT_EQ(used, 100);
  // Two blocks: a total of 2 * 8 + 6, and the count stops one short of it.
  EXPECT_EQ(host.totals, std::vector<int>{22});
  EXPECT_EQ(link.ProgressCount(), 21);
  const auto log = StopAndReadLog();
  std::vector<std::string> expected = {"reset", "ack", "erase", "ack", "reset", "ack", "download 128 bytes", "ack"};
  for (int i = 0; i < 8; ++i) expected.push_back("data");
  expected.push_back("ack");
  for (int i = 0; i < 8; ++i) expected.push_back("data");
  expected.insert(expected.end(), {"ack", "option block", "ack", "data", "ack", "reset", "ack"});
  EXPECT_EQ(Meanings(log), expected);
  // Counting from the end, the last four lines are data, ack, reset and ack, so this line is the
  // option block's data packet.
  EXPECT_EQ(log[log.size() - 4], "in  01 00 00 00 00 00 06 00  data");
  const std::string image = [&] {
    std::ifstream in(Scratch("board.img"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  // The board keeps exactly the 128 downloaded bytes, which are the loaded image's first 128
  // bytes.
  const auto sent = ImageEndingAt(100);
  EXPECT_EQ(image, std::string(sent.begin(), sent.begin() + 128));
}

// The short file is loaded over the long one's buffer. Its bytes past the file are zero, used is 2
// (the index of the last nonzero byte), and the board stores only 64 bytes.
TEST_F(BoardTest, AShortImageNeverSendsTheBytesOfAnEarlierOne) {
  StartBoard({"--image", Scratch("board.img")});
  WriteMtp(Scratch("long.mtp"), ImageEndingAt(1000));
  WriteMtp(Scratch("short.mtp"), std::vector<std::uint8_t>{7, 7, 7});  // ends long before 16,384 bytes
  ASSERT_EQ(link.Open(), st::kSuccess);
  int used = 0;
  ASSERT_EQ(link.DownloadFile(Scratch("long.mtp"), used), st::kSuccess);
  ASSERT_EQ(link.DownloadFile(Scratch("short.mtp"), used), st::kSuccess);
  EXPECT_EQ(used, 2);
  std::ifstream in(Scratch("board.img"), std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string expected(64, '\0');
  expected[0] = expected[1] = expected[2] = 7;
  EXPECT_EQ(image, expected);
}

// used is reset to 0 and the board's log stays empty, so the unreadable file stops the download
// before any reset is sent.
TEST_F(BoardTest, MissingImageFileGivesItsOwnStatusAndSendsNothing) {
  StartBoard();
  ASSERT_EQ(link.Open(), st::kSuccess);
  int used = 5;
  EXPECT_EQ(link.DownloadFile(Scratch("none.mtp"), used), st::kImageNotRead);
  EXPECT_EQ(used, 0);
  EXPECT_TRUE(StopAndReadLog().empty());
}

// The 20 bytes go as packets of 8, 8 and 4. An ack comes before each packet and one follows the
// last. In the command frame, 12 is the address and 14 (hex) is the length 20.
TEST_F(BoardTest, EepromBlockOf20BytesGoesAsThreeAcknowledgedPackets) {
  StartBoard();
  ASSERT_EQ(link.Open(), st::kSuccess);
  std::vector<std::uint8_t> data(20);
  for (int i = 0; i < 20; ++i) data[i] = static_cast<std::uint8_t>(0xA0 + i);
  EXPECT_EQ(link.WriteBlock(0x12, data.data(), 20), st::kSuccess);
  const auto log = StopAndReadLog();
  EXPECT_EQ(Meanings(log), (std::vector<std::string>{"write block at 12 length 20", "ack", "data", "ack", "data",
                                                     "ack", "data", "ack"}));
  EXPECT_EQ(log[0], "in  DB 24 12 00 14 00 00 00  write block at 12 length 20");
  // The third packet carries bytes B0..B3, and its last four bytes are zero padding.
  EXPECT_EQ(log[6], "in  B0 B1 B2 B3 00 00 00 00  data");
}

// The running program of a script, after a download and a reset.
class DebugChannel : public BoardTest {
 protected:
  // Writes the script, starts the board with it, then downloads a small image; the board only runs
  // the script's program after a download.
  void Run(const std::string& script) {
    std::ofstream(Scratch("prog.script")) << script;
    StartBoard({"--script", Scratch("prog.script")});
    WriteMtp(Scratch("p.mtp"), ImageEndingAt(3));
    ASSERT_EQ(link.Open(), st::kSuccess);
    int used = 0;
    ASSERT_EQ(link.DownloadFile(Scratch("p.mtp"), used), st::kSuccess);
  }
};

// A 9-byte record needs two 8-byte packets, so bytes 9..15 of the buffer are overwritten with
// zeros, while byte 16 keeps its 0xEE fill.
TEST_F(DebugChannel, HeaderOfNineBytesReadsTwoDataPacketsThenTheAcknowledge) {
  Run("id 5\nout 01 02 03 04 05 06 07 08 09\n");
  std::uint16_t id = 0;
  EXPECT_EQ(link.ReadDebugId(id), st::kDebugIdRead);
  EXPECT_EQ(id, 5);
  int count = 0;
  DebugOutBuffer buffer;
  buffer.fill(0xEE);
  EXPECT_EQ(link.ReadDebugOutData(count, buffer), st::kSuccess);
  EXPECT_EQ(count, 9);
  EXPECT_EQ(buffer[8], 9);
  EXPECT_EQ(buffer[9], 0);    // the second packet fills 16 bytes
  EXPECT_EQ(buffer[15], 0);
  EXPECT_EQ(buffer[16], 0xEE);
  // Then nothing more: the poll answers "nothing to read".
  EXPECT_EQ(link.ReadDebugOutData(count, buffer), st::kNothingToRead);
  const auto meanings = Meanings(StopAndReadLog());
  EXPECT_EQ(std::vector<std::string>(meanings.end() - 5, meanings.end()),
            (std::vector<std::string>{"debug out 9 bytes", "data", "data", "ack", "busy"}));
}

// When the data poll meets an id record, it returns kDebugIdRead and keeps the id so it can be
// read through PendingDebugId.
TEST_F(DebugChannel, AnIdInsideTheDataStreamIsKeptForTheWorker) {
  Run("id 9\n");
  int count = 0;
  DebugOutBuffer buffer{};
  EXPECT_EQ(link.ReadDebugOutData(count, buffer), st::kDebugIdRead);
  EXPECT_EQ(link.PendingDebugId(), 9);
}

// The script waits for 2 input bytes and then resets. The first write finds the board waiting, the
// second meets the reset, and a length one above kMaxDebugInputBytes is refused as kProtocolError.
TEST_F(DebugChannel, InputGoesOnlyWhileTheProgramWaitsForIt) {
  Run("id 1\nin 2\nreset\n");
  std::uint16_t id = 0;
  ASSERT_EQ(link.ReadDebugId(id), st::kDebugIdRead);
  const std::uint8_t value[2] = {0x34, 0x12};
  EXPECT_EQ(link.WriteDebugIn(value, 2), st::kSuccess);
  // The script's reset: the next poll reads the target reset.
  EXPECT_EQ(link.WriteDebugIn(value, 2), st::kTargetReset);
  const std::vector<std::uint8_t> tooLong(kMaxDebugInputBytes + 1, 1);
  EXPECT_EQ(link.WriteDebugIn(tooLong.data(), static_cast<int>(tooLong.size())), st::kProtocolError);
  const auto log = StopAndReadLog();
  bool sawInput = false;
  // Finds the debug input command and checks that the next line is its data packet: 0x34, 0x12,
  // then zero padding.
  for (std::size_t i = 0; i + 1 < log.size(); ++i) {
    if (log[i] == "in  DD 22 00 00 02 00 00 00  debug input 2 bytes") {
      sawInput = true;
      EXPECT_EQ(log[i + 1], "in  34 12 00 00 00 00 00 00  data");
    }
  }
  EXPECT_TRUE(sawInput);
}

// The board has output pending, so the poll sees a debug record rather than a wait for input, and
// the write is reported as kUserReset.
TEST_F(DebugChannel, ABoardThatIsNotWaitingForInputIsAUserReset) {
  Run("id 1\nout 41\n");
  std::uint16_t id = 0;
  ASSERT_EQ(link.ReadDebugId(id), st::kDebugIdRead);
  const std::uint8_t value = 1;
  EXPECT_EQ(link.WriteDebugIn(&value, 1), st::kUserReset);  // the board sent output instead
}

// Once aborted, every call returns kAborted rather than kNotReady, and nothing reaches the board.
// This holds even for QueryTargetState, which would otherwise open the channel itself, and no box
// is shown.
TEST_F(BoardTest, AfterAnAbortEveryOperationSaysAbortedAndTouchesNothingUntilOpen) {
  StartBoard({"--id", "2"});
  ASSERT_EQ(link.Open(), st::kSuccess);
  link.Abort();
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(link.ResetTarget(), st::kAborted);
  EXPECT_EQ(link.WaitReply(), st::kAborted);
  int state = 77;
  EXPECT_EQ(link.QueryTargetState(state), st::kAborted);
  EXPECT_EQ(state, 77);
  std::uint16_t id = 0;
  EXPECT_EQ(link.ReadDebugId(id), st::kAborted);
  EXPECT_EQ(link.ShowTargetError('q'), st::kAborted);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(StopAndReadLog().empty());
}

TEST_F(BoardTest, OpenClearsTheAbortMark) {
  StartBoard({"--id", "2"});
  ASSERT_EQ(link.Open(), st::kSuccess);
  link.Abort();
  ASSERT_EQ(link.Open(), st::kSuccess);
  EXPECT_EQ(link.ResetTarget(), st::kSuccess);
}

// Each acknowledge waits through 200 busy replies. The image runs to its last byte, so a full
// download would take 8 * 256 packets.
TEST_F(BoardTest, AnAbortFromAnotherThreadEndsARunningDownloadAsAborted) {
  StartBoard({"--busy", "200"});  // slow acknowledges, so the abort meets the download under way
  WriteMtp(Scratch("big.mtp"), ImageEndingAt(usb::kImageSize - 1));
  ASSERT_EQ(link.Open(), st::kSuccess);
  std::promise<void> started;
  bool signalled = false;
  // The hook runs on the download thread. signalled keeps set_value from being called a second
  // time, which a promise would throw on.
  host.onProgress = [&](int position) {
    if (position == 20 && !signalled) {
      signalled = true;
      started.set_value();
    }
  };
  std::future<UsbStatusWord> result = std::async(std::launch::async, [&] {
    int used = 0;
    return link.DownloadFile(Scratch("big.mtp"), used);
  });
  // Both waits are bounded, so a download that ignores the abort fails the test instead of hanging
  // it.
  ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  link.Abort();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(result.get(), st::kAborted);
  EXPECT_LT(link.ProgressCount(), 8 * 256);
  EXPECT_TRUE(host.boxes.empty());
}

}  // namespace
}  // namespace usbtest
