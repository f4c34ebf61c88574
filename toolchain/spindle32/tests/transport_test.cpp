// The exports against the virtual emulator, checked on the frames and
// requests it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "adaptor.h"
#include "library_state.h"
#include "platform/ini.h"
#include "scratch_folder.h"
#include "spindle/exports.h"
#include "timings.h"
#include "virtual_emulator.h"

namespace spindle {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<int> gProgress;
// Lane and index are packed into one int as lane * 100000 + index. On lane 0 the recorded value is
// just the index. Returning 1 lets the download go on.
int RecordProgress(std::uint16_t, int lane, int index, int) {
  gProgress.push_back(lane * 100000 + index);
  return 1;
}

class TransportTest : public testing::Test {
 protected:
  void SetUp() override {
    RelocateLibrary(folder_ / "libSpindle32.so");  // a shared state and an INI file of this test's own
    emulator_ = VirtualEmulator::Install();
    SpindleTimings() = Timings{{}, {}, {}, std::chrono::milliseconds(3000)};  // no settling waits
    gProgress.clear();
  }
  void TearDown() override {
    // The callback is unregistered so a later test cannot write into gProgress, and both channels
    // are dropped.
    UnregisterFrWrite();
    SetAdaptorChannel(nullptr);
    SetDriverChannel(nullptr);
  }
  void Port(int port) {
    // The frames are cleared after the port is set, so checks see only traffic on the chosen
    // transport.
    Shared().SetPort(port);
    emulator_->frames.clear();
  }
  // The frames whose command byte is `command`.
  std::vector<Bytes> Frames(std::uint8_t command) const {
    // Byte 2 of a frame is its command, after the two-byte length. Frames of two bytes or fewer
    // are skipped so indexing byte 2 stays in range.
    std::vector<Bytes> found;
    for (const Bytes& f : emulator_->frames)
      if (f.size() > 2 && f[2] == command) found.push_back(f);
    return found;
  }

  plat::testing::ScratchFolder folder_;
  std::shared_ptr<VirtualEmulator> emulator_;
};

TEST(AdaptorFrameTest, Layouts) {
  const Bytes data = {0x34, 0x12};
  // The layout is total length low byte first (7), the command's low byte 0x03, the parameter
  // 0x100 as 00 01, then the data.
  EXPECT_EQ(CommandFrame(0x1003, 0x100, data), (Bytes{0x07, 0x00, 0x03, 0x00, 0x01, 0x34, 0x12}));
  const Bytes six = {1, 2, 3, 4, 5, 6};
  const auto block = BlockFrame(0x1E, 0x20, 2, 3, six.data());
  ASSERT_TRUE(block);
  EXPECT_EQ(block->size(), 12u);
  EXPECT_EQ((*block)[5], 0x02);
  EXPECT_EQ(ShortFrame(0x1024), (Bytes{0x03, 0x00, 0x24}));
  // What does not fit one frame is refused, never cut or wrapped.
  EXPECT_FALSE(CommandFrame(0x18, 0, Bytes(252, 0)));
  EXPECT_TRUE(CommandFrame(0x18, 0, Bytes(251, 0)));
  const Bytes big(70000, 0);
  EXPECT_FALSE(BlockFrame(0x13, 0, 2, 32766, big.data()));
  EXPECT_TRUE(BlockFrame(0x13, 0, 2, 32765, big.data()));
}

TEST_F(TransportTest, ProgramWordsAreReadInFramesThatFit) {
  Port(2);
  Bytes words(80000);
  // The 40000 words are split at 32766 per frame (FE 7FH). The second frame starts at address
  // 32766 and carries the 7234 remaining words (42 1CH).
  EXPECT_EQ(_hreadary(0, 0, words.data(), 40000, 2), 1);
  const auto reads = Frames(0x03);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0], (Bytes{7, 0, 0x03, 0, 0, 0xFE, 0x7F}));  // 32,766 words from 0
  EXPECT_EQ(reads[1], (Bytes{7, 0, 0x03, 0xFE, 0x7F, 0x42, 0x1C}));  // 7,234 from 32,766
  // Past the end of the space: refused.
  EXPECT_EQ(_hreadary(0, 0xFFFF, words.data(), 2, 2), 0);
}

