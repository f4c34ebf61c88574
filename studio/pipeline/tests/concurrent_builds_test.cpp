// Two IDEs that build at the same time with one shared TMP, as two users of a
// machine (or two sessions of one) do: each Build runs in a folder of its
// own, so neither takes the other's list files or core library.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include "scratch_folder.h"

namespace {

constexpr int kBenchLimitSeconds = 100;

TEST(ConcurrentBuilds, TwoIdesBuildingAtOnceWithOneSharedTmpBothSucceed) {
  plat::testing::ScratchFolder scratch;
  const std::string shared = scratch / "shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  // Each IDE (the build bench's frame, with its own board) builds twice. What
  // the bench keeps for itself (its board's folder) goes under a TMPDIR in the
  // scratch folder, which goes with the test even where a bench is stopped.
  const auto ide = [&](int n) {
    const std::string name = "ide" + std::to_string(n);
    const std::string own = scratch / name;
    if (::mkdir(own.c_str(), 0700) != 0) return std::string("no folder ") + own;
    const std::string command = "TMP='" + shared + "' TMPDIR='" + own + "' timeout " +
                                std::to_string(kBenchLimitSeconds) + " '" + BUILD_BENCH +
                                "' --runs 1 --lines 60 > '" + own + ".out' 2>&1";
    const int status = std::system(command.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::string();
    const std::string said = plat::testing::ReadBytes(own + ".out");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 124)
      return name + "'s two Builds did not end within " + std::to_string(kBenchLimitSeconds) + " s:\n" + said;
    return name + " ended with status " + std::to_string(status) + ":\n" + said;
  };
  auto first = std::async(std::launch::async, ide, 1);
  auto second = std::async(std::launch::async, ide, 2);
  EXPECT_EQ(first.get(), "");
  EXPECT_EQ(second.get(), "");
  // Nothing of either run is left in the shared folder but the user's own folder.
  for (const auto& entry : std::filesystem::directory_iterator(shared))
    EXPECT_EQ(entry.path().filename().string(), "brisvane-" + std::to_string(::getuid()));
}

}  // namespace
