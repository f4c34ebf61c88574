/*
 * Table checks of ParseCommandLine on the port switch, the "/HIDE=" window value and the quoted
 * file name. The rest checks the exact ErrorLine text and ProgressLine's percentages.
 */
#include <gtest/gtest.h>

#include "command_line.h"
#include "downloads.h"
#include "loader_messages.h"

namespace ferry {
namespace {

TEST(LoaderCommandLineTest, PortSwitchWindowAndFileName) {
  struct Case {
    const char* line;
    int port;
    std::optional<plat::msg::Handle> window;
    std::optional<std::string> file;
  };
  // The rows record that "/3" gives port 2 and "-1" gives 0, and that the window value is read as
  // hex. They also record that an unquoted name gives no file, and that a bad "/HIDE=" value
  // leaves both window and file unset.
  const Case cases[] = {
      {R"(/3 "/w/p.TSK")", 2, std::nullopt, "/w/p.TSK"},
      {R"(  -1 "/w/p.TSK")", 0, std::nullopt, "/w/p.TSK"},
      // The switch behind "/HIDE=" is never seen: Spindle32 gives the port.
      {R"(/HIDE=0000abcd /3 "/w/p.TSK")", kPortFromSpindle, 0xabcd, "/w/p.TSK"},
      {R"(/2/HIDE=00001234 "/w/p.OPT")", 1, 0x1234, "/w/p.OPT"},
      {R"(/2 /HIDE=00001234 "/w/p.OPT")", 1, std::nullopt, "/w/p.OPT"},
      {R"(/4 "a" "/w/p.BOT")", kPortFromSpindle, std::nullopt, "/w/p.BOT"},
      {R"(/HIDE=0000abcd /w/p.TSK)", kPortFromSpindle, 0xabcd, std::nullopt},
      {R"(/HIDE=zz "/w/p.TSK")", kPortFromSpindle, std::nullopt, std::nullopt},
      {"", kPortFromSpindle, std::nullopt, std::nullopt},
  };
  // Streaming the line names the failing row in the test output.
  for (const Case& c : cases) {
    const LoaderCommand command = ParseCommandLine(c.line);
    EXPECT_EQ(command.port, c.port) << c.line;
    EXPECT_EQ(command.window, c.window) << c.line;
    EXPECT_EQ(command.file, c.file) << c.line;
  }
}

// Each error reads "Error(Dnnnn) : text", and an open error quotes the file it could not open.
TEST(LoaderMessagesTest, ErrorLinesAndProgressLines) {
  EXPECT_EQ(ErrorLine(kBinaryRecordNotFound), "Error(D1001) : BINARY record not found");
  EXPECT_EQ(ErrorLine(kOpenError, "/w/p.TSK"), "Error(D1002) : '/w/p.TSK' open error");
  EXPECT_EQ(ErrorLine(kUnknownFileType), "Error(D1010) : Unknown file type");
  EXPECT_EQ(ErrorLine(kImageDownloadFailure), "Error(D1022) : Download failure");

  // 8,192 bytes are 4,096 words.
  EXPECT_EQ(ProgressLine("p.TSK", 4096, 0, 4095), "Download p.TSK 100% ...\r");
  // (2047 + 1) * 100 / 4096 gives exactly 50.
  EXPECT_EQ(ProgressLine("p.TSK", 4096, 0, 2047), "Download p.TSK 50% ...\r");
  // Lane 1 at the last word gives the plain line, with no percentage and no carriage return.
  EXPECT_EQ(ProgressLine("p.TSK", 4096, 1, 4095), "Download p.TSK ...");
  // (0 + 1) * 100 / 4096 is 0 after integer division.
  EXPECT_EQ(ProgressLine("p.TSK", 4096, 1, 0), "Download p.TSK 0% ...\r");
  // A callback that counts past the end never shows more than the whole.
  EXPECT_EQ(ProgressLine("p.TSK", 10, 0, 10), "Download p.TSK 100% ...\r");
}

}  // namespace
}  // namespace ferry
