// The frame match dialog against the simulated robot: files into slots, slots
// into files, and the match list written at closing.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "frames/frame_file.h"
#include "link/qt_robot_link_ui.h"
#include "match/frame_match.h"
#include "match/match_dialogs.h"
#include "common/resource_pack.h"
#include "motion_fixture.h"
#include "sim_robot.h"

namespace motion {
namespace {

using Notes = std::vector<std::string>;

// Runs CFrameMatch against the simulated robot in a temporary program folder. The dialog's slot
// and overwrite questions are answered by lambdas that record what was offered and take queued
// answers.
class FrameMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(folder.Path("ServoFrame")));
    // Clears the shared position limits and start positions, so each test begins from the same
    // global state.
    PositionLimits() = {};
    for (auto& m : StartPositions()) m.fill(1500);
  }
  // Browse moves the process's current directory, so it is put back here.
  void TearDown() override { QDir::setCurrent(cwd); }

  // The board options, for example "--servo-version", are passed to the simulated robot before the
  // dialog for module ids 2 and 5 is built.
  std::unique_ptr<CFrameMatch> Open(bool module1InUse = true, std::vector<std::string> board = {}) {
    EXPECT_TRUE(robot.Start(board)) << robot.error;
    auto dialog = std::make_unique<CFrameMatch>(2, 5, module1InUse, nullptr, &robot.Link());
    // Records each slot pair offered and returns chosenId, which is kCancel unless a test sets it.
    dialog->askFrameSlot = [this](int s0, int s1) {
      offered.push_back({s0, s1});
      return chosenId;
    };
    // Takes the front of overwriteAnswers. A test that expects questions must queue one answer for
    // each of them.
    dialog->askOverwrite = [this] {
      const int a = overwriteAnswers.front();
      overwriteAnswers.erase(overwriteAnswers.begin());
      return a;
    };
    dialog->show();
    // Notes from opening are skipped, so StoreNotes only reports what the test itself caused.
    mark = robot.ServoNotes().size();
    return dialog;
  }
  // A frame file in the ServoFrame folder: channel c of both modules at 1000 + 10 c, time mode.
  void AddFrameFile(const QString& name, int base = 1000) {
    FrameModel m;
    m.module1InUse = 1;
    for (int mod = 0; mod < kModules; ++mod)
      for (int c = 0; c < kChannels; ++c) m.rows[mod][c] = {1, base + 10 * c, kModeTime, 0, 100 + c};
    // Channel 5 of module 0 is left out, so reading a slot back can show a disabled row. Channel 3
    // with base 1200 gives position 1230 and time 103.
    m.rows[0][5].enabled = 0;
    ASSERT_EQ(WriteFrameFile(folder.Path("ServoFrame/" + name), m), FrameFileStatus::kOk);
  }
  // A slot of -1 leaves that module's list unselected. A file must be listed under its exact name,
  // because front() is called on the match.
  void Select(CFrameMatch& d, int slot0, int slot1, QStringList files = {}) {
    for (int m = 0; m < kModules; ++m) {
      d.ModuleList(m)->clearSelection();
      const int slot = m == 0 ? slot0 : slot1;
      if (slot >= 0) d.ModuleList(m)->item(slot)->setSelected(true);
    }
    d.FileList()->clearSelection();
    for (const QString& f : files) d.FileList()->findItems(f, Qt::MatchExactly).front()->setSelected(true);
  }
  Notes StoreNotes() {
    Notes out;
    for (const auto& n : robot.ServoNotes(mark))
      if (n.find(" stores frame ") != std::string::npos) out.push_back(n);
    return out;
  }
  QStringList Texts() {
    QStringList t;
    for (const auto& r : folder.prompts.prompts->shown) t << r.text;
    // Cleared so that each call returns only the boxes shown since the last one.
    folder.prompts.prompts->shown.clear();
    return t;
  }
  QString Entry(CFrameMatch& d, int module, int slot) { return d.ModuleList(module)->item(slot)->text(); }

  // Captured when the fixture is built, before any test changes the directory.
  QString cwd = QDir::currentPath();
  test::ProgramFolderFixture folder;
  test::SimRobot robot;
  std::size_t mark = 0;
  std::vector<std::pair<int, int>> offered;
  int chosenId = CChooseID::kCancel;
  std::vector<int> overwriteAnswers;
};