TEST_F(TransportTest, TheDriverSearchesTheSpeedAndKeepsAMargin) {
  // With the emulator answering at speed 3 the search settles on 5, and 5 is written to the INI
  // file under Connect/Count. At 11, isconnect reports 0 and the speed stays at 10.
  emulator_->answeringSpeed = 3;
  EXPECT_EQ(xconnect(0), 1);
  EXPECT_EQ(emulator_->speed, 5);
  EXPECT_EQ(plat::ini::ReadString(folder_ / "libSpindle32.ini", "Connect", "Count"), "5");
  emulator_->answeringSpeed = 11;
  EXPECT_EQ(isconnect(), 0);
  EXPECT_EQ(emulator_->speed, 10);
}

TEST_F(TransportTest, RegistersOverTheAdaptor) {
  Port(2);
  EXPECT_EQ(xconnect(2), 1);
  emulator_->frames.clear();
  // JUMP sends a write frame 0x18 at address 6 with the low byte 0x34, then a frame 0x1C with
  // parameter 4 carrying 1 and the high byte 0x12.
  JUMP(0x1234);
  EXPECT_EQ(emulator_->frames, (std::vector<Bytes>{{6, 0, 0x18, 6, 0, 0x34}, {7, 0, 0x1C, 4, 0, 1, 0x12}}));
  EXPECT_EQ(Read_pc(), 0x1234);

  Bytes options(40, 0);
  emulator_->frames.clear();
  // A read of 40 option bytes asks for only 32 in its parameter.
  EXPECT_EQ(Read_rsc_option(40, options.data()), 1);
  EXPECT_EQ(emulator_->frames, (std::vector<Bytes>{{5, 0, 0x23, 32, 0}}));
  const Bytes written = {1, 2, 3, 4};
  EXPECT_EQ(Write_rsc_option(4, written.data()), 1);
  // The first two bytes ride in the parameter slot, which is why the one-byte write below is
  // refused.
  EXPECT_EQ(Frames(0x33).back(), (Bytes{7, 0, 0x33, 1, 2, 3, 4}));
  EXPECT_EQ(Write_rsc_option(1, written.data()), 0);  // two bytes at least ride in the parameter
  Read_rsc_option(4, options.data());
  EXPECT_EQ(Bytes(options.begin(), options.begin() + 4), written);

  // Socket 0 holds type 41H and socket 1 is empty. The id read returns the core 80H in byte 0 and
  // socket 0's type in byte 4.
  EXPECT_EQ(Read_io_type(0), 0x41);
  EXPECT_EQ(Read_io_type(1), 0);     // an empty socket
  EXPECT_EQ(Read_io_ver(1), 0xFF);   // its version stays
  std::uint8_t id[12] = {};
  EXPECT_EQ(Read_id_ver(id), 1);
  EXPECT_EQ(id[0], 0x80);
  EXPECT_EQ(id[4], 0x41);
}

TEST_F(TransportTest, PowerOnResetSparesANewTypeCBoard) {
  Port(2);
  emulator_->Space(1)[(7296 + 256) * 8] = 'C';
  emulator_->Space(1)[(7296 + 256 + 1) * 8] = 2;
  // Offset 15 of each of the four 256-element socket blocks is expected to hold 1 afterwards,
  // except socket 1, where a type C board of version 2 sits and 0 stays.
  POWER_ON_RESET();
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(emulator_->Space(1)[(7296 + 256 * s + 15) * 8], s == 1 ? 0 : 1) << s;
}

TEST_F(TransportTest, RamDownloadIsOneFrameWithTheCallbackTwice) {
  Port(2);
  Bytes image(2 * 8192);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
  RegisterFrWrite(9, &RecordProgress);
  // The 8192 words, 16384 bytes, go out in one image frame, counted as frames over 100 bytes. The
  // callback is called twice, each time with lane 0 and index 8192.
  EXPECT_EQ(DOWN_LOAD(8192, image.data()), 1);
  std::size_t imageFrames = 0;
  for (const Bytes& f : Frames(0x13)) imageFrames += f.size() > 100;
  EXPECT_EQ(imageFrames, 1u);
  EXPECT_EQ(gProgress, (std::vector<int>{8192, 8192}));
  EXPECT_EQ(emulator_->ProgramWord(8191), image[16382] | (image[16383] << 8));
  EXPECT_EQ(emulator_->ProgramWord(0), image[0] | (image[1] << 8));  // the RAM test left it as downloaded

  // With the emulator failing every write the same download returns 0.
  emulator_->failWrites = true;
  EXPECT_EQ(DOWN_LOAD(8192, image.data()), 0);
}

