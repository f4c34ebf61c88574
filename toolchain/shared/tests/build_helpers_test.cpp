// The build-time helpers cfgpack and servostamp as the build runs them: their
// outputs replace the name given, never a file a planted name leads to, and a
// refused write says why after the helper's own text; so do the other tools
// run from the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "platform/process.h"
#include "toolshared/objectwriter.h"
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
}

// Each tool's own text names the file it could not write, once, and the
// writer's reason follows it (servostamp reads its image first: its case is the link's below).
TEST_F(BuildHelperTest, AFailedWriteNamesItsFileOnceWithTheReason) {
  const std::string plain = dir_ / "chip.txt", stored = dir_ / "chip.CFG", object = dir_ / "one.obj";
  WriteBytes(plain, "[body]\r\n'X'\r\n");
  std::string errors;
  ASSERT_EQ(Run(std::string(CFGPACK_PATH) + " pack '" + plain + "' '" + stored + "'", errors), 0) << errors;
  toolshared::McuInformation chip;
  chip.widthCode = 1;
  chip.fill = 0x3FFF;
  chip.romLast = 0x0FFF;
  chip.mainRam = {0x0000, 0x00FF, 0};
  toolshared::ObjectModuleWriter module;
  module.Theadr("one").McuInfo(chip).Coment(1, "VK58G21").LNames({"CODE", "code_one"});
  module.SegDef({toolshared::SegmentAttributes(1, 0), 0, 4, 2, 1}).PubDef(1, {{"_one", 0, 0}});
  module.LeData(1, 0, {1, 2, 3, 4}).ModEnd();
  ASSERT_TRUE(module.Save(object));

  const std::string tooLong = dir_ / std::string(256, 'n');
  struct Case {
    std::string command;  // the output's path follows, then `inputs`
    std::string inputs;
    std::string said;  // the tool's text before the reason
    int status;
  };
  const Case cases[] = {
      {std::string(CFGPACK_PATH) + " pack '" + plain + "'", "", "cfgpack: cannot write '" + tooLong + "'", 1},
      {std::string(CFGPACK_PATH) + " unpack '" + stored + "'", "", "cfgpack: cannot write '" + tooLong + "'", 1},
      {OBJLIB_PATH, "'" + object + "'", "objlib: cannot write " + tooLong, 1},
      {COREPACK_PATH, "'" + plain + "'", "corepack: cannot write '" + tooLong + "'", 1},
      {std::string(SIMBOARD_PATH) + " --log", "", "simboard: cannot write the log " + tooLong, 2},
  };
  for (const Case& c : cases) {
    const std::string command = c.command + " '" + tooLong + "' " + c.inputs;
    EXPECT_EQ(Run(command, errors), c.status) << c.command;
    EXPECT_EQ(errors, c.said + ": the name is too long\n") << c.command;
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
  EXPECT_EQ(errors, "servostamp: cannot write " + link + ": it is a link of another user in a folder others can write\n");
  EXPECT_EQ(ReadBytes(image), bytes);
}

}  // namespace
}  // namespace toolshared