TEST_F(FrameMatchTest, ClosingAtOnceWritesNoneForEverySlot) {
  auto dialog = Open();
  // Without a version option the robot's modules allow 250 slots.
  EXPECT_EQ(dialog->SlotCount(), 250);
  EXPECT_EQ(dialog->ModuleList(1)->count(), 250);
  EXPECT_EQ(dialog->findChild<QWidget*>("1263")->property("text").toString(), "Module 2");
  // Button "2" closes the dialog. Closing writes FrameMatch.txt even though nothing was matched.
  dialog->findChild<QPushButton*>("2")->click();
  EXPECT_FALSE(dialog->isVisible());
  const QByteArray list = folder.ReadFile("ServoFrame/FrameMatch.txt");
  EXPECT_TRUE(list.startsWith("[Module2]\r\nFrame 0==>   none\r\n"));
  // Each pattern includes the neighbouring line breaks, to pin the padding at one, two and three
  // digits and the move from the Module2 section to Module5.
  for (const char* line : {"\r\nFrame 9==>   none\r\n", "\r\nFrame 10==>  none\r\n", "\r\nFrame 100==> none\r\n",
                           "\r\nFrame 249==> none\r\n[Module5]\r\n"})
    EXPECT_TRUE(list.contains(line)) << line;
  // 250 slots for each of the two modules.
  EXPECT_EQ(list.count("==>"), 500);
  EXPECT_TRUE(list.endsWith("Frame 249==> none\r\n"));
}

TEST_F(FrameMatchTest, SlotsBeyondOneByteAreNeverOffered) {
  auto dialog = Open(true, {"--servo-version", "0060"});
  // Version 0060 allows 256 slots, 0 to 255, and no more.
  EXPECT_EQ(dialog->ModuleList(0)->count(), 256);
}

// The selected files go, in list order, into consecutive slots starting at the selected one:
// a.ftxt into 4, then b.frm into 5.
TEST_F(FrameMatchTest, FilesGoIntoTheSlotsBehindTheSelection) {
  AddFrameFile("a.ftxt");
  AddFrameFile("b.frm", 1200);
  AddFrameFile("c.ftxt");
  auto dialog = Open(false);
  EXPECT_EQ(dialog->FileList()->count(), 3);
  EXPECT_FALSE(dialog->ModuleList(1)->isEnabled());
  // Module 1 is not in use: its selection takes no part.
  Select(*dialog, 4, 9, {"a.ftxt", "b.frm"});
  dialog->SendMatchedFrames();
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(StoreNotes(), (Notes{"module 0 (id 0) stores frame 4", "module 0 (id 0) stores frame 5"}));
  EXPECT_EQ(Entry(*dialog, 0, 4), "a.ftxt");
  EXPECT_EQ(Entry(*dialog, 0, 5), "b.frm");
  EXPECT_EQ(Entry(*dialog, 1, 9), "Frame 9");

  // Read slot 5 back into a new file: the frame the module stored.
  Select(*dialog, 5, -1);
  folder.prompts.prompts->nextPath = folder.Path("ServoFrame/back.frm");
  dialog->OnNew();
  const FrameReadResult back = ReadFrameFile(folder.Path("ServoFrame/back.frm"));
  ASSERT_EQ(back.status, FrameFileStatus::kOk);
  EXPECT_EQ(back.frame.frameId, 5);
  // b.frm had base 1200, so channel 3 reads back as 1200 + 30 = 1230 with time 103.
  EXPECT_EQ(back.frame.rows[0][3].position, 1230);
  EXPECT_EQ(back.frame.rows[0][3].time, 103);
  EXPECT_EQ(back.frame.rows[0][5].enabled, 0);
  // Module 1 is not in use, so its rows come back disabled.
  EXPECT_EQ(back.frame.rows[1][3].enabled, 0);
  EXPECT_EQ(Entry(*dialog, 0, 5), "back.frm");
  EXPECT_EQ(dialog->FileList()->count(), 4);
}

