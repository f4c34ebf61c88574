// msgsink as a person uses it: it starts a tool with its window's handle and
// shows what the tool reports.
#include <gtest/gtest.h>

#include "msg_test_support.h"

TEST(Msgsink, ShowsWhatAToolReportsAndEndsWithIt) {
  msgtest::PrivateRuntimeDir runtime;
  // The peer's argument "3" becomes its exit status, which msgsink is expected to pass on as its
  // own.
  const auto run = msgtest::RunCaptured({MSGSINK, "--class", "BRIS-ST", "--", MSG_PEER, "/HIDE={hwnd}", "3"});
  EXPECT_EQ(run.status, 3) << "the tool's exit status";
  // The first line keeps its '\n'. Its 16 characters are "handle=" (7), 8 lowercase hex digits and
  // the newline, so the first non-hex character from offset 7 must be at 15.
  const std::string first = run.out.substr(0, run.out.find('\n') + 1);
  ASSERT_EQ(first.size(), 16u) << run.out;
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef", 7), 15u) << first;
  EXPECT_EQ(first.substr(0, 7), "handle=");
  // Each data word holds the type in its upper 16 bits and the sender in its lower ones; quotes
  // and tabs in text come out escaped.
  EXPECT_EQ(run.out.substr(first.size()),
            "data=0x00010010 type=1 sender=16 value=0\n"
            "data=0x00020010 type=2 sender=16 text=\"Building...\"\n"
            "data=0x00020010 type=2 sender=16 text=\"say \\\"hi\\\"\\tnow\"\n"
            "data=0x80000010 type=0x8000 sender=16 value=3\n");
}

TEST(Msgsink, RefusesWhatItCannotRun) {
  msgtest::PrivateRuntimeDir runtime;
  // An unknown option gives 2; a tool that cannot be started gives 127.
  EXPECT_EQ(msgtest::RunCaptured({MSGSINK, "--bogus"}).status, 2);
  EXPECT_EQ(msgtest::RunCaptured({MSGSINK, "--", "/nonexistent/tool"}).status, 127);
  const auto help = msgtest::RunCaptured({MSGSINK, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("{hwnd}"), std::string::npos);
}
