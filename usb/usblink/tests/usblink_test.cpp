// libusblink.so against the simulated board: its export table, and its
// exports run by usblink-probe and in this process.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

#include "scripted_board.h"
#include "simboard_process.h"
#include "usblink/export_table.h"
#include "usblink/usblink.h"

namespace {

using simboard::testing::PrivateEndpointFolder;
using simboard::testing::SimBoardProcess;

// A set of 16 distinct ordinals whose smallest is 1 and largest is 16 can only be exactly 1
// through 16, so this also rejects duplicated or skipped ordinals.
TEST(UsbLinkExports, EveryNameOfTheTableIsExportedAndNothingInternal) {
  void* lib = dlopen(USBLINK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  std::set<int> ordinals;
  for (const auto& e : usblink::kLinkExports) {
    EXPECT_NE(dlsym(lib, std::string(e.name).c_str()), nullptr) << e.name;
    ordinals.insert(e.ordinal);
  }
  EXPECT_EQ(ordinals.size(), 16u);
  EXPECT_EQ(*ordinals.begin(), 1);
  EXPECT_EQ(*ordinals.rbegin(), 16);
  // The link's own classes stay inside the library.
  EXPECT_EQ(dlsym(lib, "_ZN7usblink10LinkDevice10OpenDeviceEv"), nullptr);
  // Both lookups must fail: a mangled symbol of the library's internal classes being visible would
  // mean they leak from the export table.
  EXPECT_EQ(dlsym(lib, "_ZN3usb12BoardChannel5AbortEv"), nullptr);
  dlclose(lib);
}

class UsbLinkProbe : public ::testing::Test {
 protected:
  // The variable is set in the test process, so every probe started through std::system inherits
  // it.
  UsbLinkProbe() { ::setenv("BRIS_BOARD", "sim", 1); }
  void StartBoard(std::vector<std::string> options = {}) {
    // Each board writes a log into the private folder, which BoardLog reads back.
    options.insert(options.end(), {"--log", folder.Path() + "board.log"});
    board = std::make_unique<SimBoardProcess>(SIMBOARD, options);
    ASSERT_TRUE(board->Ready()) << board->Error();
  }
  // Runs the probe with `actions`; its output lines.
  std::vector<std::string> Probe(const std::string& actions) {
    const std::string out = folder.Path() + "probe.out";
    // The timeout bounds a probe that hangs on the board, and stderr goes into the same file, so
    // bind or usage errors appear among the returned lines.
    const std::string command = std::string("timeout 60 ") + USBLINK_PROBE + " --lib " + USBLINK_LIBRARY + " " +
                                actions + " > " + out + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return Lines(out);
  }
  std::vector<std::string> BoardLog() {
    // The board is stopped before its log is read, so the log holds everything it saw.
    if (board) board->Stop();
    return Lines(folder.Path() + "board.log");
  }
  static std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Writes 55 zero bytes and then a 16384-byte area whose bytes 0 to lastNonzero hold i % 200 + 1,
  // which ranges from 1 to 200 and is never zero. The last nonzero byte is therefore exactly at
  // lastNonzero: Mtp(10) gives used=10 and Mtp(100) gives used=100 in the tests.
  std::string Mtp(int lastNonzero) {
    const std::string path = folder.Path() + "p.mtp";
    std::string bytes(55 + 16384, '\0');
    for (int i = 0; i <= lastNonzero; ++i) bytes[55 + i] = static_cast<char>(i % 200 + 1);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  PrivateEndpointFolder folder;
  std::unique_ptr<SimBoardProcess> board;
};

// Before USB_Initial every status call returns 0x9009, and outputs stay at their presets (id=-1,
// count=0, used=-1). USB_LoadTargetFile returns 0, and the empty board log shows that nothing
// reached the board.
TEST_F(UsbLinkProbe, BeforeInitialEveryCallFindsNoDevice) {
  StartBoard();
  const std::string mtp = Mtp(10);
  EXPECT_EQ(Probe("ready reset erase poweron poweroff id debugid debugout debugin 01 eeprom 0 0102 download " + mtp +
                  " load " + mtp),
            (std::vector<std::string>{"USB_IsReady -> 0", "USB_Reset -> 0x9009", "USB_EraseAll -> 0x9009",
                                      "USB_PowerOn -> 0x9009", "USB_PowerOff -> 0x9009",
                                      "USB_ReadTPXID -> 0x9009 id=-1", "USB_ReadDebugID -> 0x9009 id=-1",
                                      "USB_ReadDebugOutData -> 0x9009 count=0", "USB_WriteDebugInData -> 0x9009",
                                      "USB_WriteeeData -> 0x9009", "USB_DownloadMTP -> 0x9009 used=-1",
                                      "USB_LoadTargetFile -> 0 used=-1"}));
  EXPECT_TRUE(BoardLog().empty());
}

// Every status word a caller can meet, by what stands behind the link: no
// board, the simulated board, and a board that goes away in the middle of a call.
TEST_F(UsbLinkProbe, StatusWordsWithNoBoardAttached) {
  // No board is started here. USB_Initial still returns 1 while USB_IsReady is 0, and only
  // USB_ReadTPXID differs, with 0x9002. A download of a readable file reports its first steps and
  // used=10 before failing with 0x9009, whereas a missing file fails with 0x9101 and used=0.
  const std::string mtp = Mtp(10);
  EXPECT_EQ(Probe("init ready reset erase poweron poweroff id debugid debugout debugin 01 eeprom 0 0102 download " +
                  mtp + " download " + folder.Path() + "missing.mtp"),
            (std::vector<std::string>{"USB_Initial -> 1", "USB_IsReady -> 0", "USB_Reset -> 0x9009",
                                      "USB_EraseAll -> 0x9009", "USB_PowerOn -> 0x9009", "USB_PowerOff -> 0x9009",
                                      "USB_ReadTPXID -> 0x9002 id=-1", "USB_ReadDebugID -> 0x9009 id=-1",
                                      "USB_ReadDebugOutData -> 0x9009 count=0", "USB_WriteDebugInData -> 0x9009",
                                      "USB_WriteeeData -> 0x9009", "progress 0 64", "progress 1 0",
                                      "USB_DownloadMTP -> 0x9009 used=10", "USB_DownloadMTP -> 0x9101 used=0"}));
}

// Each case names the board's options, the probe actions and the probe's last output line. The
// busy counts show the limit: 8191 busy replies still succeed, 8192 give 0x9001. Each refused
// letter yields its own status, and an id the board cannot give comes back as -1 with 0x9000.
TEST_F(UsbLinkProbe, StatusWordsFromTheSimulatedBoard) {
  std::ofstream(folder.Path() + "s.script") << "in 1\nid 9\nreset\n";
  const std::string script = folder.Path() + "s.script";
  struct Case {
    std::vector<std::string> board;
    std::string actions;
    std::string last;
  };
  const Case cases[] = {
      {{}, "init poweron", "USB_PowerOn -> 0x9000"},
      {{"--busy", "8191"}, "init poweroff", "USB_PowerOff -> 0x9000"},
      {{"--busy", "8192"}, "init reset", "USB_Reset -> 0x9001"},
      {{"--refuse", "D8:p"}, "init erase", "USB_EraseAll -> 0x9003"},
      {{"--refuse", "D8:q"}, "init erase", "USB_EraseAll -> 0x9004"},
      {{"--refuse", "D8:r"}, "init erase", "USB_EraseAll -> 0x9005"},
      {{"--refuse", "D8:s"}, "init erase", "USB_EraseAll -> 0x9006"},
      {{"--refuse", "D8:S"}, "init erase", "USB_EraseAll -> 0x9007"},
      {{"--refuse", "D8:x"}, "init erase", "USB_EraseAll -> 0x9100"},
      {{"--id", "4"}, "init id", "USB_ReadTPXID -> 0x9000 id=4"},
      {{"--id", "bad"}, "init id", "USB_ReadTPXID -> 0x9000 id=-1"},
      {{"--script", script}, "init download " + Mtp(5) + " debugid", "USB_ReadDebugID -> 0x9999 id=-1"},
      {{"--script", script}, "init download " + Mtp(5) + " debugout", "USB_ReadDebugOutData -> 0x9999 count=0"},
      {{"--script", script}, "init download " + Mtp(5) + " debugin 2A debugid",
       "USB_ReadDebugID -> 0x9900 id=9"},
      {{"--script", script}, "init download " + Mtp(5) + " debugin 2A debugid debugout",
       "USB_ReadDebugOutData -> 0x9998 count=0"},
  };
  // Each case gets a fresh board, and board.reset() stops it before the next one starts on the
  // same socket.
  for (const Case& c : cases) {
    StartBoard(c.board);
    const auto out = Probe(c.actions);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), c.last) << c.actions;
    board.reset();
  }
}

// In this process, against a board that answers with `replies` and is gone
// after the last: odd replies, and a board that vanishes in the middle of a call.
struct VanishCase {
  const char* call;
  std::vector<usblinktest::Reply> replies;
  UsbStatus expected;
};

class UsbLinkVanishingBoard : public ::testing::TestWithParam<VanishCase> {
 protected:
  UsbLinkVanishingBoard() { ::setenv("BRIS_BOARD", "sim", 1); }
  // Closing in the destructor runs even after a failed assertion, so the next parameter starts
  // with no device open.
  ~UsbLinkVanishingBoard() override { USB_Close(); }
  PrivateEndpointFolder folder;
};

TEST_P(UsbLinkVanishingBoard, ACallThatLosesTheBoardFailsWithItsStatus) {
  const VanishCase& c = GetParam();
  usblinktest::ScriptedBoard board(c.replies);
  ASSERT_TRUE(board.Listening());
  ASSERT_EQ(USB_Initial(), 1);
  ASSERT_EQ(USB_IsReady(), 1);
  const std::string call = c.call;
  const std::string mtpPath = folder.Path() + "v.mtp";
  // 55 bytes followed by 100 bytes of 0x01 form a small image for the download case.
  std::ofstream(mtpPath, std::ios::binary) << std::string(55 + 100, '\x01');
  // Each char of the path is widened to one char16_t.
  const std::u16string mtp(mtpPath.begin(), mtpPath.end());
  const unsigned char data[20] = {1};
  unsigned char buffer[256];
  int count = 0, id = 0;
  short debugId = 0;
  // Starting at 0, which no case expects, makes a call name that matches none of the branches fail
  // the check.
  UsbStatus result = 0;
  if (call == "reset") result = USB_Reset();
  if (call == "download") result = USB_DownloadMTP(mtp.c_str(), &count);
  if (call == "eeprom") result = USB_WriteeeData(0, 20, data);
  if (call == "id") result = USB_ReadTPXID(&id);
  if (call == "debugid") result = USB_ReadDebugID(&debugId);
  if (call == "debugout") result = USB_ReadDebugOutData(buffer, &count);
  if (call == "debugin") result = USB_WriteDebugInData(data, 1);
  EXPECT_EQ(result, c.expected) << call;
}

using usblinktest::kAck;
using usblinktest::kBusy;
// Each list holds the board's replies up to the point where it vanishes. With an empty list the
// board greets and then hangs up at the first read, so the call loses the board before its
// command.
INSTANTIATE_TEST_SUITE_P(
    MidCall, UsbLinkVanishingBoard,
    ::testing::Values(VanishCase{"reset", {}, 0x9002},                        // before the command
                      VanishCase{"reset", {kBusy}, 0x9002},                   // while busy
                      VanishCase{"reset", {{'X', 0x00}}, 0x9008},             // after an odd reply
                      VanishCase{"download", {kAck, kAck, kAck}, 0x9002},     // before the image
                      VanishCase{"eeprom", {kAck}, 0x9102},                   // before the first data packet
                      VanishCase{"id", {{3, 0}}, 0x9002},                     // before the acknowledge
                      VanishCase{"debugid", {{'U', 0, 0xF5}}, 0x9002},        // before the id packet
                      VanishCase{"debugid", {{'U', 0, 0x04}}, 0x9997},        // a record where an id was due
                      VanishCase{"debugout", {{'U', 0, 0x0A}, {1}}, 0x9002},  // inside the record
                      VanishCase{"debugout", {kAck}, 0x9901},                 // nothing to read
                      VanishCase{"debugin", {kAck}, 0x9902},                  // the target does not wait
                      VanishCase{"debugin", {kBusy}, 0x9002}));               // the target waits, the board goes

// A second USB_Initial on an open device leaves the board usable: it is ready again, and a command
// still returns 0x9000.
TEST_F(UsbLinkProbe, ASecondInitialReleasesTheBoardBeforeOpeningItAgain) {
  StartBoard();
  EXPECT_EQ(Probe("init ready init ready reset"),
            (std::vector<std::string>{"USB_Initial -> 1", "USB_IsReady -> 1", "USB_Initial -> 1", "USB_IsReady -> 1",
                                      "USB_Reset -> 0x9000"}));
}

// An outside program loads and unloads the library over and over, with libusb
// started each time: it never crashes and no thread of the library stays behind.
TEST(UsbLinkLoading, LoadInitialiseCloseUnloadTwoHundredTimesLeavesNoThread) {
  const std::string out = ::testing::TempDir() + "load_cycle-" + std::to_string(::getpid()) + ".out";
  // BRIS_BOARD=usb takes the libusb path, so each of the 200 cycles starts libusb, and the host
  // itself checks that the thread count is unchanged after every unload.
  const std::string command = std::string("BRIS_BOARD=usb timeout 120 ") + LOAD_CYCLE_HOST + " " + USBLINK_LIBRARY +
                              " 200 > " + out + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  // The output file is removed before the checks, so a failing run leaves nothing behind while its
  // text still shows in the failure message.
  std::remove(out.c_str());
  EXPECT_EQ(status, 0) << text.str();
  EXPECT_EQ(text.str(), "200 cycles\n");
}

TEST_F(UsbLinkProbe, DownloadSendsItsBlocksWithEveryProgressStep) {
  StartBoard();
  const auto out = Probe("init ready download " + Mtp(100));
  // Steps 0 to 3 come first. The block loop then reports steps 1 to 16 once per block, and steps 4
  // and 5 close the download.
  std::vector<std::string> expected = {"USB_Initial -> 1", "USB_IsReady -> 1", "progress 0 128", "progress 1 0",
                                       "progress 2 0", "progress 3 0"};
  for (int i = 1; i <= 16; ++i) expected.push_back("progress " + std::to_string(i) + " 0");
  expected.insert(expected.end(), {"progress 4 0", "progress 5 0", "USB_DownloadMTP -> 0x9000 used=100"});
  EXPECT_EQ(out, expected);
  const auto log = BoardLog();
  const auto begin = std::find_if(log.begin(), log.end(), [](const std::string& l) {
    return l.rfind("in  B0 4F 00 00 80 00 00 00", 0) == 0;
  });
  const auto end = std::find_if(log.begin(), log.end(), [](const std::string& l) {
    return l.rfind("in  D6 29 00 00 08 00 00 00", 0) == 0;
  });
  ASSERT_NE(begin, log.end());
  ASSERT_NE(end, log.end());
  // Only "in" lines marked data between the first and second marker lines are counted, which ties
  // the 16 progress reports to 16 data packets.
  const int data = static_cast<int>(std::count_if(begin, end, [](const std::string& l) {
    return l.rfind("in ", 0) == 0 && l.find("  data") != std::string::npos;
  }));
  EXPECT_EQ(data, 16);
}

// After a refusal the device is closed, so the next call finds no device and IsReady reports 0.
TEST_F(UsbLinkProbe, ARefusalClosesTheDeviceForTheNextCall) {
  StartBoard({"--refuse", "D8:q"});
  EXPECT_EQ(Probe("init erase reset ready"),
            (std::vector<std::string>{"USB_Initial -> 1", "USB_EraseAll -> 0x9004", "USB_Reset -> 0x9009",
                                      "USB_IsReady -> 0"}));
}

// Twenty bytes split into packets of 8, 8 and 4, each acknowledged. The last packet carries bytes
// 10 to 13 padded with zeros.
TEST_F(UsbLinkProbe, TwentyEepromBytesGoAsThreeAcknowledgedPackets) {
  StartBoard();
  EXPECT_EQ(Probe("init eeprom 16 000102030405060708090A0B0C0D0E0F10111213"),
            (std::vector<std::string>{"USB_Initial -> 1", "USB_WriteeeData -> 0x9000"}));
  const auto log = BoardLog();
  std::vector<std::string> meanings;
  // Column 29 is where the log's meaning starts, after "in  " and the eight hex bytes.
  for (const std::string& l : log) meanings.push_back(l.substr(29));
  EXPECT_EQ(meanings, (std::vector<std::string>{"write block at 10 length 20", "ack", "data", "ack", "data", "ack",
                                                "data", "ack"}));
  EXPECT_EQ(log[6], "in  10 11 12 13 00 00 00 00  data");
}

// After the board stops, a new probe still gets 1 from USB_Initial, but the device is not ready
// and commands return 0x9009.
TEST_F(UsbLinkProbe, BoardIdAndAMissingBoard) {
  StartBoard({"--id", "3"});
  EXPECT_EQ(Probe("init id ready"),
            (std::vector<std::string>{"USB_Initial -> 1", "USB_ReadTPXID -> 0x9000 id=3", "USB_IsReady -> 1"}));
  board->Stop();
  EXPECT_EQ(Probe("init ready reset"),
            (std::vector<std::string>{"USB_Initial -> 1", "USB_IsReady -> 0", "USB_Reset -> 0x9009"}));
}

TEST_F(UsbLinkProbe, DebugChannelReadsIdsAndRecordsAndSendsInput) {
  std::ofstream(folder.Path() + "s.script") << "id 7\nout 01 02 03 04 05 06 07 08 09 0A\nin 1\n";
  StartBoard({"--script", folder.Path() + "s.script"});
  // The final debugin carries 512 hex digits, which is 256 bytes, one over the 255-byte input
  // limit, and it is refused with 0x9100.
  const auto out = Probe("init download " + Mtp(5) + " debugid debugout debugid debugin 2A debugin " +
                         std::string(2 * 256, '1'));
  const std::vector<std::string> tail(out.end() - 5, out.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"USB_ReadDebugID -> 0x9900 id=7",
                                            "USB_ReadDebugOutData -> 0x9000 count=10 data=01 02 03 04 05 06 07 08 09 0A",
                                            "USB_ReadDebugID -> 0x9999 id=-1", "USB_WriteDebugInData -> 0x9000",
                                            "USB_WriteDebugInData -> 0x9100"}));
}

