// A BrisBASIC program through brisbc, then the make file the IDE writes, run by
// Ferrule32 over the staged toolchain, with every tool's reports relayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "road_fixture.h"

namespace {

using road_test::DownloadImage;
using road_test::Lines;
using road_test::Road;
namespace fs = std::filesystem;

constexpr const char* kProgram =
    "Sub Main()\r\n"
    "End Sub\r\n"
    "\r\n"
    "Sub Blink()\r\n"
    "End Sub\r\n";

// The reports grouped by sender as they came, a new group at every start; each
// tool's reports must form one run from "started 0" to its finished report.
std::vector<std::pair<std::string, Lines>> Stretches(const Lines& described) {
  std::vector<std::pair<std::string, Lines>> stretches;
  for (const std::string& line : described) {
    const std::string sender = line.substr(0, line.find(' '));
    const bool starts = line.compare(sender.size(), std::string::npos, " started 0") == 0;
    if (stretches.empty() || stretches.back().first != sender || starts) stretches.push_back({sender, {}});
    stretches.back().second.push_back(line.substr(sender.size() + 1));
  }
  return stretches;
}

TEST_F(Road, BasicProgramToImageWithEveryReportRelayedInOrder) {
  CompileBasic(kProgram);
  const tooltesting::ToolRun run = Build(WriteRoad());
  EXPECT_EQ(run.exitStatus, 0);
  const auto stretches = Stretches(run.Described());
  ASSERT_EQ(stretches.size(), 7u) << testing::PrintToString(run.Described());
  EXPECT_EQ(stretches[0], (std::pair<std::string, Lines>{"16", {"started 0", "text Building..."}}));
  EXPECT_EQ(stretches[1], (std::pair<std::string, Lines>{
                              "256", {"started 0", "text Compiling " + Path("~$$tmp1"), "finished 0"}}));
  for (std::size_t i : {2u, 3u, 4u, 5u}) {
    EXPECT_EQ(stretches[i].second.front(), "started 0");
    EXPECT_EQ(stretches[i].second.back(), "finished 0");
    for (const std::string& line : stretches[i].second) EXPECT_EQ(line.find("Error"), std::string::npos) << line;
  }
  EXPECT_EQ(stretches[2].first, "4");
  EXPECT_EQ(stretches[3].first, "64");
  // The loader: the option file's sockets against the simulated emulator, then
  // the task file with progress lines that end in a carriage return.
  EXPECT_EQ(stretches[4], (std::pair<std::string, Lines>{
                              "8", {"started 0", "text Download option...", "text " + kOptionFile,
                                    "text Socket 0: ID=80,VER=01", "text Socket 1: ID=41,VER=01", "finished 0"}}));
  const Lines& task = stretches[5].second;
  EXPECT_EQ(stretches[5].first, "8");
  ASSERT_GE(task.size(), 4u);
  EXPECT_EQ(task[1], "text Download " + Path("~$$tmp1.TSK") + " ...");
  for (std::size_t i = 2; i + 1 < task.size(); ++i) {
    EXPECT_EQ(task[i].rfind("text Download " + Path("~$$tmp1.TSK") + " ", 0), 0u) << task[i];
    EXPECT_EQ(task[i].back(), '\r') << task[i];
  }
  EXPECT_EQ(task[task.size() - 2], "text Download " + Path("~$$tmp1.TSK") + " 100% ...\r");
  EXPECT_EQ(stretches[6], (std::pair<std::string, Lines>{"16", {"finished 0"}}));

  // The object holds the program's two procedures as publics; the image holds
  // code and is what the simulator was given.
  const std::string object = Read("~$$tmp1.OBJ");
  EXPECT_NE(object.find(std::string("\x04main", 5)), std::string::npos);
  EXPECT_NE(object.find(std::string("\x05" "blink", 6)), std::string::npos);
  const std::string image = DownloadImage(Read("~$$tmp1.MTP"));
  EXPECT_NE(image, std::string(image.size(), '\xFF'));
  const std::string taskFile = Read("~$$tmp1.TSK");
  ASSERT_GT(taskFile.size(), 32u);
  EXPECT_EQ(Read("simulator.dump"), taskFile.substr(32));
}

TEST_F(Road, TheImageFollowsTheSource) {
  CompileBasic(kProgram);
  ASSERT_EQ(Build(WriteRoad()).exitStatus, 0);
  const std::string first = DownloadImage(Read("~$$tmp1.MTP"));
  ASSERT_EQ(Build(WriteRoad()).exitStatus, 0);
  EXPECT_EQ(DownloadImage(Read("~$$tmp1.MTP")), first);

  CompileBasic("Sub Main()\r\nEnd Sub\r\n\r\nSub Blank()\r\nEnd Sub\r\n");
  ASSERT_EQ(Build(WriteRoad()).exitStatus, 0);
  EXPECT_NE(DownloadImage(Read("~$$tmp1.MTP")), first);
}

// Every shipped example goes the whole road to an image: its C passes the C
// compiler's check against the target headers and links.
TEST_F(Road, EveryShippedExampleBuildsAnImage) {
  std::vector<fs::path> examples;
  for (const auto& entry : fs::directory_iterator(fs::path(STAGE_BIN) / ".." / "Example"))
    if (entry.path().extension() == ".brb") examples.push_back(entry.path());
  std::sort(examples.begin(), examples.end());
  ASSERT_FALSE(examples.empty());
  for (const fs::path& example : examples) {
    SCOPED_TRACE(example.filename().string());
    CompileBasic(plat::testing::ReadBytes(example));
    const tooltesting::ToolRun run = Build(WriteRoad());
    EXPECT_EQ(run.exitStatus, 0) << testing::PrintToString(run.Described());
    EXPECT_TRUE(fs::exists(Path("~$$tmp1.MTP")));
  }
}

TEST_F(Road, ACompilerErrorStopsTheRoadAtItsCheckBreak) {
  CompileBasic(kProgram);
  const std::string c = Read("~$$tmp1");
  const auto errorLine = std::count(c.begin(), c.end(), '\n') + 1;
  Write("~$$tmp1", c + "#error not for this chip\r\n");
  const tooltesting::ToolRun run = Build(WriteRoad());
  EXPECT_EQ(run.exitStatus, 1);
  const std::string error = "Error " + Path("~$$tmp1") + " " + std::to_string(errorLine) + " : #error not for this chip";
  EXPECT_EQ(run.Described(), (Lines{"16 started 0", "16 text Building...", "256 started 0",
                                    "256 text Compiling " + Path("~$$tmp1"), "256 text " + error,
                                    "256 finished 1", "16 finished 1"}));
  EXPECT_FALSE(fs::exists(Path("~$$tmp1.OBJ")));
}

}  // namespace
