// Mintor32 run as a process from the program folder, its debugger output
// (standard error, as it runs without "/HIDE=") captured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "fixtures.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/toolreport.h"
#include "scratch_folder.h"

namespace mintor {
namespace {

using plat::testing::ScratchFolder;
using namespace test;

// exitStatus stays -1 if the child could not be started or did not end within the wait.
struct RunResult {
  int exitStatus = -1;
  std::string debugOutput;
};

// Starts Mintor32 with its debugger output captured; `whileRunning` runs
// before the wait for its end.
RunResult RunMintor32(const std::string& commandText, const std::function<void()>& whileRunning = {}) {
  RunResult result;
  // Descriptor 2 points at the temporary file only around Start, so the child inherits the capture
  // while the test's own standard error is restored straight after.
  std::FILE* capture = std::tmpfile();
  const int saved = ::dup(2);
  ::dup2(::fileno(capture), 2);
  auto child = plat::ChildProcess::Start(MINTOR32_PATH, commandText);
  ::dup2(saved, 2);
  ::close(saved);
  if (child) {
    if (whileRunning) whileRunning();
    // The wait is at most 20 seconds; a child still running is killed, and its status is left as
    // -1.
    const auto status = child->Wait(std::chrono::seconds(20));
    if (!status) child->Kill();
    result.exitStatus = status.value_or(-1);
  }
  // The child's writes move the shared file position to the end, so the file is rewound before it
  // is read back.
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) result.debugOutput += static_cast<char>(c);
  std::fclose(capture);
  return result;
}

class MintorProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    task_ = dir_ / "p.TSK";
    // A 0x4000-byte image fills the image field of the target image exactly.
    image_ = test::Pattern(0x4000);
    Put(task_, test::TaskFile("VK58G21", image_));
  }
  // The argument file as the IDE writes it for an EEDATA state of 0.
  std::string IdeArguments(const std::string& cod = "", const std::string& userData = "") const {
    // InputFile holds both paths, each in quotes, inside an outer pair of quotes. OutputCOD stays
    // empty unless a path is given, OutputOTP is always empty, and OutputMTP asks for format
    // 0x00EE0005.
    return "[Mintor]\r\nToolName=BrisBASIC Studio\r\nToolVer=6.61\r\n"
           "InputFile=\"\"" + task_ + "\" \"" + kOption + "\"\"\r\nToolInfo=\r\n"
           "OutputCOD=" + (cod.empty() ? "" : "\"\"" + cod + "\"\"") + "\r\n"
           "OutputCV=\"\"" + dir_ / "p.CV" + "\"\"\r\nOutputOTP=\r\n"
           "OutputMTP=0x00EE0005 \"" + dir_ / "p.MTP" + "\"\r\nUserData=" + userData + "\r\n";
  }
  std::string WriteArguments(const std::string& text) const {
    // The argument file always has the same name, so each call overwrites the last one.
    plat::testing::WriteBytes(dir_ / "p.KKK", text);
    return dir_ / "p.KKK";
  }
  bool Exists(const char* name) const { return std::filesystem::exists(dir_ / name); }

  const std::string kOption = std::string(BRIS_STAGE_BIN) + "/vk58g21.OPT";
  ScratchFolder dir_;
  std::string task_;
  Bytes image_;
};

TEST_F(MintorProcessTest, IdeArgumentFileGivesBinCvAndTargetImage) {
  const std::string kkk = WriteArguments(IdeArguments());
  const RunResult run = RunMintor32("@\"" + kkk + "\"");
  EXPECT_EQ(run.exitStatus, 0);
  // The started and finished lines carry 0x0000 on success, with one Generating line per image
  // output between them.
  EXPECT_EQ(run.debugOutput, "MINTOR(0x0001,0x0000)\n"
                             "Generating '" + dir_ / "p.CV" + "'...\n"
                             "Generating '" + dir_ / "p.MTP" + "'...\n"
                             "MINTOR(0x8000,0x0000)\n");
  // The argument file is deleted once the run has read it.
  EXPECT_FALSE(Exists("p.KKK"));
  EXPECT_EQ(plat::testing::ReadBytes(dir_ / "p.bin"), std::string(image_.begin(), image_.end()));
  // Six directory entries (code, body option, misc, identification, two sockets): end 92.
  EXPECT_EQ(plat::testing::ReadBytes(dir_ / "p.CV").substr(0, 4), std::string("CD\x5C\x00", 4));
  const std::string mtp = plat::testing::ReadBytes(dir_ / "p.MTP");
  ASSERT_GE(mtp.size(), 55u + 0x4000);
  // The image sits at byte 55, as in the in-process MTP test.
  EXPECT_EQ(mtp.substr(55, 0x4000), std::string(image_.begin(), image_.end()));
}

