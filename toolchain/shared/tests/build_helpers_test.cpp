// The build-time helpers cfgpack and servostamp as the build runs them: their
// outputs replace the name given, never a file a planted name leads to, and a
// refused write says why after the helper's own text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "platform/process.h"
#include "scratch_folder.h"

namespace toolshared {
namespace {

using plat::testing::ReadBytes;
using plat::testing::WriteBytes;

class BuildHelperTest : public ::testing::Test {
 protected:
  // Runs `command` through the shell; the exit status, with what it wrote to stderr in `errors`.
  int Run(const std::string& command, std::string& errors) {
    const std::string script = dir_ / "run.sh", err = dir_ / "err.txt";
    WriteBytes(script, command + " 2>'" + err + "'\n");
    std::optional<plat::ChildProcess> child = plat::ChildProcess::Start("/bin/sh", script);
    if (!child) return -1;
    const std::optional<int> status = child->Wait(std::chrono::seconds(20));
    if (!status) child->Kill();
    errors = ReadBytes(err);
    ::unlink(script.c_str());
    ::unlink(err.c_str());
    return status.value_or(-1);
  }

  plat::testing::ScratchFolder dir_;
};

TEST_F(BuildHelperTest, CfgpackNeverWritesThroughAPlantedName) {
  const std::string plain = dir_ / "chip.txt", stored = dir_ / "chip.CFG", notes = dir_ / "notes.txt";
  WriteBytes(plain, "[body]\r\n'X'\r\n");
  std::string errors;
  ASSERT_EQ(Run(std::string(CFGPACK_PATH) + " pack '" + plain + "' '" + stored + "'", errors), 0) << errors;

  // A second name of the user's private file at the unpacked text's name.
  WriteBytes(notes, "private notes");
  const std::string unpacked = dir_ / "unpacked.txt";
  ASSERT_EQ(0, ::link(notes.c_str(), unpacked.c_str()));
  ASSERT_EQ(Run(std::string(CFGPACK_PATH) + " unpack '" + stored + "' '" + unpacked + "'", errors), 0) << errors;
  EXPECT_EQ(ReadBytes(unpacked), "[body]\r\n'X'\r\n");
  EXPECT_EQ(ReadBytes(notes), "private notes");

  for (const char* command : {"pack", "unpack"}) {
    const std::string tooLong = dir_ / (std::string(256, 'n') + ".CFG");
    const std::string input = std::string(command) == "pack" ? plain : stored;
    EXPECT_EQ(Run(std::string(CFGPACK_PATH) + " " + command + " '" + input + "' '" + tooLong + "'", errors), 1);
    EXPECT_EQ(errors, "cfgpack: cannot write '" + tooLong + "': '" + tooLong + "': the name is too long\n") << command;
  }
}

TEST_F(BuildHelperTest, ServostampSaysWhyAnImageIsNotWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user takes root";
  const std::string image = dir_ / "image.MTP", link = dir_ / "planted.MTP";
  const std::string bytes(70000, '\x5A');
  WriteBytes(image, bytes);
  ASSERT_EQ(0, ::symlink(image.c_str(), link.c_str()));
  ASSERT_EQ(0, ::lchown(link.c_str(), 65534, 65534));
  ASSERT_EQ(0, ::chmod(dir_.Path().c_str(), 01777));
  std::string errors;
  EXPECT_EQ(Run(std::string(SERVOSTAMP_PATH) + " ui '" + link + "'", errors), 1);
  EXPECT_EQ(errors, "servostamp: cannot write " + link + ": '" + link +
                        "' is a link of another user in a folder others can write\n");
  EXPECT_EQ(ReadBytes(image), bytes);
}

}  // namespace
}  // namespace toolshared
