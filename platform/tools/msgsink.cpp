// msgsink: a window that prints every message it receives, one per line.
// For tests and for people watching what a tool reports.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message.h"
#include "platform/process.h"
#include "platform/toolreport.h"

namespace {

constexpr const char* kUsage =
    "usage: msgsink [--class NAME] [--title TEXT] [-- PROGRAM ARG...]\n"
    "\n"
    "Opens a window with the given class and title, prints its handle as\n"
    "\"handle=XXXXXXXX\" (eight hexadecimal digits), then one line per message:\n"
    "  data=0x00020010 type=2 sender=16 text=\"Building...\"   (WM_COPYDATA with a text)\n"
    "  data=0x80000010 type=0x8000 sender=16 value=0          (WM_COPYDATA with a value)\n"
    "  msg=0x0662 wParam=0x00000000 lParam=0x00000000         (any other message)\n"
    "Numbers below 1024 are decimal, others hexadecimal; texts escape\n"
    "quotes, backslashes and control characters.\n"
    "\n"
    "With \"-- PROGRAM ARG...\" it starts PROGRAM with the ARGs joined by blanks\n"
    "as its command text, each \"{hwnd}\" in them replaced by the handle's eight\n"
    "digits (so \"/HIDE={hwnd}\" gives the tool its window), and ends with the\n"
    "program's exit status once it has finished. Without it, it runs until\n"
    "interrupted.\n";

// Set by the signal handler and polled between pump slices, so an interrupt ends either loop
// within one slice.
std::atomic<bool> gStop{false};

void OnSignal(int) { gStop = true; }

// Below 1024 a number prints in decimal and otherwise in hex: 16 gives "16" and 0x8000 gives
// "0x8000".
std::string Number(unsigned v) {
  char text[16];
  std::snprintf(text, sizeof text, v < 1024 ? "%u" : "0x%x", v);
  return text;
}

// Escapes the text so that each message stays on one line. A quote or backslash gets a backslash
// in front of it, and \n, \r and \t keep their letters. Other control bytes and 0x7F become \xNN.
// Bytes of 0x80 and above pass through unchanged.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

// The window's callback for every message. It flushes after each line so that a reader on a pipe
// sees the line at once, and it answers each message with 0.
std::uint32_t Print(const plat::msg::Message& m) {
  if (m.id == plat::msg::WM_COPYDATA) {
    const auto d = plat::report::Decode(m);
    std::printf("data=0x%08x type=%s sender=%s ", m.dataWord, Number(d.type).c_str(), Number(d.sender).c_str());
    if (d.isText)
      std::printf("text=%s\n", Quoted(d.text).c_str());
    else
      std::printf("value=%u\n", d.value);
  } else {
    std::printf("msg=0x%04x wParam=0x%08x lParam=0x%08x\n", m.id, m.wParam, m.lParam);
  }
  std::fflush(stdout);
  return 0;
}

// The search resumes after the inserted digits, so the replacement is not scanned again:
// "/HIDE={hwnd}" gives "/HIDE=0000002a".
std::string Substituted(std::string arg, const std::string& digits) {
  constexpr std::string_view kToken = "{hwnd}";
  for (std::size_t at = arg.find(kToken); at != std::string::npos; at = arg.find(kToken, at + digits.size()))
    arg.replace(at, kToken.size(), digits);
  return arg;
}

}  // namespace

int main(int argc, char** argv) {
  std::string className = "msgsink";
  std::string title;
  std::vector<std::string> command;
  // "--" ends the options, and everything after it is the program and its arguments. A --class or
  // --title given last, with no value, falls through to the unknown-option error.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      command.assign(argv + i + 1, argv + argc);
      break;
    }
    if ((arg == "--class" || arg == "--title") && i + 1 < argc) {
      (arg == "--class" ? className : title) = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "msgsink: unknown option \"%s\"\n%s", argv[i], kUsage);
      return 2;
    }
  }

  std::string why;
  auto window = plat::msg::Window::Create(className, title, Print, &why);
  if (!window) {
    std::fprintf(stderr, "msgsink: cannot open a window in %s: %s\n", plat::msg::EndpointFolder().c_str(), why.c_str());
    return 1;
  }
  char digits[16];
  // The handle is printed as eight lowercase hex digits, the form that the "/HIDE=" switch reads.
  std::snprintf(digits, sizeof digits, "%08x", window->GetHandle());
  std::printf("handle=%s\n", digits);
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  constexpr std::chrono::milliseconds kSlice{50};

  if (command.empty()) {
    while (!gStop) plat::msg::Pump(kSlice);
    return 0;
  }
  std::string text;
  // The command text leaves out the program name: the arguments from the second one on, after
  // substitution, joined by single blanks.
  for (std::size_t i = 1; i < command.size(); ++i) {
    if (i > 1) text.push_back(' ');
    text += Substituted(command[i], digits);
  }
  plat::StartOptions options;
  options.hidden = false;
  auto child = plat::ChildProcess::Start(command[0], text, options);
  if (!child) {
    std::fprintf(stderr, "msgsink: cannot start \"%s\"\n", command[0].c_str());
    return 127;
  }
  while (child->Running() && !gStop) plat::msg::Pump(kSlice);
  // On an interrupt the child is killed, and WaitForever still supplies its exit status, which
  // becomes msgsink's own.
  if (gStop) child->Kill();
  plat::msg::Pump(std::chrono::milliseconds(0));  // what was posted just before the end
  return child->WaitForever();
}
