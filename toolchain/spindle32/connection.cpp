// Connecting to the emulator: the port is shared by every process; on the
// driver the connection speed is searched, on the adaptor the status read.
#include <array>
#include <string>

#include "adaptor.h"
#include "device_lock.h"
#include "driver.h"
#include "library_state.h"
#include "messages.h"
#include "platform/ini.h"
#include "spindle/exports.h"

namespace spindle {
namespace {

constexpr int kFirstSpeed = 1;
constexpr int kLastSpeed = 10;
// Above the fastest speed that answered, as margin.
constexpr int kSpeedMargin = 2;
constexpr std::uint8_t kCoreAnswer = 0x80;
constexpr std::uint8_t kTraceAnswer = 0xA0;
constexpr std::size_t kConnectStatusSize = 7;

// The fastest speed that has answered in this process; it only grows.
int gSpeedReached = 0;

bool Answers() { return Read_core_type() == kCoreAnswer && Read_trace_type() == kTraceAnswer; }

int SearchSpeed() {
  if (!DriverPresent()) return 0;
  bool answered = false;
  for (int speed = kFirstSpeed; speed <= kLastSpeed; ++speed) {
    SetConnectionSpeed(speed);
    if (Answers()) {
      answered = true;
      gSpeedReached = std::max(gSpeedReached, speed);
      break;
    }
  }
  if (!answered) return 0;
  const int count = gSpeedReached + kSpeedMargin;
  SetConnectionSpeed(count);
  plat::ini::WriteString(Process().iniPath, "Connect", "Count", std::to_string(count));
  return 1;
}

}  // namespace
}  // namespace spindle

using namespace spindle;

extern "C" int getport() { return Shared().Port(); }

extern "C" int xconnect(int port) {
  ExportScope scope;
  Shared().SetPort(port);
  if (port != kAdaptorPort) {
    const auto p = static_cast<std::uint32_t>(port);
    const std::uint8_t input[4] = {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                                   static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24)};
    if (!DriverRequestOf(kDriverConnect, input) && DriverPresent()) ShowMessage("VxD connect error!");
  }
  return isconnect();
}

extern "C" int isconnect() {
  ExportScope scope;
  if (getport() == kAdaptorPort) {
    std::array<std::uint8_t, kConnectStatusSize> status{};
    return Read_connect_status(status.data());
  }
  return SearchSpeed();
}

extern "C" void SetConnectionSpeed(int speed) {
  if (getport() == kAdaptorPort) {
    ShowMessage("Internal Error(USB) : SetConnectionSpeed");
    return;
  }
  const std::uint8_t input[1] = {static_cast<std::uint8_t>(speed)};
  DriverRequestOf(kDriverSetSpeed, input);
}

extern "C" int Read_connect_status(std::uint8_t* sevenBytes) {
  ExportScope scope;
  if (getport() == kAdaptorPort) {
    // One more request when the first answer is not a core and a trace board.
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::array<std::uint8_t, kConnectStatusSize> status{};
      ExchangeShort(0x20, 0xC0, status.size(), status.data());
      std::copy(status.begin(), status.end(), sevenBytes);
      if (status[0] == kCoreAnswer && status[3] == kTraceAnswer) return 1;
    }
    return 0;
  }
  const std::uint8_t status[kConnectStatusSize] = {Read_core_type(), Read_core_ver(),  Read_uc_status(),
                                                   Read_trace_type(), Read_trace_ver(), Read_control_port(),
                                                   Read_trace_status()};
  std::copy(std::begin(status), std::end(status), sevenBytes);
  return isconnect();
}
