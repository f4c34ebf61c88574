// Every reader of the editor's own small files (frames, offsets, continuous
// frames) refuses what is no regular file, or is far larger than its format,
// at once and before it reads anything.
#include <QFile>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>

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
      EXPECT_EQ(WriteActionList(path, ActionListHeader{true, 0, true, 1, false},
                                {FormatFramesEntry("Frame1", 1, "Frame2", 1, 100)}),
                ActionListWrite::kWritten);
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

// How often `path` was opened while `run` ran, as the kernel saw it.
int OpensDuring(const QString& path, const std::function<void()>& run) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Closes too: the kernel merges an event into the same one queued right before it.
  if (fd < 0 || ::inotify_add_watch(fd, path.toLocal8Bit().constData(), IN_OPEN | IN_CLOSE) < 0) {
    ADD_FAILURE() << "no inotify";
    return -1;
  }
  run();
  int opens = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t got; (got = ::read(fd, events, sizeof events)) > 0;)
    for (ssize_t at = 0; at < got; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(events + at)->len)
      opens += (reinterpret_cast<inotify_event*>(events + at)->mask & IN_OPEN) != 0;
  ::close(fd);
  return opens;
}

// A list near the largest one taken is read whole, in one read of the file
// besides its size check: every key of its header and every item.
TEST_F(SmallFileReaders, AContinuousFramesListIsReadOnce) {
  const QString path = Path("long.frs");
  QByteArray text = "[ID]\r\nsignature=Frames\r\nM1=en: 1 , 7\r\nm2=en: 0 , 9\r\nRepeat=0x10\r\n[FRAMES]\r\n";
  constexpr int kItems = 300000;
  for (int i = 0; i < kItems; ++i)
    text += QByteArray::number(i) + "=Frame" + QByteArray::number(i % 250) + " : 1 , Frame3 : 0 , " +
            QByteArray::number(i % 1000) + "\r\n";
  ASSERT_GT(text.size(), 10 * 1024 * 1024);
  ASSERT_TRUE(test::WriteBytes(path, text));
  ActionListContents c;
  const int opens = OpensDuring(path, [&] { c = ReadActionList(path); });
  EXPECT_LE(opens, 2) << "the list was read more than once";
  EXPECT_GE(opens, 1);
  EXPECT_TRUE(c.signatureOk);
  ASSERT_TRUE(c.module0 && c.module1);
  EXPECT_TRUE(c.module0->run);
  EXPECT_EQ(c.module0->id, 7);
  EXPECT_FALSE(c.module1->run);
  EXPECT_EQ(c.module1->id, 9);
  EXPECT_TRUE(c.repeat);
  ASSERT_EQ(c.entries.size(), static_cast<std::size_t>(kItems));
  EXPECT_EQ(c.entries[kItems - 1].frame0, (kItems - 1) % 250);
  EXPECT_EQ(c.entries[kItems - 1].delay, (kItems - 1) % 1000);
}

// The fuzz target's seeds of continuous-frames lists (first byte 4 modulo 5,
// the rest the file) reach every refusal a list of fuzzing size can meet,
// and a list that is loaded.
TEST_F(SmallFileReaders, TheFuzzSeedsReachEveryListRefusal) {
  std::set<ActionListRefusal> reached;
  for (const auto& entry : std::filesystem::directory_iterator(MOTION_FUZZ_SEEDS)) {
    const QByteArray seed = test::ReadBytes(QString::fromStdString(entry.path().string()));
    if (seed.isEmpty() || static_cast<unsigned char>(seed[0]) % 5 != 4) continue;
    ASSERT_TRUE(test::WriteBytes(Path("seed.frs"), seed.mid(1)));
    reached.insert(RefusalOf(ReadActionList(Path("seed.frs"))));
  }
  EXPECT_EQ(reached, (std::set<ActionListRefusal>{ActionListRefusal::kNone, ActionListRefusal::kInvalidFormat,
                                                  ActionListRefusal::kSameModuleId}));
}

// The text forms of a frame and of the offsets are read once besides their
// size check, whatever number of keys they hold.
TEST_F(SmallFileReaders, TheTextFormsAreReadOnce) {
  for (const char* extension : {"ftxt", "otxt"}) {
    SCOPED_TRACE(extension);
    const QString path = Path(QStringLiteral("once.") + QString::fromLatin1(extension));
    ASSERT_TRUE(test::WriteBytes(path, Written(QString::fromLatin1(extension))));
    FrameFileStatus status{};
    const int opens = OpensDuring(path, [&] {
      status = std::string_view(extension) == "ftxt" ? ReadFrame(path) : ReadOffsets(path);
    });
    EXPECT_EQ(status, FrameFileStatus::kOk);
    EXPECT_LE(opens, 2) << "read once a key";
    EXPECT_GE(opens, 1);
  }
}

}  // namespace
}  // namespace motion