TEST_F(MintorProcessTest, FailedStepsAreReportedAndTheirOutputsRemoved) {
  struct Case {
    const char* name;
    Bytes task;
    std::string cod;
    std::string lines;  // between the started and the finished line
  };
  const std::string cv = dir_ / "p.CV", mtp = dir_ / "p.MTP";
  const std::string badCod = dir_ / "no/p.COD";
  const std::string mismatch =
      "Error(C0010) : MCU mismatch: '" + kOption + "'(VK58G21), '" + task_ + "'(VK99X)\n\n\n";
  // Each error line is followed by two empty lines, and each failing step is reported after its
  // own Generating line. The exit status is 1, and the finished line carries 0x0001.
  const Case cases[] = {
      {"other chip", test::TaskFile("VK99X", image_), "",
       "Generating '" + cv + "'...\n" + mismatch + "Generating '" + mtp + "'...\n" + mismatch},
      {"empty image", test::TaskFile("VK58G21", {}, 0), "",
       "Generating '" + cv + "'...\nError(C0017) : The size of binary data is zero.\n\n\n"
       "Generating '" + mtp + "'...\nError(C0017) : The size of binary data is zero.\n\n\n"},
      {"code file cannot be created", test::TaskFile("VK58G21", image_), badCod,
       "Generating '" + badCod + "'...\nError(C0002) : Unable to create '" + badCod +
           "': No such file or directory\n\n\n"
       "Generating '" + cv + "'...\nGenerating '" + mtp + "'...\n"},
  };
  for (const Case& c : cases) {
    Put(task_, c.task);
    // Old outputs are removed first, so Exists reflects only this run.
    std::filesystem::remove(cv);
    std::filesystem::remove(mtp);
    const RunResult run = RunMintor32("@\"" + WriteArguments(IdeArguments(c.cod)) + "\"");
    EXPECT_EQ(run.exitStatus, 1) << c.name;
    EXPECT_EQ(run.debugOutput, "MINTOR(0x0001,0x0000)\n" + c.lines + "MINTOR(0x8000,0x0001)\n") << c.name;
    // When only the code file fails, the CV and MTP steps still succeed and their files stay; in
    // the other cases both outputs are removed.
    const bool outputsKept = std::string(c.name) == "code file cannot be created";
    EXPECT_EQ(Exists("p.CV"), outputsKept) << c.name;
    EXPECT_EQ(Exists("p.MTP"), outputsKept) << c.name;
    EXPECT_FALSE(Exists("p.KKK")) << c.name;
  }
}

TEST_F(MintorProcessTest, FailedBinIsReportedAndFails) {
  // The binary write fails with message 6 before any Generating line, yet the later steps still
  // run and the MTP file is made.
  std::filesystem::create_directory(dir_ / "p.bin");  // cannot become a file
  const RunResult run = RunMintor32("@\"" + WriteArguments(IdeArguments()) + "\"");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.debugOutput, "MINTOR(0x0001,0x0000)\n"
                             "Error(C0006) : Unable to write '" + dir_ / "p.bin" + "': Is a directory\n\n\n"
                             "Generating '" + dir_ / "p.CV" + "'...\n"
                             "Generating '" + dir_ / "p.MTP" + "'...\n"
                             "MINTOR(0x8000,0x0001)\n");
  EXPECT_TRUE(Exists("p.MTP"));
}

