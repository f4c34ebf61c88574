// A simulated board for one test, with its log read back as lines.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "recording_host.h"
#include "simboard_process.h"
#include "usb/target_link.h"

namespace usbtest {

// The pauses of the protocol, left out so that tests run at the board's speed.
inline constexpr usb::LinkTimings kNoPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                            std::chrono::milliseconds(0)};

class BoardTest : public ::testing::Test {
 protected:
  BoardTest() { ::setenv("BRIS_BOARD", "sim", 1); }

  // Starts the board with `options` (a log is always kept) and a link to it.
  void StartBoard(std::vector<std::string> options = {}) {
    options.insert(options.end(), {"--log", LogPath()});
    board_ = std::make_unique<simboard::testing::SimBoardProcess>(SIMBOARD, options);
    ASSERT_TRUE(board_->Ready()) << board_->Error();
    link.SetHost(&host);
    link.SetTimings(kNoPauses);
    link.SetSearch({false, false, true});
  }
  // The log once the board has ended, so that every packet written is in it.
  std::vector<std::string> StopAndReadLog() {
    link.Close();
    if (board_) board_->Stop();
    std::ifstream in(LogPath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string LogPath() const { return folder_.Path() + "board.log"; }
  std::string Scratch(const std::string& name) const { return folder_.Path() + name; }

  simboard::testing::PrivateEndpointFolder folder_;
  std::unique_ptr<simboard::testing::SimBoardProcess> board_;
  RecordingHost host;
  usb::CTargetLink link;
};

// An .MTP file: 55 header bytes, then `image`.
inline void WriteMtp(const std::string& path, const std::vector<std::uint8_t>& image) {
  std::ofstream out(path, std::ios::binary);
  const std::string header(usb::kMtpHeaderSize, 'H');
  out.write(header.data(), header.size());
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

// An image whose bytes 0..last are nonzero.
inline std::vector<std::uint8_t> ImageEndingAt(int last) {
  std::vector<std::uint8_t> image(usb::kImageSize, 0);
  for (int i = 0; i <= last; ++i) image[i] = static_cast<std::uint8_t>(i % 251 + 1);
  return image;
}

}  // namespace usbtest
