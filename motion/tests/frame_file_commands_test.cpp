/*
 * Drives the frame page's Save and Load commands without a desktop: the hooks count each callback,
 * and the folder fixture's recording prompts hand back a chosen path and queued button answers and
 * keep every message shown. SaveFrameFile must ask before replacing a file, name the frame after
 * the file it wrote, and turn Save off while writing and back on afterwards. LoadFrameFile must
 * leave the model untouched on a malformed or oversized file. When a frame id is at or above the
 * modules' limit, it must ask first and then ask for a new number. The last test installs a
 * resource pack and checks that the dialog captions and filter names come from it.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/file_dialogs.h"
#include "frames/frame_file_commands.h"
#include "offsets/offset_file.h"
#include "common/resource_pack.h"
#include "motion_fixture.h"

namespace motion {
namespace {

using plat::qt::Button;

// Each hook only records that it ran, so a test can count calls and their order; askFrameNumber
// also logs the preset it was given and returns whatever answer currently holds.
class FrameFileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hooks.takeFields = [this] { ++taken; };
    hooks.enableSave = [this](bool on) { saveEnabled.push_back(on); };
    hooks.showModel = [this] { ++shown; };
    hooks.playLoaded = [this] { ++played; };
    // An empty answer makes the load fail, as the second case of
    // AFrameIdTheModulesCannotHoldIsAskedFor shows.
    hooks.askFrameNumber = [this](int preset) {
      asked.push_back(preset);
      return answer;
    };
    // The model starts with known values: frame id 9, name "Untitled" and row 0 of module 0 in
    // time mode with time 250. A load that wrongly touched it shows up as a changed field.
    limits.limits.lowest = {800, 800};
    limits.limits.highest = {2200, 2200};
    model.frameId = 9;
    model.frameName = "Untitled";
    model.rows[0][0] = {1, 1700, kModeTime, 0, 250};
  }
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // nextPath is what the next file dialog returns, and an empty one stands for Cancel. answers
  // queues the buttons for questions, and shown keeps every message in order.
  plat::qt::test::RecordingPrompts& Prompts() { return *folder.prompts.prompts; }
  QStringList Texts() {
    QStringList t;
    for (const auto& r : Prompts().shown) t << r.text;
    return t;
  }

  test::ProgramFolderFixture folder;
  QTemporaryDir dir;
  FrameFileHooks hooks;
  FrameLimits limits;
  FrameModel model;
  int taken = 0, shown = 0, played = 0;
  std::vector<bool> saveEnabled;
  std::vector<int> asked;
  std::optional<int> answer;
};

// With no file at the path, nothing is asked. Fields are taken once and the model shown once, and
// Save is turned off during the write and on again after it, giving {false, true}.
TEST_F(FrameFileCommandsTest, SaveAsksBeforeReplacingAndNamesTheFrame) {
  Prompts().nextPath = Path("walk.ftxt");
  ASSERT_TRUE(SaveFrameFile(model, hooks));
  EXPECT_EQ(model.frameName, "walk.ftxt");
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(saveEnabled, (std::vector<bool>{false, true}));

  // Over an existing file: No keeps it as it was, Yes replaces it.
  QFile::remove(Path("walk.ftxt"));
  // A file already at the path forces the overwrite question.
  QFile f(Path("walk.ftxt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[ID]\r\nKeep=1\r\n");
  f.close();
  model.frameName = "Untitled";
  // Answering No returns false, keeps the frame's name and still turns Save back on.
  Prompts().answers = {Button::No};
  EXPECT_FALSE(SaveFrameFile(model, hooks));
  EXPECT_EQ(Texts(), QStringList{"File has existed, overwrite it?"});
  EXPECT_EQ(model.frameName, "Untitled");
  EXPECT_EQ(saveEnabled.back(), true);
  Prompts().answers = {Button::Yes};
  // After Yes, reading the file back gives the model's frame id 9, so the old content is gone.
  EXPECT_TRUE(SaveFrameFile(model, hooks));
  EXPECT_EQ(ReadFrameFile(Path("walk.ftxt"), limits).frame.frameId, 9);

  // A cancelled dialog writes nothing; a file that cannot be made says so.
  Prompts().nextPath.clear();
  // An empty path means the dialog was cancelled, so nothing is written and no message is shown.
  EXPECT_FALSE(SaveFrameFile(model, hooks));
  Prompts().shown.clear();
  // The parent folders do not exist, so creation fails and the message carries the system's reason
  // after a newline.
  Prompts().nextPath = Path("no/such/walk.frm");
  EXPECT_FALSE(SaveFrameFile(model, hooks));
  // With the writer's reason after the editor's own text.
  EXPECT_EQ(Texts(), QStringList{"Failed to create '" + Path("no/such/walk.frm") + "'.\nNo such file or directory"});
}

// The first row is valid, but the second has an unknown mode, and that rejects the whole file. The
// model's row, its name and the play hook all stay as they were.
TEST_F(FrameFileCommandsTest, ABrokenFileLeavesTheFrameAlone) {
  QFile f(Path("bad.ftxt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[ID]\r\nSignature=FRAME\r\n[M1]\r\nch00=en:1,pos:1000,mode:time,speed:0,time:0\r\n"
          "ch01=en:1,pos:1000,mode:warp,speed:0,time:0\r\n");
  f.close();
  Prompts().nextPath = Path("bad.ftxt");
  const FrameModel before = model;
  // 120 is the modules' frame-id limit; the frame-id test below shows 130 being questioned under
  // 120 but not under 250.
  EXPECT_FALSE(LoadFrameFile(model, hooks, 120, limits));
  EXPECT_EQ(Texts(), QStringList{"Invalid File Format"});
  EXPECT_EQ(model.rows[0][0].position, before.rows[0][0].position);
  EXPECT_EQ(model.rows[0][0].time, 250);
  EXPECT_EQ(model.frameName, "Untitled");
  EXPECT_EQ(played, 0);
}

// Both formats are written validly and then given 1 << 20 = 1048576 extra newlines. The valid
// start does not save them: each is refused as too large.
TEST_F(FrameFileCommandsTest, AFileFarBeyondItsFormatLeavesTheFrameAlone) {
  FrameModel other = model;
  other.rows[0][0].position = 1234;
  for (const char* name : {"long.frm", "long.ftxt"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(WriteFrameFile(Path(name), other), FrameFileStatus::kOk);
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(1 << 20, '\n'));
    f.close();
    Prompts().shown.clear();
    Prompts().nextPath = Path(name);
    const FrameModel before = model;
    EXPECT_FALSE(LoadFrameFile(model, hooks, 120, limits));
    EXPECT_EQ(Texts(), QStringList{"Invalid File Format"});
    EXPECT_EQ(model.rows[0][0].position, before.rows[0][0].position);
    EXPECT_EQ(model.frameName, "Untitled");
    EXPECT_EQ(played, 0);
  }
}

// Frame id 130 is at or above 120, so every load asks. No stops at once without asking for a
// number. Yes with an empty number also fails. Yes with 5 loads the frame under id 5.
TEST_F(FrameFileCommandsTest, AFrameIdTheModulesCannotHoldIsAskedFor) {
  FrameModel saved = model;
  saved.frameId = 130;
  saved.rows[0][0].position = 1234;
  ASSERT_EQ(WriteFrameFile(Path("far.frm"), saved), FrameFileStatus::kOk);
  Prompts().nextPath = Path("far.frm");
  struct Case {
    Button question;
    std::optional<int> number;
    bool loaded;
  } cases[] = {{Button::No, 5, false}, {Button::Yes, std::nullopt, false}, {Button::Yes, 5, true}};
  for (const Case& c : cases) {
    Prompts().shown.clear();
    Prompts().answers = {c.question};
    answer = c.number;
    EXPECT_EQ(LoadFrameFile(model, hooks, 120, limits), c.loaded);
    EXPECT_EQ(Texts(), QStringList{"Frame ID exceeds the maximum support in module, continue?"});
  }
  // Only the two Yes answers reach the number prompt, and each passes preset 0.
  EXPECT_EQ(asked, (std::vector<int>{0, 0}));
  EXPECT_EQ(model.frameId, 5);
  EXPECT_EQ(model.rows[0][0].position, 1234);
  EXPECT_EQ(model.frameName, "far.frm");
  // The play hook runs only for the one load that succeeded.
  EXPECT_EQ(played, 1);
  // Within the modules' range nothing is asked.
  Prompts().shown.clear();
  // Under a limit of 250, id 130 is kept and no question appears.
  EXPECT_TRUE(LoadFrameFile(model, hooks, 250, limits));
  EXPECT_EQ(model.frameId, 130);
  EXPECT_TRUE(Texts().isEmpty());
}

// The filter is turned into Qt's form: each entry becomes "Name (*.ext)", joined by ";;".
TEST(QtFileFilterTest, TurnsTheFrameworkFormIntoQts) {
  EXPECT_EQ(QtFileFilter(QString::fromLatin1(kFrameFileFilter)), "Frame Text Files (*.ftxt);;Frame Files (*.frm)");
}

// With the pack the file dialogs speak its language: titles and the names of
// the filters, whose patterns stay as they are.
TEST_F(FrameFileCommandsTest, FileDialogsTakeTheirTitlesAndFiltersFromThePack) {
  // Both dialogs are cancelled, so both commands return false. The recorder still keeps each
  // caption and the last filter, and these are compared with the pack's text.
  folder.AddPack();
  ASSERT_TRUE(InstallResourcePack(folder.Path()));
  Prompts().nextPath.clear();
  EXPECT_FALSE(SaveFrameFile(model, hooks));
  EXPECT_FALSE(LoadFrameFile(model, hooks, 250, limits));
  ASSERT_EQ(Prompts().captions.size(), 2u);
  EXPECT_EQ(Prompts().captions[0], QString::fromUtf8("另存为"));
  EXPECT_EQ(Prompts().captions[1], QString::fromUtf8("打开"));
  EXPECT_EQ(Prompts().lastFilter, QString::fromUtf8("帧文本文件 (*.ftxt);;帧文件 (*.frm)"));
  // The offset filter goes through the same conversion: its names change and its patterns do not.
  EXPECT_EQ(QtFileFilter(QString::fromLatin1(kOffsetFileFilter)),
            QString::fromUtf8("偏移量文本文件 (*.otxt);;偏移量文件 (*.ofs)"));
}

}  // namespace
}  // namespace motion
