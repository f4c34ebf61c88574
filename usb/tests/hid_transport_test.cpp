// The HID transport against a simulated HID board: a HID layer double whose
// board interface carries its 9-byte feature reports to the simulated board,
// so the same download runs over HID as over the socket.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "board_fixture.h"
#include "usb/hid_backend.h"
#include "usb/sim_wire.h"

namespace usbtest {
namespace {

using namespace usb;
namespace st = usb::status;

// Sends feature reports to a simulated board. A report is report id 0 followed by one packet, so
// SetFeature strips the id byte before writing, and GetFeature puts the packet back after it.
class ForwardingHandle final : public HidHandle {
 public:
  explicit ForwardingHandle(std::unique_ptr<PacketDevice> board) : board_(std::move(board)) {}
  bool SetFeature(const std::uint8_t* report, std::size_t size) override {
    if (size != kHidReportSize || report[0] != 0) return false;  // report id 0, then the packet
    Packet p{};
    std::copy(report + 1, report + kHidReportSize, p.begin());
    return board_->Write(p);
  }
  int GetFeature(std::uint8_t* report, std::size_t size) override {
    // A wrong size or a wrong report id gives -1 without touching the board.
    if (size != kHidReportSize || report[0] != 0) return -1;
    Packet p{};
    if (!board_->Read(p)) return -1;
    std::copy(p.begin(), p.end(), report + 1);
    // Returns the whole report size, id byte included.
    return static_cast<int>(kHidReportSize);
  }

 private:
  std::unique_ptr<PacketDevice> board_;
};

// Lists the interfaces a test sets and records every path asked for. It opens a board only at
// boardPath, and only when that path is not in unopenable.
class SimulatedHidLayer final : public HidBackend {
 public:
  std::optional<std::vector<HidInterface>> Interfaces() override {
    if (listFails) return std::nullopt;
    return interfaces;
  }
  std::unique_ptr<HidHandle> Open(const std::string& path) override {
    opened.push_back(path);
    if (unopenable.count(path) || path != boardPath) return nullptr;
    // Each opened handle gets its own connection to the simulated board.
    auto board = OpenSimBoard();
    return board ? std::make_unique<ForwardingHandle>(std::move(board)) : nullptr;
  }

