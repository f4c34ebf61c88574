/*
 * Tests the version-word conversion, the command-line parser and the argument-file reader against
 * fixed inputs. The command-line table checks, for each text, whether a line comes back, the
 * window and argument file found, the name handed back for deletion, and the C0027 text of a
 * refused line. The argument-file tests write a scratch file under "[Mintor]" and check the fields
 * read, or for bad files the C0028 or C0003 line naming the key or path.
 */
#include "arguments.h"

#include <gtest/gtest.h>

#include "scratch_folder.h"

namespace mintor {
namespace {

using plat::testing::ScratchFolder;
using plat::testing::WriteBytes;

// The two digits after the point become the high byte and the digit before it the low byte, so
// "6.61" gives 0x61 and 0x06, which is 0x6106.
TEST(VersionWordTest, DigitsGoToTheirNibbles) {
  EXPECT_EQ(VersionWord("6.61"), 0x6106);
  EXPECT_EQ(VersionWord("5.10"), 0x1005);
  EXPECT_EQ(VersionWord("1.23"), 0x2301);
}

TEST(CommandLineTest, FindsWindowAndArgumentFile) {
  enum Outcome { kAccepted, kRefused, kNobodyToTell };
  struct Case {
    const char* text;
    Outcome outcome;
    int window;  // -1: none
    const char* file;
    const char* named;  // what may be deleted
  };
  // These cases show the parser's rules. Only the last four hex digits of the window are kept
  // (00012345 gives 0x2345), and "/hide" matches case-insensitively. With two quoted names, the
  // last one is used. A double space is refused even though the window is still read. An unquoted
  // name after '@' is neither taken nor handed back for deletion.
  const Case cases[] = {
      {"@\"/tmp/p.KKK\"", kAccepted, -1, "/tmp/p.KKK", "/tmp/p.KKK"},
      {"/HIDE=0000abcd @\"/tmp/p.KKK\"", kAccepted, 0xabcd, "/tmp/p.KKK", "/tmp/p.KKK"},
      {"/hide=1F @\"a b/p.KKK\"", kAccepted, 0x1F, "a b/p.KKK", "a b/p.KKK"},
      {"/HIDE=00012345 @\"x\" \"y\"", kAccepted, 0x2345, "y", "y"},  // the last two quotes
      {"/HIDE=zz @\"/tmp/p.KKK\"", kNobodyToTell, -1, "", "/tmp/p.KKK"},
      {"/HIDE=0000abcd  @\"/tmp/p.KKK\"", kRefused, 0xabcd, "", "/tmp/p.KKK"},
      {"\"/tmp/p.KKK\"", kRefused, -1, "", "/tmp/p.KKK"},
      {"/HIDE=0000abcd @/tmp/p.KKK", kRefused, 0xabcd, "", ""},
      {"@\"\"", kRefused, -1, "", ""},
      {"", kRefused, -1, "", ""},
  };
  for (const Case& c : cases) {
    std::string named;
    const auto line = ParseCommandLine(c.text, &named);
    EXPECT_EQ(named, c.named) << c.text;
    // A line comes back unless the window cannot be read. The deletable name is checked even then,
    // because the caller still removes that file.
    ASSERT_EQ(line.has_value(), c.outcome != kNobodyToTell) << c.text;
    if (!line) continue;
    EXPECT_EQ(line->argumentFile, c.file) << c.text;
    EXPECT_EQ(line->window ? *line->window : -1, c.window) << c.text;
    // A refused line says why, naming the line as it came.
    EXPECT_EQ(line->errorLine, c.outcome == kAccepted ? std::string()
                                                      : "Error(C0027) : Invalid command line '" + std::string(c.text) +
                                                            "': the argument file must follow '@' in double quotes")
        << c.text;
  }
}

class ArgumentFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& body) {
    const std::string path = folder_ / "p.KKK";
    WriteBytes(path, "[Mintor]\r\n" + body);
    return path;
  }
  ScratchFolder folder_;
};

// The IDE wraps the whole InputFile value in extra quotes, and the reader takes the two names
// inside them. An empty OutputCOD or OutputOTP stays empty, and the number before the OutputMTP
// name becomes formatId.
TEST_F(ArgumentFileTest, ReadsTheFileAsTheIdeWritesIt) {
  MintorArguments args;
  ASSERT_TRUE(ReadArgumentFile(Write("ToolName=BrisBASIC Studio\r\n"
                                     "ToolVer=6.61\r\n"
                                     "InputFile=\"\"/w/p.TSK\" \"/b/vk58g21.OPT\"\"\r\n"
                                     "ToolInfo=\r\n"
                                     "OutputCOD=\r\n"
                                     "OutputCV=\"\"/w/p.CV\"\"\r\n"
                                     "OutputOTP=\r\n"
                                     "OutputMTP=0x00EE0005 \"/w/p.MTP\"\r\n"
                                     "UserData=\r\n"),
                               args));
  EXPECT_EQ(args.versionWord, 0x6106);
  EXPECT_EQ(args.taskFile, "/w/p.TSK");
  EXPECT_EQ(args.optionFile, "/b/vk58g21.OPT");
  // Only two input names are given, so there is no data file.
  EXPECT_EQ(args.dataFile, "");
  EXPECT_EQ(args.codFile, "");
  EXPECT_EQ(args.cvFile, "/w/p.CV");
  EXPECT_EQ(args.otpFile, "");
  EXPECT_EQ(args.mtpFile, "/w/p.MTP");
  EXPECT_EQ(args.formatId, 0x00EE0005u);
  EXPECT_TRUE(args.userData.empty());
}

