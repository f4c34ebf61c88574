// Test peer. Started with "/HIDE=XXXXXXXX [status]" it reports like a tool
// (started, two text lines, finished) and exits with the status; started with
// the test's handle in hexadecimal it opens a window of class "peer", says
// ready and serves the requests of msg_peer_protocol.h until told to quit or
// the test's window is gone.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "msg_peer_protocol.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/toolreport.h"

namespace msg = plat::msg;
namespace report = plat::report;

namespace {

int ReportLikeATool(msg::Handle to, std::string_view rest) {
  report::SendValue(to, report::kBuilder, report::kStarted, 0);
  report::SendText(to, report::kBuilder, "Building...");
  report::SendText(to, report::kBuilder, "say \"hi\"\tnow");
  const int status = rest.empty() ? 0 : std::atoi(std::string(rest).c_str());
  report::SendValue(to, report::kBuilder, report::kFinished, static_cast<std::uint16_t>(status));
  return status;
}

int Serve(msg::Handle test) {
  bool quit = false;
  auto window = msg::Window::Create("peer", "", [&](const msg::Message& m) -> std::uint32_t {
    switch (m.id) {
      case peer::kEcho:
        return peer::Echo(m.wParam, m.lParam);
      case msg::WM_COPYDATA:
        return peer::Digest(m.dataWord, m.data);
      case peer::kBounce: {
        if (m.wParam == 0) return 0;
        const auto r = msg::SendMessage(test, peer::kBounce, m.wParam - 1, 0);
        return r ? *r + 1 : 0xDEADu;
      }
      case peer::kCross: {
        const auto bytes = peer::Pattern(m.wParam, 0x5A);
        const auto r = msg::SendCopyData(test, test, 0x77, bytes.data(), bytes.size());
        msg::PostMessage(test, peer::kCrossDone, r ? *r : 0, 0);
        return 0;
      }
      case peer::kDie:
        _exit(3);
      case peer::kQuit:
        quit = true;
        return 0;
    }
    return 0;
  });
  if (!window || !msg::SendMessage(test, peer::kReady, window->GetHandle(), 0)) return 1;
  while (!quit && msg::IsWindow(test)) msg::Pump(std::chrono::milliseconds(100));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string text = plat::CommandText(argc, argv);
  std::string_view rest;
  if (const auto to = report::ParseHideSwitch(text, &rest)) return ReportLikeATool(*to, rest);
  return Serve(static_cast<msg::Handle>(std::strtoul(text.c_str(), nullptr, 16)));
}