// The box that names each file on its way belongs to the dialog (owned by the
// sheet it would stand under the modal dialog) and speaks the pack's language.
TEST_F(FrameMatchTest, TheSendingBoxBelongsToTheDialogAndSpeaksThePacksLanguage) {
  folder.AddPack();
  ASSERT_TRUE(InstallResourcePack(folder.Path()));
  AddFrameFile("a.ftxt");
  AddFrameFile("b.frm");
  QWidget sheet;
  auto dialog = Open(false);
  // Passing the current window flags keeps the dialog a window while it gains the sheet as its
  // parent.
  dialog->setParent(&sheet, dialog->windowFlags());
  dialog->show();
  Select(*dialog, 0, -1, {"a.ftxt", "b.frm"});
  QStringList seen;
  QWidget* owner = nullptr;
  QTimer watch;
  // A zero-interval timer fires while SendMatchedFrames processes events. It records the owner of
  // the visible "145" box and each new text of its label.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != "145" || !w->isVisible()) continue;
      owner = w->parentWidget();
      const QString text = w->findChild<QLabel*>("1268")->text();
      if (seen.isEmpty() || seen.back() != text) seen << text;
    }
  });
  watch.start(0);
  dialog->SendMatchedFrames();
  watch.stop();
  EXPECT_EQ(StoreNotes().size(), 2u);
  // The box belongs to the dialog, not to the sheet above it.
  EXPECT_EQ(owner, dialog.get());
  EXPECT_EQ(seen, (QStringList{QString::fromUtf8("正在下载文件“a.ftxt”..."), QString::fromUtf8("正在下载文件“b.frm”...")}));
}

TEST_F(FrameMatchTest, BothModulesStoreTheirOwnSlots) {
  AddFrameFile("a.ftxt");
  auto dialog = Open(true);
  Select(*dialog, 3, 7, {"a.ftxt"});
  dialog->SendMatchedFrames();
  EXPECT_EQ(StoreNotes(), (Notes{"module 0 (id 0) stores frame 3", "module 1 (id 1) stores frame 7"}));

  // "<<" over both slots: the user picks the second module's number for the file.
  chosenId = CChooseID::kSecondModule;
  AddFrameFile("walk.ftxt", 900);
  // walk.ftxt was added after opening, so the file list is refilled.
  dialog->FillFrameFileList(dialog->Folder());
  Select(*dialog, 3, 7, {"walk.ftxt"});
  dialog->OnRead();
  EXPECT_EQ(offered, (std::vector<std::pair<int, int>>{{3, 7}}));
  const FrameReadResult back = ReadFrameFile(folder.Path("ServoFrame/walk.ftxt"));
  ASSERT_EQ(back.status, FrameFileStatus::kOk);
  EXPECT_EQ(back.frame.frameId, 7);
  // base 900 + 10 × 15 = 1150 for channel 15 of module 1.
  EXPECT_EQ(back.frame.rows[1][15].position, 1150);
  EXPECT_EQ(Entry(*dialog, 0, 3), "walk.ftxt");
  EXPECT_EQ(Entry(*dialog, 1, 7), "walk.ftxt");
}

