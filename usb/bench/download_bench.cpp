// usb_download_bench: times a full 16,384-byte download to the simulated
// board, once with the protocol's own pauses and several times without them,
// and prints what the code and the transport add per packet.
//   usb_download_bench [--runs N]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "simboard_process.h"
#include "usb/target_link.h"

namespace {

using Clock = std::chrono::steady_clock;

// The pauses a full download is made to wait: 5 ms after each of its reads
// and its paced writes, 100 ms after each of its three resets.
double PrescribedWaitMs(const usb::LinkTimings& t, int blocks) {
  const int readPauses = 3 /* reset, erase, reset */ + 2 /* download command: write pause, ack */ + blocks +
                         4 /* option block: two writes, two acks */ + 1 /* final reset */;
  return readPauses * t.readPause.count() + 3 * t.resetPause.count();
}

// The same pauses slept one after another: what they take on this machine
// now, timer slack and scheduling included.
double SleptWaitMs(const usb::LinkTimings& t, int blocks) {
  const int readPauses = 3 + 2 + blocks + 4 + 1;
  const auto start = Clock::now();
  for (int i = 0; i < readPauses; ++i) std::this_thread::sleep_for(t.readPause);
  for (int i = 0; i < 3; ++i) std::this_thread::sleep_for(t.resetPause);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double RunOnce(usb::CTargetLink& link, const std::string& image) {
  int used = 0;
  if (link.Open() != usb::status::kSuccess) {
    std::fprintf(stderr, "usb_download_bench: no simulated board\n");
    std::exit(1);
  }
  const auto start = Clock::now();
  const usb::UsbStatusWord result = link.DownloadFile(image, used);
  const auto end = Clock::now();
  if (result != usb::status::kSuccess || used != usb::kImageSize - 1) {
    std::fprintf(stderr, "usb_download_bench: download failed (0x%04X)\n", result);
    std::exit(1);
  }
  link.Close();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) runs = std::max(1, std::atoi(argv[2]));
  simboard::testing::PrivateEndpointFolder folder;
  simboard::testing::SimBoardProcess board(SIMBOARD, {});
  if (!board.Ready()) {
    std::fprintf(stderr, "usb_download_bench: %s\n", board.Error().c_str());
    return 1;
  }
  const std::string image = folder.Path() + "full.mtp";
  {
    std::string bytes(usb::kMtpHeaderSize + usb::kImageSize, '\0');
    for (int i = 0; i < usb::kImageSize; ++i) bytes[usb::kMtpHeaderSize + i] = static_cast<char>(i % 255 + 1);
    std::ofstream(image, std::ios::binary) << bytes;
  }
  const int blocks = usb::kImageSize / usb::kDownloadBlockSize;
  // Packets moved: the commands and their data written, the acknowledges read.
  const int written = 3 + 1 + blocks * usb::kPacketsPerBlock + 2 + 1;
  const int read = 3 + 1 + blocks + 2 + 1;
  const int packets = written + read;

  usb::CTargetLink link;
  link.SetSearch({false, false, true});
  const usb::LinkTimings prescribed;
  link.SetTimings(prescribed);
  const double paced = RunOnce(link, image);
  const double waits = PrescribedWaitMs(prescribed, blocks);
  const double slept = SleptWaitMs(prescribed, blocks);

  link.SetTimings({std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
  double best = 1e300, total = 0;
  for (int i = 0; i < runs; ++i) {
    const double t = RunOnce(link, image);
    best = std::min(best, t);
    total += t;
  }
  std::printf("full download of %d bytes: %d packets (%d written, %d read) over the simulated board\n",
              usb::kImageSize, packets, written, read);
  std::printf("  with the prescribed pauses:   %9.1f ms\n", paced);
  std::printf("  the pauses: %.1f ms as prescribed, %.1f ms as this machine sleeps them now\n", waits, slept);
  std::printf("  added beyond the pauses:      %9.1f ms = %.1f us per packet\n", paced - slept,
              (paced - slept) * 1000.0 / packets);
  std::printf("  without pauses (best of %d):   %9.1f ms = %.1f us per packet (mean %.1f ms)\n", runs, best,
              best * 1000.0 / packets, total / runs);
  std::printf("  goal: under 50 us per packet beyond the pauses\n");
  return 0;
}