// In this process: a download that another thread aborts ends as aborted,
// and the device object it runs on outlives the abort.
std::promise<void>* gStarted = nullptr;
// Step 5 with value 0 first arrives for the fifth image block, in the middle of the download.
// Clearing gStarted stops the later step-5 report from setting the promise a second time.
void SignalAtPacket(int step, int value) {
  if (step == 5 && value == 0 && gStarted) {
    gStarted->set_value();
    gStarted = nullptr;
  }
}

TEST_F(UsbLinkProbe, AnAbortFromAnotherThreadEndsADownloadAsAborted) {
  // 300 busy replies per wait slow the board down so that the download is still under way when the
  // abort comes.
  StartBoard({"--busy", "300"});
  const std::string mtp = Mtp(16383);
  const std::u16string path(mtp.begin(), mtp.end());
  ASSERT_EQ(USB_Initial(), 1);
  std::promise<void> started;
  gStarted = &started;
  USB_SetProgressCallBack(SignalAtPacket);
  auto result = std::async(std::launch::async, [&] {
    int used = 0;
    return USB_DownloadMTP(path.c_str(), &used);
  });
  ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  USB_AbortUSB();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(result.get(), 0x9103);
  EXPECT_EQ(USB_IsReady(), 0);
  EXPECT_EQ(USB_Reset(), 0x9009);  // the object is gone
  // Clearing the callback keeps later tests from calling SignalAtPacket.
  USB_SetProgressCallBack(nullptr);
}

}  // namespace