TEST_F(FrameMatchTest, WrongSelectionsAreRefusedWithTheirMessages) {
  AddFrameFile("a.ftxt");
  AddFrameFile("b.ftxt");
  AddFrameFile("c.ftxt");
  // Version 0044 gives 120 slots, 0 to 119.
  auto dialog = Open(true, {"--servo-version", "0044"});
  Select(*dialog, -1, -1);
  // With nothing selected, OnNew and OnRead each give one of the first two messages.
  dialog->OnNew();
  dialog->OnRead();
  Select(*dialog, 3, -1, {"a.ftxt", "b.ftxt"});
  dialog->OnRead();
  Select(*dialog, -1, -1, {"a.ftxt"});
  dialog->OnRead();
  dialog->SendMatchedFrames();
  // Three files from slot 118 would need slots 118 to 120, but 119 is the last, so nothing is
  // sent.
  Select(*dialog, 118, -1, {"a.ftxt", "b.ftxt", "c.ftxt"});
  dialog->SendMatchedFrames();
  EXPECT_EQ(Texts(), (QStringList{"No frame is selected", "no file is selected",
                                  "Multi-selections in file box is not allowed.", "No frame is selected",
                                  "No frame is selected", "Not enough space. Please choose another frame of module."}));
  // A broken file stops the run after the files before it.
  folder.WriteFile("ServoFrame/b.ftxt", "[ID]\r\nSignature=FRAME\r\n[M1]\r\nch00=en:1\r\n");
  Select(*dialog, 10, -1, {"a.ftxt", "b.ftxt", "c.ftxt"});
  // a.ftxt is stored in slot 10. The broken b.ftxt stops the run, so c.ftxt is never sent.
  dialog->SendMatchedFrames();
  EXPECT_EQ(Texts(), QStringList{"Invalid File Format"});
  EXPECT_EQ(StoreNotes(), Notes{"module 0 (id 0) stores frame 10"});
  EXPECT_TRUE(offered.empty());
}

TEST_F(FrameMatchTest, ReadAllNumbersTheFilesAndAsksBeforeReplacing) {
  folder.WriteFile("ServoFrame/walk3.frm", "old");
  folder.WriteFile("ServoFrame/walk5.frm", "old");
  auto dialog = Open(true, {"--servo-version", "0044"});
  // walk3 exists and is answered No, so it is kept and slot 3 keeps "Frame 3". The question about
  // walk5 is answered Cancel and ends the run.
  overwriteAnswers = {COverWrite::kNo, COverWrite::kCancel};
  folder.prompts.prompts->nextPath = folder.Path("ServoFrame/walk.frm");
  dialog->OnReadAll();
  // Exactly two overwrite questions were asked.
  EXPECT_TRUE(overwriteAnswers.empty());
  EXPECT_EQ(folder.ReadFile("ServoFrame/walk3.frm"), "old");
  EXPECT_EQ(folder.ReadFile("ServoFrame/walk5.frm"), "old");
  for (int slot : {0, 1, 2, 4}) {
    const FrameReadResult r = ReadFrameFile(folder.Path(QStringLiteral("ServoFrame/walk%1.frm").arg(slot)));
    ASSERT_EQ(r.status, FrameFileStatus::kOk) << slot;
    EXPECT_EQ(r.frame.frameId, slot);
    // Each file is named from nextPath's base with the slot number appended. Both modules' entries
    // get that name, without the extension.
    EXPECT_EQ(Entry(*dialog, 0, slot), QStringLiteral("walk%1").arg(slot));
    EXPECT_EQ(Entry(*dialog, 1, slot), QStringLiteral("walk%1").arg(slot));
  }
  EXPECT_EQ(Entry(*dialog, 0, 3), "Frame 3");
  // The written walk0, walk1, walk2 and walk4, plus the two old files.
  EXPECT_EQ(dialog->FileList()->count(), 6);
  test::SaveShot(dialog.get(), "frame_match.png");

  // Rejecting also writes the match list. Slot 5 was never read, so it stays "none".
  dialog->reject();
  const QByteArray list = folder.ReadFile("ServoFrame/FrameMatch.txt");
  EXPECT_TRUE(list.contains("\r\nFrame 4==>   walk4\r\nFrame 5==>   none\r\n")) << list.left(200).constData();
}

