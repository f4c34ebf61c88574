// The installed compiler: with "/HIDE=" it reports to the IDE window as tool messages of
// sender kind 0x400, one per text line, and then "finished".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler_process.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/toolreport.h"

namespace brisbc_test {
namespace {

using namespace std::chrono_literals;

// Collects decoded reports in arrival order; finished turns true on a finished report, which ends
// the wait in CompileToWindow.
struct Received {
  std::vector<plat::report::Decoded> reports;
  bool finished = false;
};

// Starts the deliverable with a message window's handle in /HIDE=, pumps messages until a finished
// report or 20 seconds, then expects the child's exit status to equal that report's value, or -1
// when none came.
Received CompileToWindow(const Scratch& s, const std::string& switches) {
  Received got;
  // Messages other than WM_COPYDATA are answered 0; each copy-data message is decoded and answered
  // 1.
  auto window = plat::msg::Window::Create("", "brisbc test", [&](const plat::msg::Message& m) {
    if (m.id != plat::msg::WM_COPYDATA) return 0u;
    got.reports.push_back(plat::report::Decode(m));
    if (got.reports.back().type == plat::report::kFinished) got.finished = true;
    return 1u;
  });
  if (!window) {
    ADD_FAILURE() << "no window";
    return got;
  }
  char hide[32];
  // "/HIDE=", eight hex digits and a space make 15 characters plus the terminator, and the
  // switches join after the space.
  std::snprintf(hide, sizeof hide, "/HIDE=%08x ", window->GetHandle());
  plat::StartOptions options;
  options.workingFolder = s.Dir();
  // The program as installed: whatever catalog it links keeps its lists here.
  const char* tmp = std::getenv("TMP");
  const std::string oldTmp = tmp ? tmp : "";
  // The child inherits TMP at its start, so TMP is set only around the start and then restored or
  // removed.
  setenv("TMP", s.Dir().c_str(), 1);
  auto child = plat::ChildProcess::Start(BRISBC_DELIVERABLE, hide + switches, options);
  if (tmp) setenv("TMP", oldTmp.c_str(), 1);
  else unsetenv("TMP");
  if (!child) {
    ADD_FAILURE() << "brisbc did not start";
    return got;
  }
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!got.finished && std::chrono::steady_clock::now() < deadline) plat::msg::Pump(200ms);
  const auto status = child->Wait(20s);
  EXPECT_EQ(status, std::optional<int>(got.finished ? static_cast<int>(got.reports.back().value) : -1));
  return got;
}

// A syntax error gives exactly one text line, then finished with value 1, both from sender 0x400.
TEST(Window, LinesAndFinishedArriveAsToolReports) {
  Scratch s;
  s.Write("w.brb", "Sub Main(+)\nEnd Sub\n");
  const Received got = CompileToWindow(s, "/BAS=w.brb");
  ASSERT_TRUE(got.finished);
  ASSERT_EQ(got.reports.size(), 2u);
  EXPECT_EQ(got.reports[0].type, plat::report::kText);
  EXPECT_EQ(got.reports[0].sender, 0x400);
  EXPECT_EQ(got.reports[0].text, "Error w.brb 1 : \")\" expected but '+' found\n");  // the path as given
  EXPECT_EQ(got.reports[1].type, plat::report::kFinished);
  EXPECT_EQ(got.reports[1].sender, 0x400);
  EXPECT_EQ(got.reports[1].value, 1);
}

TEST(Window, EarlyFailuresAndSuccessReachTheWindowToo) {
  Scratch s;
  s.Write("ok.brb", "Sub Main()\nEnd Sub\n");
  // The switch name matches in any case, and a clean compile sends only the finished report, with
  // 0.
  Received got = CompileToWindow(s, "/bas=ok.brb");
  ASSERT_EQ(got.reports.size(), 1u);
  EXPECT_EQ(got.reports[0].value, 0);

  got = CompileToWindow(s, "/BAS=none.brb");
  ASSERT_EQ(got.reports.size(), 2u);
  EXPECT_EQ(got.reports[0].text, "Failed to open 'none.brb'!\n");
  EXPECT_EQ(got.reports[1].type, plat::report::kFinished);
  EXPECT_EQ(got.reports[1].value, 1);
}

#if BRISBC_WITH_CATALOG
TEST(Window, ListsTheCatalogCouldNotSaveFailTheCompile) {
  Scratch s;
  s.Write("ok.brb", "Sub Main()\nEnd Sub\n");
  Received got = CompileToWindow(s, "/BAS=ok.brb");
  ASSERT_EQ(got.reports.size(), 1u);
  EXPECT_EQ(got.reports[0].value, 0);
  EXPECT_TRUE(s.Exists("ListObject1.tmp"));

  // A folder where a list file belongs: that list cannot be written.
  Scratch blocked;
  blocked.Write("ok.brb", "Sub Main()\nEnd Sub\n");
  // Lists go to the TMP folder, here the scratch folder; a directory under the first list's name
  // blocks that save, so the compile ends with 1 though the C file is still written.
  std::filesystem::create_directories(blocked.Path("ListObject1.tmp"));
  got = CompileToWindow(blocked, "/BAS=ok.brb");
  ASSERT_EQ(got.reports.size(), 2u);
  EXPECT_EQ(got.reports[0].text, "Failed to save the list files! '" + blocked.Dir() + "/': Is a directory\n");
  EXPECT_EQ(got.reports[1].value, 1);
  EXPECT_EQ(blocked.Read("ok.C"), "void main() {\r\n}\r\n");
}
#endif

}  // namespace
}  // namespace brisbc_test