  std::vector<HidInterface> interfaces;
  std::set<std::string> unopenable;
  std::string boardPath;
  bool listFails = false;
  std::vector<std::string> opened;
};

// An interface the search never opens: the opened-path checks below show it is passed over. n
// keeps the paths and product ids distinct.
HidInterface Other(int n) { return {"/dev/hidraw-other" + std::to_string(n), 0x046D, static_cast<std::uint16_t>(0xC000 + n)}; }

class HidTransport : public BoardTest {
 protected:
  void UseHid() {
    layer = std::make_shared<SimulatedHidLayer>();
    link.SetHidBackend(layer);
    link.SetSearch({false, true, false});
  }
  std::shared_ptr<SimulatedHidLayer> layer;
};

// Interface a has a board id pair but will not open, so the search moves on to b. The opened list
// ends at b, which shows that c is never tried. Both id pairs used here are accepted.
TEST_F(HidTransport, SearchTakesTheFirstBoardThatOpensOfEitherIdPair) {
  StartBoard();
  UseHid();
  layer->interfaces = {Other(1), {"/dev/hidraw-a", 0x10FD, 0x5453}, {"/dev/hidraw-b", 0x0483, 0x5750},
                       {"/dev/hidraw-c", 0x10FD, 0x5453}};
  layer->unopenable = {"/dev/hidraw-a"};
  layer->boardPath = "/dev/hidraw-b";
  EXPECT_EQ(link.Open(), st::kSuccess);
  EXPECT_TRUE(link.IsHid());
  EXPECT_EQ(layer->opened, (std::vector<std::string>{"/dev/hidraw-a", "/dev/hidraw-b"}));
  EXPECT_EQ(link.ResetTarget(), st::kSuccess);
}

struct SearchCase {
  int boardIndex;      // where the board sits in the list
  bool listFails;
  UsbStatusWord expected;
};

// Each case puts boardIndex non-board interfaces ahead of the board.
class HidSearch : public HidTransport, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(HidSearch, LooksAtTwentyInterfacesAtMost) {
  StartBoard();
  UseHid();
  for (int i = 0; i < GetParam().boardIndex; ++i) layer->interfaces.push_back(Other(i));
  layer->interfaces.push_back({"/dev/hidraw-board", 0x10FD, 0x5453});
  layer->boardPath = "/dev/hidraw-board";
  layer->listFails = GetParam().listFails;
  // OpenHidDevice returns the HID status itself. Open folds any HID failure into kNoDevice, since
  // no other search is on.
  EXPECT_EQ(link.OpenHidDevice(), GetParam().expected);
  EXPECT_EQ(link.Open(), GetParam().expected == st::kSuccess ? st::kSuccess : st::kNoDevice);
}

// Index 19 makes the board the twentieth interface, and it is found; index 20 makes it the
// twenty-first, and it is not, so the search looks at twenty at most. A listing that fails has its
// own status.
INSTANTIATE_TEST_SUITE_P(Board, HidSearch,
                         ::testing::Values(SearchCase{0, false, st::kSuccess}, SearchCase{19, false, st::kSuccess},
                                           SearchCase{20, false, st::kHidNotFound},
                                           SearchCase{0, true, st::kHidListFailed}));

// The same image, downloaded once over the socket and once over HID, must leave identical board
// logs.
TEST_F(HidTransport, TheSameDownloadGivesTheSamePacketsOverHidAsOverTheSocket) {
  WriteMtp(Scratch("p.mtp"), ImageEndingAt(200));
  auto download = [&] {
    int used = 0;
    EXPECT_EQ(link.Open(), st::kSuccess);
    EXPECT_EQ(link.DownloadFile(Scratch("p.mtp"), used), st::kSuccess);
    EXPECT_EQ(used, 200);
    return StopAndReadLog();
  };
  StartBoard();
  const auto overSocket = download();
  StartBoard();
  UseHid();
  layer->interfaces = {{"/dev/hidraw-board", 0x0483, 0x5750}};
  layer->boardPath = "/dev/hidraw-board";
  const auto overHid = download();
  EXPECT_TRUE(link.IsHid());
  // reset, erase, reset, the command, 4 blocks of 8 packets and an ack, the option block, reset
  ASSERT_EQ(overSocket.size(), 6u + 2 + 4 * 9 + 4 + 2);
  EXPECT_EQ(overHid, overSocket);
}

// A USB search that finds no board says so in the reason the IDE shows, ahead
// of the simulated board's own; a board found over HID leaves no reason.
TEST_F(HidTransport, AUsbSearchThatFindsNoBoardSaysWhy) {
  // No board has been started yet, so the search for the simulated board finds no socket and
  // reports ENOENT.
  UseHid();
  const std::string noSim = "no simulated board listens at " + sim::SocketPath() + ": " + std::strerror(ENOENT);
  const struct Case {
    const char* what;
    bool listFails;
    bool sim;
    std::string reason;
  } cases[] = {
      {"no board among the HID interfaces", false, false, "no board answers on USB"},
      {"the HID interfaces not listed", true, false, "no board answers on USB"},
      {"nor a simulated board", false, true, "no board answers on USB, and " + noSim},
  };
  layer->interfaces = {Other(1), Other(2)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layer->listFails = c.listFails;
    // HID is searched in every case. Only the third case also searches for the simulated board,
    // whose reason is added after the USB one.
    link.SetSearch({false, true, c.sim});
    EXPECT_EQ(link.Open(), st::kNoDevice);
    EXPECT_EQ(link.NotFoundReason(), c.reason);
  }
  // UseHid is called again because StartBoard sets the search back to the simulated board only.
  StartBoard();
  UseHid();
  layer->interfaces = {Other(1), {"/dev/hidraw-board", 0x10FD, 0x5453}};
  layer->boardPath = "/dev/hidraw-board";
  EXPECT_EQ(link.Open(), st::kSuccess);
  // A successful Open clears the reason left by the failed ones above.
  EXPECT_EQ(link.NotFoundReason(), "");
}

}  // namespace
}  // namespace usbtest