// "All<<" from the dialog running modally, as the page opens it: one transfer
// box for the whole run shows each slot on its way, and its Cancel, pressed
// like a user's click, ends the run after the read in flight.
TEST_F(FrameMatchTest, ReadAllRunsUnderOneBoxWhoseCancelEndsIt) {
  // Should Cancel not get through, the question about this file ends the run.
  folder.WriteFile("ServoFrame/walk8.frm", "old");
  // A single answer is queued. If the run reached walk8 after Cancel, this answer would be used
  // up.
  overwriteAnswers = {COverWrite::kCancel};
  auto dialog = Open(true, {"--servo-version", "0044"});
  // Hidden so that exec() below can show it modally.
  dialog->hide();
  QtRobotLinkUi ui;
  // Cancel clears the link's transfer flag, which is what stops the run.
  ui.onCancelTransfer = [this] { robot.Link().FrameTransferActive() = false; };
  // Swaps in a real wait box for this test. The robot's own UI is restored after exec.
  robot.Link().SetUi(&ui);
  folder.prompts.prompts->nextPath = folder.Path("ServoFrame/walk.frm");

  int boxes = 0;
  QPointer<QDialog> seen;
  QStringList texts;
  bool cancelled = false;
  QTimer watch;
  // Polls every millisecond. A new box pointer counts as a new box, and Cancel ("1476") is clicked
  // once, when slot 2's text appears.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QDialog* box = ui.WaitDialog();
    if (!box) return;
    if (box != seen) {
      ++boxes;
      seen = box;
    }
    const QString text = box->findChild<QLabel*>("1475")->text();
    if (texts.isEmpty() || texts.back() != text) texts << text;
    if (!cancelled && text == "Send Frame 2 to PC...") {
      cancelled = true;
      QTest::mouseClick(box->findChild<QPushButton*>("1476"), Qt::LeftButton);
    }
  });
  watch.start(1);
  // Runs the read-all inside exec's event loop, then accept() ends exec.
  QTimer::singleShot(0, dialog.get(), [&] {
    dialog->OnReadAll();
    dialog->accept();
  });
  dialog->exec();
  watch.stop();
  robot.Link().SetUi(&robot.Ui());

  EXPECT_EQ(boxes, 1);
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(texts.front(), "Send Frame 0 to PC...");
  EXPECT_TRUE(texts.contains("Send Frame 1 to PC..."));
  EXPECT_EQ(ui.WaitDialog(), nullptr);
  EXPECT_TRUE(QFile::exists(folder.Path("ServoFrame/walk1.frm")));
  // The read of slot 2 was in flight: it ends, and nothing after it is read or written.
  EXPECT_FALSE(QFile::exists(folder.Path("ServoFrame/walk2.frm")));
  EXPECT_FALSE(QFile::exists(folder.Path("ServoFrame/walk3.frm")));
  EXPECT_TRUE(overwriteAnswers.size() == 1u) << "the run went on after Cancel";
}

TEST_F(FrameMatchTest, BrowseShowsAnotherFolder) {
  QDir().mkpath(folder.Path("other"));
  folder.WriteFile("other/x.ftxt", "");
  auto dialog = Open();
  // Answers the next folder prompt with Ok and the "other" folder.
  folder.prompts.prompts->nextFolder = {plat::qt::Button::Ok, folder.Path("other")};
  dialog->findChild<QPushButton*>("1258")->click();
  EXPECT_EQ(folder.prompts.prompts->captions.back(), "Location:");
  // The folder is kept with a trailing slash.
  EXPECT_EQ(dialog->Folder(), folder.Path("other") + "/");
  ASSERT_EQ(dialog->FileList()->count(), 1);
  // Browsing also makes the chosen folder the current directory.
  EXPECT_EQ(QDir::currentPath(), QDir(folder.Path("other")).canonicalPath());
}

}  // namespace
}  // namespace motion