TEST_F(TransportTest, FlashDownloadIsProgrammedInPiecesAfterTheErase) {
  Port(2);
  emulator_->flash = true;
  Bytes image(2 * 3000, 0x5A);
  RegisterFrWrite(9, &RecordProgress);
  EXPECT_EQ(get_rom_type(), 1);
  EXPECT_EQ(DOWN_LOAD(3000, image.data()), 1);
  // Each piece frame is 5 header bytes plus 2 per word: 2048 words, then 952. Progress reports the
  // start of each piece and then the last word, 2999.
  const auto pieces = Frames(0x17);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size(), 5u + 2 * 2048);
  EXPECT_EQ(pieces[1].size(), 5u + 2 * 952);
  EXPECT_EQ(gProgress, (std::vector<int>{0, 2048, 2999}));
  EXPECT_EQ(emulator_->ProgramWord(2999), 0x5A5A);
  // Word 3000 lies past the image and reads FFFFH, the erased value.
  EXPECT_EQ(emulator_->ProgramWord(3000), 0xFFFF);  // erased
}

// A level whose pieces would pass the image (however far, up to where
// thousands of words no longer fit a number) sends it in one piece.
TEST_F(TransportTest, DriverDownloadInPiecesOfTheConfiguredLevel) {
  emulator_->answeringSpeed = 1;
  Port(0);
  ASSERT_EQ(xconnect(0), 1);
  const struct {
    const char* level;
    std::vector<std::uint32_t> pieces;
  } cases[] = {
      {"2", {2000, 2000, 1000}}, {"5", {5000}},         {"6", {5000}},         {"-1", {5000}},
      {"-7", {5000}},            {"2147483", {5000}},   {"2147484", {5000}},   {"536870912", {5000}},
      {"4294967", {5000}},       {"0x7FFFFFFF", {5000}},
  };
  std::uint8_t fill = 0x11;
  // Level 2 splits 5000 words into pieces of 2000, 2000 and 1000, read from input bytes 6-7 of
  // each fast-download request. Every other level listed gives one piece of 5000. A new fill byte
  // per case shows each image really arrived.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    plat::ini::WriteString(folder_ / "libSpindle32.ini", "Download", "level", c.level);
    emulator_->requests.clear();
    Bytes image(2 * 5000, ++fill);
    EXPECT_EQ(DOWN_LOAD(5000, image.data()), 1);
    std::vector<std::uint32_t> counts;
    for (const auto& r : emulator_->requests)
      if (r.code == kDriverFastDownload) counts.push_back(r.input[6] | (r.input[7] << 8));
    EXPECT_EQ(counts, c.pieces);
    EXPECT_EQ(emulator_->ProgramWord(4999), fill | (fill << 8));
  }
}

TEST_F(TransportTest, SelfTestsNameTheFailingLane) {
  Port(2);
  // A pass is 0. A failure on lane 2 is reported as 3, one more than the lane's number.
  EXPECT_EQ(_test(3, 32, 10, 3), 0);
  emulator_->failingLane = 2;
  EXPECT_EQ(_test(3, 32, 10, 3), 3);
  EXPECT_EQ(_range_test(3, 400, 4, 0x55), 1);  // width 1: lane 2 is never used
  emulator_->failingLane = 0;
  EXPECT_EQ(_mask_test(3, 400, 4, 0xFF, 1), 0);
  // 0x5A and 0xDA differ only in bit 7. Mask 0x7F hides that bit and the compare gives 1, while
  // mask 0xFF gives 0.
  EXPECT_EQ(_mask_compare(0x5A, Bytes{0x5A, 0xDA}.data(), 2, 0x7F), 1);
  EXPECT_EQ(_mask_compare(0x5A, Bytes{0x5A, 0xDA}.data(), 2, 0xFF), 0);
}

