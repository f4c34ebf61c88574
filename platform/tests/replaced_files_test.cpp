// Linked with the library that keeps replaced files to the process's end: a
// save keeps the file it replaced, and a child process ends it.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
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

TEST(ReplacedFiles, AreKeptToTheEndAndEndedByAChildProcess) {
  plat::testing::ScratchFolder dir;
  const std::string path = dir.Path() + "/big.lst";
  const std::string first(1 << 20, 'a'), second(1 << 20, 'b'), small = "c";
  ASSERT_TRUE(plat::WriteFileAtomic(path, first, plat::Flush::kNone));
  ASSERT_TRUE(plat::WriteFileAtomic(path, second, plat::Flush::kNone));
  // A small file's blocks cost the same wait to free as a large one's first.
  const std::string smallPath = dir.Path() + "/small.lst";
  ASSERT_TRUE(plat::WriteFileAtomic(smallPath, small, plat::Flush::kNone));
  ASSERT_TRUE(plat::WriteFileAtomic(smallPath, small, plat::Flush::kNone));
  // An empty file holds no blocks: it ends in its save.
  const std::string emptyPath = dir.Path() + "/empty.lst";
  ASSERT_TRUE(plat::WriteFileAtomic(emptyPath, std::string(), plat::Flush::kNone));
  ASSERT_TRUE(plat::WriteFileAtomic(emptyPath, std::string(), plat::Flush::kNone));
  // Both files replaced that held data are still held here.
  EXPECT_EQ(HeldRemovedFiles().size(), 2u);

  plat::LetReplacedFilesGo();
  EXPECT_TRUE(HeldRemovedFiles().empty());
  // The child that ends it is this process's own, and ends by itself.
  auto ended = std::async(std::launch::async, [] {
    int status = 0;
    const pid_t child = ::waitpid(-1, &status, 0);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  });
  ASSERT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(ended.get());
  std::string now;
  ASSERT_TRUE(plat::ReadTextFile(path, now, 2 << 20));
  EXPECT_EQ(now, second);
  // Nothing more is kept: a second call starts no child.
  plat::LetReplacedFilesGo();
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
