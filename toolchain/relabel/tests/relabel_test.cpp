/*
 * Checks relabel's command parsing directly, then runs the built tool on a fixture task file in a
 * scratch folder and compares the bytes. Runs with a window expect a single finished report, with
 * 0 on success and 1 on failure. The run without a window expects empty standard error and the
 * same patched bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "command_line.h"
#include "scratch_folder.h"
#include "tooltesting/tool_run.h"

namespace relabel {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(RelabelCommandLineTest, ThreeNamesFromTheEnd) {
  // The switch may touch the first quoted name with no space between them; its value 0000abcd
  // gives window 0xabcd.
  const auto command = ParseCommandLine(R"(/HIDE=0000abcd"VK58G22" "/w/a.TSK" "/w/b.TSK")");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->window, 0xabcd);
  EXPECT_EQ(command->chipName, "VK58G22");
  EXPECT_EQ(command->source, "/w/a.TSK");
  EXPECT_EQ(command->destination, "/w/b.TSK");

  // With four names, the first is ignored because only the last three count.
  EXPECT_EQ(ParseCommandLine(R"(/HIDE=1 "x" "c" "a" "b")")->chipName, "c");
  EXPECT_EQ(ParseCommandLine(R"(/HIDE=1 "c" "a" "b")")->window, 1);
  // A switch value that is not hexadecimal gives no window, yet the names still parse.
  EXPECT_EQ(ParseCommandLine(R"(/HIDE=zz "c" "a" "b")")->window, std::nullopt);
  EXPECT_FALSE(ParseCommandLine(R"("a" "b")"));
  EXPECT_FALSE(ParseCommandLine("\"c\" \"" + std::string(260, 'a') + "\" \"b\""));
  EXPECT_TRUE(ParseCommandLine("\"c\" \"" + std::string(259, 'a') + "\" \"b\""));
}

class RelabelRunTest : public testing::Test {
 protected:
  RelabelRunTest() {
    // The fixture is a 32-byte header beginning with TKV8.1, with the old chip name at offset 16.
    // It is followed by 64 body bytes (0, 5, 10, ...) that must come through unchanged.
    task_ = "TKV8.1";
    task_.resize(32, '\0');
    task_.replace(16, 7, "VK58G21");
    for (int i = 0; i < 64; ++i) task_ += static_cast<char>(i * 5);
    plat::testing::WriteBytes(folder_ / "a.TSK", task_);
  }
  tooltesting::ToolRun Run(const std::string& name, const std::string& source, const std::string& destination) {
    return tooltesting::RunToolWithWindow(RELABEL_PATH, "\"" + name + "\" \"" + source + "\" \"" + destination + "\"");
  }
  std::string Read(const std::string& name) const { return plat::testing::ReadBytes(folder_ / name); }

  plat::testing::ScratchFolder folder_;
  std::string task_;
};

TEST_F(RelabelRunTest, TheNameFieldAloneChanges) {
  struct Case {
    std::string name;
    std::string field;  // bytes 16 to 31 of the copy
  };
  // The cases are a short name padded with zeros, a 20-character name cut to its first 16, and an
  // empty name that clears the whole field.
  const Case cases[] = {
      {"VK58G22", std::string("VK58G22") + std::string(9, '\0')},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},  // sixteen characters and no zero
      {"", std::string(16, '\0')},
  };
  for (const Case& c : cases) {
    const tooltesting::ToolRun run = Run(c.name, folder_ / "a.TSK", folder_ / "b.TSK");
    EXPECT_EQ(run.Described(), Lines{"0 finished 0"}) << c.name;
    std::string expected = task_;
    expected.replace(16, 16, c.field);
    EXPECT_EQ(Read("b.TSK"), expected) << c.name;
    EXPECT_EQ(Read("a.TSK"), task_);
  }
}

TEST_F(RelabelRunTest, ASourceThatIsTheDestinationIsPatchedInPlace) {
  EXPECT_EQ(Run("VK58G22", folder_ / "a.TSK", folder_ / "a.TSK").Described(), Lines{"0 finished 0"});
  std::string expected = task_;
  expected.replace(16, 7, "VK58G22");
  EXPECT_EQ(Read("a.TSK"), expected);
}

TEST_F(RelabelRunTest, FailuresAreReported) {
  plat::testing::WriteBytes(folder_ / "short.TSK", "TKV8.1");
  // A six-byte source is shorter than the 32-byte header, so it is reported as a failure and no
  // destination is created.
  EXPECT_EQ(Run("X", folder_ / "short.TSK", folder_ / "b.TSK").Described(), Lines{"0 finished 1"});
  EXPECT_FALSE(fs::exists(folder_ / "b.TSK"));
  // A destination in a folder that does not exist fails the write, which is also reported as
  // finished 1.
  EXPECT_EQ(Run("X", folder_ / "a.TSK", folder_ / "no/b.TSK").Described(), Lines{"0 finished 1"});
  // A missing source ends the program without a word.
  const tooltesting::ToolRun run = Run("X", folder_ / "none.TSK", folder_ / "b.TSK");
  EXPECT_EQ(run.Described(), Lines{});
  EXPECT_TRUE(run.exitStatus.has_value());
  EXPECT_FALSE(fs::exists(folder_ / "b.TSK"));
}

TEST_F(RelabelRunTest, WithoutAWindowTheWorkIsDoneSilently) {
  const tooltesting::ToolRun run = tooltesting::RunToolCapturingStderr(
      RELABEL_PATH, "\"VK58G22\" \"" + folder_ / "a.TSK" + "\" \"" + folder_ / "b.TSK" + "\"");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(Read("b.TSK").substr(16, 8), std::string("VK58G22\0", 8));
}

}  // namespace
}  // namespace relabel
