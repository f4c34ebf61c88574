/*
 * Checks reporting for each ToolProfile. RecognizeHideSwitch looks for a /HIDE= switch at the
 * start of a command line and reads a window handle from its hex digits. The report calls send
 * status and text either as debugger output or as WM_COPYDATA messages to that window.
 * SetReportTarget picks the profile and, when given a handle, the window, and later report calls
 * use that choice, so each test sets it before reporting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/message.h"
#include "toolshared/report.h"
#include "toolshared/reportswitch.h"

namespace toolshared {
namespace {

TEST(HideSwitch, EachProgramReadsTheSwitchByItsOwnRule) {
  struct Case {
    const char* tool;
    const ToolProfile* profile;
    const char* text;
    HideOutcome outcome;
    plat::msg::Handle handle;
    const char* rest;
  };
  // The cases show each profile's rule. The builder needs upper case and at least one hex digit,
  // and keeps the low 16 bits, so 0x12345678 gives 0x5678. The linker and loader take the rest at
  // a fixed 14 characters (six for /HIDE= and eight digits), so /HIDE=20 "a.tsk" leaves only k".
  // The code generator accepts either case and starts the rest after the next blank. The patcher
  // reads at most eight digits, so 0000000123 gives 1 and leaves 23.
  const std::vector<Case> cases = {
      {"builder", &kBuilderProfile, "/HIDE=0000abcd \"x.mak\"", HideOutcome::kWindow, 0xabcd, " \"x.mak\""},
      {"builder lower case", &kBuilderProfile, "/hide=0000abcd \"x.mak\"", HideOutcome::kAbsent, 0,
       "/hide=0000abcd \"x.mak\""},
      {"builder no digit", &kBuilderProfile, "/HIDE= \"x.mak\"", HideOutcome::kRejected, 0, " \"x.mak\""},
      {"builder not at start", &kBuilderProfile, " \"x\" /HIDE=0000abcd", HideOutcome::kAbsent, 0,
       " \"x\" /HIDE=0000abcd"},
      {"builder short handle", &kBuilderProfile, "/HIDE=1f2 y", HideOutcome::kWindow, 0x1f2, " y"},
      {"builder keeps low 16 bits", &kBuilderProfile, "/HIDE=12345678 y", HideOutcome::kWindow, 0x5678, " y"},
      {"linker unchecked", &kLinkerProfile, "/HIDE=zzzzzzzz /NOLOGO", HideOutcome::kWindow, 0, " /NOLOGO"},
      {"linker fixed offset", &kLinkerProfile, "/HIDE=00001234 /NOLOGO", HideOutcome::kWindow, 0x1234, " /NOLOGO"},
      {"code generator any case", &kCodeGeneratorProfile, "/hide=00000010 @\"a.kkk\"", HideOutcome::kWindow,
       0x10, "@\"a.kkk\""},
      {"code generator rest after blank", &kCodeGeneratorProfile, "/HIDE=00000010x @a", HideOutcome::kWindow,
       0x10, "@a"},
      {"code generator no blank", &kCodeGeneratorProfile, "/HIDE=00000010", HideOutcome::kWindow, 0x10, ""},
      {"loader fixed offset", &kLoaderProfile, "/HIDE=00000020 \"a.tsk\"", HideOutcome::kWindow, 0x20,
       " \"a.tsk\""},
      {"loader short handle", &kLoaderProfile, "/HIDE=20 \"a.tsk\"", HideOutcome::kWindow, 0x20, "k\""},
      {"loader unreadable", &kLoaderProfile, "/HIDE=xxxxxxxx \"a.tsk\"", HideOutcome::kAbsent, 0, " \"a.tsk\""},
      {"bot generator upper only", &kBotGeneratorProfile, "/hide=00000010 a", HideOutcome::kAbsent, 0,
       "/hide=00000010 a"},
      {"patcher at most eight digits", &kTaskPatcherProfile, "/HIDE=0000000123 \"a\"", HideOutcome::kWindow,
       0x0001, "23 \"a\""},
  };
  for (const Case& c : cases) {
    // rest is checked for every outcome. The unreadable loader switch is still skipped, while the
    // lower-case builder switch is left whole.
    HideSwitch s = RecognizeHideSwitch(c.text, c.profile->hide);
    EXPECT_EQ(s.outcome, c.outcome) << c.tool;
    EXPECT_EQ(s.handle, c.handle) << c.tool;
    EXPECT_EQ(std::string(s.rest), c.rest) << c.tool;
  }
}

TEST(ToolReport, WithoutAWindowEachProgramWritesItsOwnDebuggerOutput) {
  struct Case {
    const char* tool;
    const ToolProfile* profile;
    const char* expected;
  };
  // Each status line carries the status code and its value as four hex digits: started is 0x0001
  // with 0, and finished is 0x8000 with 1. The profile's prefix wraps each line. The linker writes
  // only the text, and the patcher writes nothing.
  const std::vector<Case> cases = {
      {"builder", &kBuilderProfile, "FERRULE(0x0001,0x0000)\nBuilding...\nFERRULE(0x8000,0x0001)\n"},
      {"code generator", &kCodeGeneratorProfile, "MINTOR(0x0001,0x0000)\nBuilding...\nMINTOR(0x8000,0x0001)\n"},
      {"bot generator", &kBotGeneratorProfile, "MINTOR(0x0001,0x0000)\nBuilding...\nMINTOR(0x8000,0x0001)\n"},
      {"loader", &kLoaderProfile, "FERRY(0x0001,0x0000)\nBuilding...\nFERRY(0x8000,0x0001)\n"},
      {"linker writes texts as they are", &kLinkerProfile, "Building..."},
      {"patcher writes nothing", &kTaskPatcherProfile, ""},
  };
  for (const Case& c : cases) {
    // Passing no handle selects debugger output, which is captured here from standard error.
    SetReportTarget(*c.profile, std::nullopt);
    testing::internal::CaptureStderr();
    ReportToolStatus(plat::report::kStarted, 0);
    ReportToolText("Building...");
    ReportToolStatus(plat::report::kFinished, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.tool;
  }
}

TEST(ToolReport, WithAWindowSendsCopyDataToThatWindow) {
  std::vector<plat::msg::Message> received;
  // The callback records every message and answers 1.
  auto window = plat::msg::Window::Create("", "report test", [&](const plat::msg::Message& m) {
    received.push_back(m);
    return 1u;
  });
  ASSERT_TRUE(window);
  const plat::msg::Handle h = window->GetHandle();
  SetReportTarget(kBuilderProfile, h);
  ReportToolStatus(plat::report::kStarted, 0);
  ReportToolText("Building...");
  ReportToolStatus(plat::report::kFinished, 0x0102);
  // Messages arrive only through the pump, so it runs in 100 ms steps until all three have come or
  // 20 seconds have passed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (received.size() < 3 && std::chrono::steady_clock::now() < deadline) plat::msg::Pump(std::chrono::milliseconds(100));
  // The target is reset before the assertions, so a failing ASSERT cannot leave later tests
  // reporting to this window after it is gone.
  SetReportTarget(kBuilderProfile, std::nullopt);

  ASSERT_EQ(received.size(), 3u);
  for (const auto& m : received) {
    EXPECT_EQ(m.id, plat::msg::WM_COPYDATA);
    EXPECT_EQ(m.wParam, h);
  }
  // The low 16 bits, 0x0010, are the same in every message. The high half gives the kind: 0x0001
  // started, 0x0002 text, 0x8000 finished.
  EXPECT_EQ(received[0].dataWord, 0x00010010u);
  EXPECT_EQ(received[0].data, (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(received[1].dataWord, 0x00020010u);
  EXPECT_EQ(received[1].data.size(), 12u);
  // The text is sent with its terminating NUL, so 11 characters become 12 bytes.
  EXPECT_EQ(std::string(received[1].data.begin(), received[1].data.end()), std::string("Building...\0", 12));
  EXPECT_EQ(received[2].dataWord, 0x80000010u);
  // The status value 0x0102 travels low byte first.
  EXPECT_EQ(received[2].data, (std::vector<std::uint8_t>{0x02, 0x01}));
}

}  // namespace
}  // namespace toolshared