// A refused command line or argument file is reported, and the run ends
// before any work; only an unreadable window handle leaves nobody to tell.
TEST_F(MintorProcessTest, RefusedArgumentsAreReportedBeforeAnyWork) {
  struct Case {
    const char* name;
    std::string arguments;  // empty: no argument file is written
    std::string command;    // "%k" stands for the argument file's path
    std::string report;     // the error line; empty: nothing at all
  };
  // Every case ends with status 2. The report line is followed only by a finished line carrying
  // 0x0002, and p.bin is never written.
  const std::string kkk = dir_ / "p.KKK";
  const Case cases[] = {
      {"no ToolVer", "[Mintor]\r\nToolName=T\r\nInputFile=\"\"" + task_ + "\" \"" + kOption + "\"\"\r\n",
       "@\"%k\"", "Error(C0028) : Missing or invalid ToolVer in '" + kkk + "'"},
      {"too much user data", IdeArguments("", "21"), "@\"%k\"",
       "Error(C0028) : Missing or invalid UserData in '" + kkk + "'"},
      {"missing argument file", "", "@\"%k\"", "Error(C0003) : '" + kkk + "' open error"},
      {"argument file without quotes", IdeArguments(), "@%k",
       "Error(C0027) : Invalid command line '@" + kkk + "': the argument file must follow '@' in double quotes"},
      {"unreadable window handle", IdeArguments(), "/HIDE=zz @\"%k\"", ""},
  };
  for (const Case& c : cases) {
    // A stale argument file from the previous case is removed, so the missing-file case really has
    // none.
    std::filesystem::remove(kkk);
    if (!c.arguments.empty()) WriteArguments(c.arguments);
    std::string command = c.command;
    // Every command contains "%k", so find never returns npos here.
    command.replace(command.find("%k"), 2, kkk);
    const RunResult run = RunMintor32(command);
    EXPECT_EQ(run.exitStatus, 2) << c.name;
    EXPECT_EQ(run.debugOutput, c.report.empty() ? "" : c.report + "\nMINTOR(0x8000,0x0002)\n") << c.name;
    // p.KKK is left in place only when the command names it without quotes.
    EXPECT_EQ(Exists("p.KKK"), c.command == "@%k") << c.name;  // an unquoted name is no name to delete
    EXPECT_FALSE(Exists("p.bin")) << c.name;
  }
}

TEST_F(MintorProcessTest, ReportsToTheWindowGivenByHide) {
  std::vector<plat::report::Decoded> reports;
  std::vector<std::uint32_t> wParams;
  // Every message is decoded and its wParam kept; the callback answers each with 1.
  auto window = plat::msg::Window::Create("", "mintor test", [&](const plat::msg::Message& m) {
    reports.push_back(plat::report::Decode(m));
    wParams.push_back(m.wParam);
    return 1u;
  });
  ASSERT_TRUE(window);
  const plat::msg::Handle handle = window->GetHandle();
  const std::string kkk = WriteArguments(IdeArguments());
  auto finished = [&] { return !reports.empty() && reports.back().type == plat::report::kFinished; };
  // While the child runs, the test pumps messages in 100 ms slices until a finished report arrives
  // or 20 seconds pass.
  const RunResult run = RunMintor32(plat::report::FormatHideSwitch(handle) + "@\"" + kkk + "\"", [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!finished() && std::chrono::steady_clock::now() < deadline) plat::msg::Pump(std::chrono::milliseconds(100));
  });
  EXPECT_EQ(run.exitStatus, 0);
  char hwnd[64];
  // With /HIDE= the debug output is only the handle line, in lower-case hex without a prefix.
  std::snprintf(hwnd, sizeof hwnd, "MINTOR32.EXE : hWnd = %x\n", handle);
  EXPECT_EQ(run.debugOutput, hwnd);
  // Four reports come in: started, two Generating texts and finished. Each has sender 64 and value
  // 0, and carries the window handle as wParam.
  ASSERT_EQ(reports.size(), 4u);
  const std::string texts[] = {"", "Generating '" + dir_ / "p.CV" + "'...", "Generating '" + dir_ / "p.MTP" + "'...", ""};
  const std::uint16_t types[] = {plat::report::kStarted, plat::report::kText, plat::report::kText,
                                 plat::report::kFinished};
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].sender, 64) << i;
    EXPECT_EQ(reports[i].type, types[i]) << i;
    EXPECT_EQ(reports[i].text, texts[i]) << i;
    EXPECT_EQ(reports[i].value, 0) << i;
    EXPECT_EQ(wParams[i], handle) << i;
  }
}

}  // namespace
}  // namespace mintor
