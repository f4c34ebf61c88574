// Every reader of the editor's own small files (frames, offsets, continuous
// frames) refuses what is no regular file, or is far larger than its format,
// at once and before it reads anything.
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "continuous/action_list_file.h"
#include "frames/frame_file.h"
#include "motion_fixture.h"
#include "offsets/offset_file.h"
#include "platform/tests/pipe_guard.h"

namespace motion {
namespace {

FrameModel SomeFrame() {
  FrameModel m;
  m.frameId = 3;
  for (auto& module : m.rows)
    for (auto& r : module) r.position = 1500;
  return m;
}

// The status a reader gives, the continuous-frames list as "signature missing" or kOk.
using Reader = std::function<FrameFileStatus(const QString&)>;

FrameFileStatus ReadFrame(const QString& path) { return ReadFrameFile(path).status; }
FrameFileStatus ReadOffsets(const QString& path) { return ReadOffsetFile(path).status; }
FrameFileStatus ReadList(const QString& path) {
  const ActionListContents c = ReadActionList(path);
  return c.signatureOk || !c.entries.empty() ? FrameFileStatus::kOk : FrameFileStatus::kInvalidFormat;
}

class SmallFileReaders : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  // A file its writer wrote, and the same file with a megabyte added at its end.
  QByteArray Written(const QString& extension) {
    const QString path = Path("written." + extension);
    if (extension == "frs") {
      EXPECT_TRUE(WriteActionList(path, ActionListHeader{true, 0, true, 1, false},
                                  {FormatFramesEntry("Frame1", 1, "Frame2", 1, 100)}));
    } else if (extension.endsWith("txt") ? extension == "ftxt" : extension == "frm") {
      EXPECT_EQ(WriteFrameFile(path, SomeFrame()), FrameFileStatus::kOk);
    } else {
      EXPECT_EQ(WriteOffsetFile(path, OffsetValues{}), FrameFileStatus::kOk);
    }
    return test::ReadBytes(path);
  }
  QTemporaryDir dir;
};

TEST_F(SmallFileReaders, PipesAndFilesFarBeyondTheirFormatAreRefusedAtOnce) {
  struct Case {
    const char* extension;
    Reader read;
    FrameFileStatus pipe;  // a named pipe: nothing to open as a file
  } cases[] = {
      // The text forms say what they say of any file they cannot read: no valid format.
      {"ftxt", ReadFrame, FrameFileStatus::kInvalidFormat},   {"frm", ReadFrame, FrameFileStatus::kOpenFailed},
      {"otxt", ReadOffsets, FrameFileStatus::kInvalidFormat}, {"ofs", ReadOffsets, FrameFileStatus::kOpenFailed},
      {"frs", ReadList, FrameFileStatus::kInvalidFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const QString extension = QString::fromLatin1(c.extension);
    const QByteArray written = Written(extension);
    ASSERT_FALSE(written.isEmpty());
    ASSERT_EQ(c.read(Path("written." + extension)), FrameFileStatus::kOk);
    // Blank lines in the text forms, zeros in the binary ones: the file still reads as before.
    // A continuous-frames list has no bound of its own: only far more than any list is refused.
    const qsizetype beyond = extension == "frs" ? 17 * 1024 * 1024 : 1024 * 1024;
    const QByteArray padding(beyond, extension.endsWith("txt") || extension == "frs" ? '\n' : '\0');
    const QString huge = Path("huge." + extension);
    ASSERT_TRUE(test::WriteBytes(huge, written + padding));
    const QString pipe = Path("pipe." + extension);
    const QString device = Path("null." + extension);
    ASSERT_TRUE(plat::testing::MakePipe(pipe.toStdString()));
    ASSERT_TRUE(QFile::link("/dev/null", device));
    FrameFileStatus got[3] = {};
    ASSERT_TRUE(plat::testing::EndsWithoutWaiting(pipe.toStdString(), [&] {
      got[0] = c.read(pipe);
      got[1] = c.read(device);
      got[2] = c.read(huge);
    }));
    EXPECT_EQ(got[0], c.pipe) << "named pipe";
    EXPECT_EQ(got[1], c.pipe) << "device";
    EXPECT_EQ(got[2], FrameFileStatus::kInvalidFormat) << "far beyond the format";
    EXPECT_EQ(test::ReadBytes(huge).size(), written.size() + padding.size());
  }
}

}  // namespace
}  // namespace motion