TEST_F(ArgumentFileTest, KeyForms) {
  const std::string base = "ToolName=T\r\nToolVer=6.61\r\n";
  {
    SCOPED_TRACE("input names without the outer quotes, and a data file");
    MintorArguments args;
    ASSERT_TRUE(ReadArgumentFile(Write(base + "InputFile=\"t.TSK\" \"o.OPT\" \"d.VOC\"\r\n"), args));
    EXPECT_EQ(args.taskFile, "t.TSK");
    EXPECT_EQ(args.optionFile, "o.OPT");
    EXPECT_EQ(args.dataFile, "d.VOC");
  }
  {
    SCOPED_TRACE("the later of OutputOTP and OutputMTP sets the format; numbers in three bases");
    MintorArguments args;
    ASSERT_TRUE(ReadArgumentFile(Write(base + "InputFile=\"t\" \"o\"\r\nOutputOTP=0x00EE0004 \"p.OTP\"\r\n"
                                              "OutputMTP=017 \"p.MTP\"\r\nUserData=3 0x12 0201 7\r\n"),
                                 args));
    // 017 is octal 15, and the later OutputMTP replaces the 0x00EE0004 from OutputOTP.
    EXPECT_EQ(args.formatId, 15u);
    EXPECT_EQ(args.otpFile, "p.OTP");
    // The first UserData number is the count, 3; then 0x12 is hex, 0201 is octal 0x81, and 7 is
    // decimal.
    EXPECT_EQ(args.userData, (std::vector<std::uint8_t>{0x12, 0x81, 7}));
  }
  {
    SCOPED_TRACE("twenty user-data bytes, fewer numbers than the count");
    MintorArguments args;
    // A count of 20 with only two numbers is padded with zeros to 20 bytes.
    ASSERT_TRUE(ReadArgumentFile(Write(base + "InputFile=\"t\" \"o\"\r\nUserData=20 1 2\r\n"), args));
    ASSERT_EQ(args.userData.size(), 20u);
    EXPECT_EQ(args.userData[1], 2);
    EXPECT_EQ(args.userData[19], 0);
  }
}

// Each refusal names the key that is missing or unusable, so the user knows what to fix.
TEST_F(ArgumentFileTest, RefusesBadFilesSayingWhy) {
  const std::string longName(260, 'n');
  // The refused cases are missing keys, an empty ToolVer, one or an empty input name, an output
  // name without quotes, an OutputMTP with no name, a UserData count of 21 (20 is accepted above),
  // and a 260-character input name.
  const std::pair<std::string, const char*> cases[] = {
      {"ToolVer=6.61\r\nInputFile=\"t\" \"o\"\r\n", "ToolName"},
      {"ToolName=T\r\nToolVer=\r\nInputFile=\"t\" \"o\"\r\n", "ToolVer"},
      {"ToolName=T\r\nToolVer=6.61\r\n", "InputFile"},
      {"ToolName=T\r\nToolVer=6.61\r\nInputFile=\"t\"\r\n", "InputFile"},
      {"ToolName=T\r\nToolVer=6.61\r\nInputFile=\"t\" \"\"\r\n", "InputFile"},
      {"ToolName=T\r\nToolVer=6.61\r\nInputFile=\"t\" \"o\"\r\nOutputCV=p.CV\r\n", "OutputCV"},
      {"ToolName=T\r\nToolVer=6.61\r\nInputFile=\"t\" \"o\"\r\nOutputMTP=0x00EE0005\r\n", "OutputMTP"},
      {"ToolName=T\r\nToolVer=6.61\r\nInputFile=\"t\" \"o\"\r\nUserData=21 1\r\n", "UserData"},
      {"ToolName=T\r\nToolVer=6.61\r\nInputFile=\"\"" + longName + "\" \"o\"\"\r\n", "InputFile"},
  };
  for (const auto& [body, key] : cases) {
    MintorArguments args;
    std::string why;
    const std::string path = Write(body);
    EXPECT_FALSE(ReadArgumentFile(path, args, &why)) << body;
    EXPECT_EQ(why, "Error(C0028) : Missing or invalid " + std::string(key) + " in '" + path + "'") << body;
  }
  // A file that does not exist gives the C0003 open error rather than C0028.
  MintorArguments args;
  std::string why;
  EXPECT_FALSE(ReadArgumentFile(folder_ / "missing.KKK", args, &why));
  EXPECT_EQ(why, "Error(C0003) : '" + std::string(folder_ / "missing.KKK") + "' open error");
}

}  // namespace
}  // namespace mintor