TEST_F(TransportTest, FlashChipTests) {
  Port(2);
  emulator_->flash = true;
  // After the erase, the low byte of word 5 reads FFH. The ROM test leaves 0x3456 in word 1023.
  EXPECT_EQ(test_erase(0), 1);
  EXPECT_EQ(emulator_->ProgramWord(5) & 0xFF, 0xFF);
  EXPECT_EQ(test_rom(), 1);
  EXPECT_EQ(emulator_->ProgramWord(1023), 0x3456);
}

TEST_F(TransportTest, DriverOnlyTransfersAreRefusedOnTheAdaptor) {
  Port(2);
  Bytes block(3000, 1);
  testing::internal::CaptureStderr();
  // On the adaptor port the driver-only download returns 0 and prints an error line naming it.
  EXPECT_EQ(VxD_VROM_Download(block.data(), 3000, 0, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SPINDLE32: Internal Error(USB) : VxD_VROM_Download\n");
  Port(0);
  EXPECT_EQ(VxD_FLASH_Download(block.data(), 0, 0, 0, 1), 1);
  EXPECT_EQ(VxD_VROM_Download(block.data(), 3000, 0x100, 7), 1);
  std::vector<std::uint32_t> counts;
  // Over the driver, 3000 bytes are sent as requests of 2048 and 952, counted from input bytes
  // 4-5.
  for (const auto& r : emulator_->requests) counts.push_back(r.input[4] | (r.input[5] << 8));
  EXPECT_EQ(counts, (std::vector<std::uint32_t>{2048, 952}));
}

// 144 option bytes: the first page, no second page, bytes 128-132 with the
// page select 0, 1, 0 around them, then bytes 6-14 and 0-4.
TEST_F(TransportTest, IoOptionsOfTwoPages) {
  Port(2);
  Bytes options(144);
  for (std::size_t i = 0; i < options.size(); ++i) options[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(Write_io_option(1, 144, options.data()), 1);
  const std::uint16_t base = 7296 + 256;
  // "offset:count" of every data-space write from the socket's base (FFFFH first, selecting the boards).
  std::vector<std::string> writes;
  for (const Bytes& f : emulator_->frames) {
    if (f[2] != 0x18 && f[2] != 0x19) continue;
    const int address = f[3] | (f[4] << 8);
    writes.push_back(std::to_string(address - base) + ":" + std::to_string(f.size() - 5) +
                     (f.size() == 6 ? "=" + std::to_string(f[5]) : ""));
  }
  EXPECT_EQ(writes, (std::vector<std::string>{"57983:1=255", "2:1=0", "13:1=0", "16:112", "13:1=1", "0:5", "13:1=0",
                                              "6:9", "0:5", "5:1=0"}));
  // Option byte 16 lands at offset 16 of the socket's first page, so option index and offset agree
  // there.
  EXPECT_EQ(emulator_->Space(1)[(base + 16) * 8], 16);
  // A block shorter than 133 bytes gives only the bytes it has.
  emulator_->frames.clear();
  EXPECT_EQ(Write_io_option(1, 130, options.data()), 1);
  // With 130 bytes, the second-page write carries only bytes 128 and 129. They go to offset 0
  // (1D80H is the socket's base), where bytes 128-132 went above.
  EXPECT_NE(std::find(emulator_->frames.begin(), emulator_->frames.end(), Bytes{7, 0, 0x19, 0x80, 0x1D, 128, 129}),
            emulator_->frames.end());
}

// The checks of the system space are numbered with gaps: the trace loop is
// 13 and the trace depth 14.
TEST_F(TransportTest, SystemSpaceCheckNumbers) {
  Port(2);
  struct Case {
    long address;
    int result;
  };
  // The failing address is mapped to a check number, and -1 fails nothing, giving 0. The numbers
  // do not rise with the address: 290 gives 17 while 4 gives 2.
  for (const Case& c : {Case{-1, 0}, Case{4, 2}, Case{2584, 13}, Case{2588, 14}, Case{2850, 16}, Case{290, 17}}) {
    emulator_->failingSystemAddress = c.address;
    EXPECT_EQ(Test_system_space(), c.result) << c.address;
  }
}

}  // namespace
}  // namespace spindle
