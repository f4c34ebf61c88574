// Two IDEs that build at the same time with one shared TMP, as two users of a
// machine (or two sessions of one) do: each Build runs in a folder of its
// own, so neither takes the other's list files or core library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include "scratch_folder.h"

namespace {

TEST(ConcurrentBuilds, TwoIdesBuildingAtOnceWithOneSharedTmpBothSucceed) {
  plat::testing::ScratchFolder scratch;
  const std::string shared = scratch / "shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  // Each IDE (the build bench's frame, with its own board) builds twice.
  const auto ide = [&](int n) {
    const std::string out = scratch / ("ide" + std::to_string(n) + ".out");
    const std::string command = "TMP='" + shared + "' timeout 100 '" + BUILD_BENCH + "' --runs 1 --lines 60 > '" +
                                out + "' 2>&1";
    return std::system(command.c_str());
  };
  auto first = std::async(std::launch::async, ide, 1);
  auto second = std::async(std::launch::async, ide, 2);
  EXPECT_EQ(first.get(), 0) << plat::testing::ReadBytes(scratch / "ide1.out");
  EXPECT_EQ(second.get(), 0) << plat::testing::ReadBytes(scratch / "ide2.out");
  // Nothing of either run is left in the shared folder but the user's own folder.
  for (const auto& entry : std::filesystem::directory_iterator(shared))
    EXPECT_EQ(entry.path().filename().string(), "brisvane-" + std::to_string(::getuid()));
}

}  // namespace
