// Linked with the library that ends replaced files on threads of the
// program's own: the program's last step waits until each has ended, and no
// process is started for them.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/binio.h"
#include "platform/replaced_files_at_end.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The descriptors of this process that hold a file removed from its folder.
std::vector<std::string> HeldRemovedFiles() {
  std::vector<std::string> held;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(entry.path(), ec).string();
    if (!ec && target.ends_with(" (deleted)")) held.push_back(target);
  }
  return held;
}

TEST(ReplacedFiles, EndByTheProgramsLastStepWithoutAProcess) {
  plat::testing::ScratchFolder dir;
  const std::string path = dir.Path() + "/big.lst";
  const std::string first(1 << 20, 'a'), second(1 << 20, 'b'), small = "c";
  ASSERT_TRUE(plat::WriteFileAtomic(path, first, plat::Flush::kNone));
  ASSERT_TRUE(plat::WriteFileAtomic(path, second, plat::Flush::kNone));
  const std::string smallPath = dir.Path() + "/small.lst";
  ASSERT_TRUE(plat::WriteFileAtomic(smallPath, small, plat::Flush::kNone));
  ASSERT_TRUE(plat::WriteFileAtomic(smallPath, small, plat::Flush::kNone));
  const std::string emptyPath = dir.Path() + "/empty.lst";
  ASSERT_TRUE(plat::WriteFileAtomic(emptyPath, std::string(), plat::Flush::kNone));
  ASSERT_TRUE(plat::WriteFileAtomic(emptyPath, std::string(), plat::Flush::kNone));

  plat::LetReplacedFilesGo();
  EXPECT_TRUE(HeldRemovedFiles().empty());
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  std::string now;
  ASSERT_TRUE(plat::ReadTextFile(path, now, 2 << 20));
  EXPECT_EQ(now, second);
}

}  // namespace
