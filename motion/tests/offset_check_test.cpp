// The offsets dialog against the simulated robot: what reaches the servo
// modules when the user scrolls, types, clears and loads.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "clicking_user.h"
#include "common/resource_pack.h"
#include "frame/editor_state.h"
#include "frame/my_scroll_bar.h"
#include "motion_fixture.h"
#include "offsets/offset_check.h"
#include "sim_robot.h"

namespace motion {
namespace {

using Notes = std::vector<std::string>;

// Each test starts the simulated robot and opens dialogs on its link. folder comes first among the
// members, so the program folder and prompts are set before the robot; mark separates the servo
// notes made while opening from those a test causes.
class OffsetCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(robot.Start()) << robot.error; }

  // Sets an offset in the simulated module before the dialog reads them.
  void Preset(int module, int channel, int offset) {
    // The offset goes as one byte, so -7 travels as 249 and the module gives it back as -7, as the
    // first test checks; the post is expected to report 1 within 5 s.
    const LinkItem items[] = {RequestHeader(static_cast<std::uint8_t>(channel), static_cast<std::uint8_t>(module), 8,
                                            static_cast<std::uint8_t>(offset)),
                              ZeroItem(4)};
    ASSERT_EQ(robot.Link().PostLinkRequest(items, 2, std::chrono::milliseconds(5000)), 1);
  }
  // Captions, the channel map and the modules in use are set before Initialise reads the offsets,
  // and mark is taken only once the window is active, so those reads are not counted among the
  // test's notes.
  std::unique_ptr<COffsetCheck> Open(std::array<std::array<bool, kChannels>, kModules> enabled = AllOn()) {
    auto dialog = std::make_unique<COffsetCheck>(robot.Link(), nullptr);
    dialog->SetModuleCaptions("Module2", "Module5");
    dialog->SetChannelEnabled(enabled);
    dialog->SetModulesInUse(true, true);
    dialog->Initialise();
    dialog->show();
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    mark = robot.ServoNotes().size();
    return dialog;
  }
  static std::array<std::array<bool, kChannels>, kModules> AllOn() {
    std::array<std::array<bool, kChannels>, kModules> on{};
    for (auto& m : on) m.fill(true);
    return on;
  }
  Notes NewNotes() { return robot.ServoNotes(mark); }
  // Keeps only channel trims: "saves its offsets" has no " offset " followed by a space, so save
  // notes drop out.
  Notes OffsetNotes(const Notes& notes) {
    Notes out;
    for (const auto& n : notes)
      if (n.find(" offset ") != std::string::npos) out.push_back(n);
    return out;
  }
  QStringList Texts() {
    QStringList t;
    for (const auto& r : folder.prompts.prompts->shown) t << r.text;
    return t;
  }

  test::ProgramFolderFixture folder;
  test::SimRobot robot;
  std::size_t mark = 0;
};

TEST_F(OffsetCheckTest, OpeningShowsTheModulesOffsetsAndTheirSaveButtons) {
  Preset(0, 2, -7);
  Preset(1, 15, 100);
  std::array<std::array<bool, kChannels>, kModules> enabled{};
  enabled[0].fill(true);  // module 1 has no channels in use: its Save to Module stays off
  auto dialog = Open(enabled);
  EXPECT_EQ(dialog->Edit(0, 2)->text(), "-7");
  EXPECT_EQ(dialog->Edit(1, 15)->text(), "100");
  EXPECT_EQ(dialog->Bar(1, 15)->value(), 100);
  EXPECT_EQ(dialog->Offsets()[0][2], -7);
  EXPECT_FALSE(dialog->Edit(1, 0)->isEnabled());
  EXPECT_FALSE(dialog->Bar(1, 0)->isEnabled());
  // 1505 is module 0's Save to Module and 1507 is module 1's, as this test shows.
  EXPECT_TRUE(dialog->findChild<QPushButton*>("1505")->isEnabled());
  EXPECT_FALSE(dialog->findChild<QPushButton*>("1507")->isEnabled());
  // 1473 shows the offset file's name, which is Untitled before any load or save.
  EXPECT_EQ(dialog->findChild<QLineEdit*>("1473")->text(), "Untitled");
  EXPECT_TRUE(Texts().isEmpty());

  QTest::mouseClick(dialog->findChild<QPushButton*>("1505"), Qt::LeftButton);
  // Saving sends no trims, only the one save request.
  EXPECT_EQ(NewNotes(), Notes{"module 0 (id 0) saves its offsets"});
}

TEST_F(OffsetCheckTest, SaveToModuleNeedsModulesOfVersion45) {
  // Starts again with modules that report version 0044, below the 45 that Save to Module needs.
  ASSERT_TRUE(robot.Start({"--servo-version", "0044"})) << robot.error;
  auto dialog = Open();
  EXPECT_FALSE(dialog->findChild<QPushButton*>("1505")->isEnabled());
  EXPECT_FALSE(dialog->findChild<QPushButton*>("1507")->isEnabled());
}

TEST_F(OffsetCheckTest, ScrollingTrimsTheChannelLive) {
  auto dialog = Open();
  CMyScrollBar* bar = dialog->Bar(0, 3);
  struct Step {
    QAbstractSlider::SliderAction action;
    int shown;
  } steps[] = {
      {QAbstractSlider::SliderSingleStepAdd, 1},  {QAbstractSlider::SliderPageStepAdd, 11},
      {QAbstractSlider::SliderToMinimum, -128},   {QAbstractSlider::SliderPageStepSub, -128},
      {QAbstractSlider::SliderSingleStepSub, -128}, {QAbstractSlider::SliderToMaximum, 127},
      {QAbstractSlider::SliderPageStepAdd, 127},  {QAbstractSlider::SliderPageStepSub, 117},
  };
  Notes expected;
  // Single steps move by 1 and page steps by 10, within -128 to 127: 0 goes to 1, then to 11, and
  // from 127 a page back gives 117. An action that stays at an end still sends the trim again, so
  // all eight steps leave a note.
  for (const Step& s : steps) {
    bar->triggerAction(s.action);
    EXPECT_EQ(dialog->Edit(0, 3)->text(), QString::number(s.shown));
    EXPECT_EQ(bar->value(), s.shown);
    expected.push_back("module 0 (id 0) channel 3 offset " + std::to_string(s.shown));
  }
  EXPECT_EQ(OffsetNotes(NewNotes()), expected);
  EXPECT_EQ(dialog->Offsets()[0][3], 117);
}

TEST_F(OffsetCheckTest, AnArrowAtItsEndTakesNoClickUntilTheTrimMovesAway) {
  auto dialog = Open();
  CMyScrollBar* bar = dialog->Bar(0, 5);
  // The centre of the arrow's rectangle is where a user's click would land.
  const auto arrow = [bar](QStyle::SubControl part) { return bar->PartRect(part).center(); };
  struct Step {
    QAbstractSlider::SliderAction to;
    QStyle::SubControl endArrow;
    int end;
    bool leftOn, rightOn;
  } steps[] = {{QAbstractSlider::SliderToMinimum, QStyle::SC_ScrollBarSubLine, -128, false, true},
               {QAbstractSlider::SliderToMaximum, QStyle::SC_ScrollBarAddLine, 127, true, false}};
  for (const Step& s : steps) {
    bar->triggerAction(s.to);
    EXPECT_EQ(bar->LeftArrowEnabled(), s.leftOn);
    EXPECT_EQ(bar->RightArrowEnabled(), s.rightOn);
    const std::size_t sent = OffsetNotes(NewNotes()).size();
    QTest::mouseClick(bar, Qt::LeftButton, {}, arrow(s.endArrow));
    EXPECT_EQ(OffsetNotes(NewNotes()).size(), sent) << "a click on a disabled arrow sent the trim again";
    EXPECT_EQ(dialog->Offsets()[0][5], s.end);
  }
  // Away from the ends both arrows work again.
  QTest::mouseClick(bar, Qt::LeftButton, {}, arrow(QStyle::SC_ScrollBarSubLine));
  // The loop ended at the maximum, so one step down gives 126.
  EXPECT_EQ(dialog->Offsets()[0][5], 126);
  EXPECT_TRUE(bar->LeftArrowEnabled());
  EXPECT_TRUE(bar->RightArrowEnabled());
  // A trim read from the module at an end disables its arrow too.
  Preset(1, 0, -128);
  // A fresh dialog reads -128 for module 1 channel 0 and disables that left arrow from the start.
  auto again = Open();
  EXPECT_FALSE(again->Bar(1, 0)->LeftArrowEnabled());
}

// Holds back a field's focus-out, as a window manager does that activates a
// new window only after the command that showed it has gone on.
class HeldFocusOut : public QObject {
 public:
  explicit HeldFocusOut(QWidget* field) { field->installEventFilter(this); }

 protected:
  // Returning true swallows every focus-out, so the field never learns it lost the focus; the
  // filter goes away when this object is destroyed at the end of its scope.
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::FocusOut; }
};

TEST_F(OffsetCheckTest, SaveToModuleStoresAValueTypedButNotYetSent) {
  auto dialog = Open();
  QLineEdit* edit = dialog->Edit(0, 4);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "33");
  ASSERT_TRUE(edit->hasFocus());
  // Typing alone sends nothing; the value waits in the field.
  ASSERT_TRUE(NewNotes().empty());
  {
    // Here the wait box takes the focus at once, and the field's focus-out would send the value on its own.
    HeldFocusOut held(edit);
    // As a keyboard shortcut presses it: the field keeps the focus.
    dialog->findChild<QPushButton*>("1505")->click();
  }
  // The trim is sent before the save, so the module stores 33 rather than its old value.
  EXPECT_EQ(NewNotes(), (Notes{"module 0 (id 0) channel 4 offset 33", "module 0 (id 0) saves its offsets"}));
  EXPECT_EQ(dialog->Offsets()[0][4], 33);
}

TEST_F(OffsetCheckTest, AModuleTheRobotLacksIsNeverAsked) {
  // The dialog is built without Open so that module 1 is marked unused before Initialise reads
  // anything.
  auto dialog = std::make_unique<COffsetCheck>(robot.Link(), nullptr);
  dialog->SetChannelEnabled(AllOn());
  dialog->SetModulesInUse(true, false);
  const std::size_t before = robot.ServoNotes().size();
  dialog->Initialise();
  for (const std::string& note : robot.ServoNotes(before)) EXPECT_EQ(note.find("module 1"), std::string::npos) << note;
  EXPECT_FALSE(Texts().contains("Failed to load offset value"));
  EXPECT_FALSE(dialog->findChild<QPushButton*>("1507")->isEnabled());
}

// The dialog reads the offsets before it shows: a click on the sheet meanwhile
// would start a move inside that read and break it.
TEST_F(OffsetCheckTest, NoClickOnTheSheetStartsACommandWhileTheOffsetsAreRead) {
  Preset(0, 2, -7);
  // The callback posts a move on the link. Per the checks below, clicks come during Initialise,
  // and none of them may start a command.
  test::ClickingUser user(QStringLiteral("Move"), [&] {
    const LinkItem move[] = {RequestHeader(3, 0, 0), ZeroItem(4)};
    robot.Link().PostLinkRequest(move, 2, std::chrono::milliseconds(5000));
  });
  ASSERT_TRUE(user.Shown());
  // The dialog is parented to the sheet being clicked and is never shown, so only Initialise's
  // read is under test.
  COffsetCheck dialog(robot.Link(), &user.sheet);
  dialog.SetChannelEnabled(AllOn());
  user.StartClicking();
  dialog.Initialise();
  user.StopClicking();
  EXPECT_GT(user.clicks, 0);
  EXPECT_EQ(user.started, 0) << "a command started during the read";
  EXPECT_EQ(dialog.Offsets()[0][2], -7);
  EXPECT_EQ(Texts(), QStringList());
}

TEST_F(OffsetCheckTest, ADragShowsTheValueAndSendsItOnRelease) {
  auto dialog = Open();
  CMyScrollBar* bar = dialog->Bar(1, 6);
  // ThumbTrack only updates the field; nothing reaches the module until the drag ends.
  emit bar->Scrolled(scroll::kThumbTrack, -40, bar);
  EXPECT_EQ(dialog->Edit(1, 6)->text(), "-40");
  EXPECT_TRUE(NewNotes().empty());
  emit bar->Scrolled(scroll::kThumbPosition, -42, bar);
  // The thumb position and the end of the scroll together send -42 once, not twice.
  emit bar->Scrolled(scroll::kEndScroll, -42, bar);
  EXPECT_EQ(OffsetNotes(NewNotes()), Notes{"module 1 (id 1) channel 6 offset -42"});
}

TEST_F(OffsetCheckTest, TypedOffsetsAreSentWhenTheFieldIsLeft) {
  auto dialog = Open();
  struct Case {
    const char* typed;
    int sent;
    const char* message;
  } cases[] = {
      {"-20", -20, nullptr},
      {"  64 ", 64, nullptr},
      {"200", 64, "Enter an integer between -128 and 127."},
      {"ten", 64, "Enter an integer."},
  };
  QLineEdit* edit = dialog->Edit(0, 9);
  // Each pass sets mark and clears the prompts, so it sees only its own send and message. A
  // refused value is not sent: leaving the field sends the last good value, 64, again and puts it
  // back in the field, and "  64 " is trimmed before it is taken.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    folder.prompts.prompts->shown.clear();
    edit->setFocus();
    mark = robot.ServoNotes().size();
    edit->setText(c.typed);
    // Enter moves the focus on (and so sends), and leaves the dialog open.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(OffsetNotes(NewNotes()), Notes{"module 0 (id 0) channel 9 offset " + std::to_string(c.sent)});
    EXPECT_EQ(edit->text(), QString::number(c.sent));
    EXPECT_EQ(Texts(), c.message ? QStringList{c.message} : QStringList{});
  }
}

// Under the pack the refusals speak its language.
TEST_F(OffsetCheckTest, RefusalsOfATypedOffsetComeFromThePack) {
  folder.AddPack();
  ASSERT_TRUE(InstallResourcePack(folder.Path()));
  auto dialog = Open();
  QLineEdit* edit = dialog->Edit(0, 9);
  const std::pair<const char*, const char*> cases[] = {{"ten", "请输入一个整数。"},
                                                       {"200", "请输入 -128 到 127 之间的整数。"}};
  for (const auto& [typed, text] : cases) {
    SCOPED_TRACE(typed);
    folder.prompts.prompts->shown.clear();
    edit->setFocus();
    edit->setText(typed);
    QTest::keyClick(edit, Qt::Key_Return);
    // These are the pack's messages for the same two refusals tested in English above.
    EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(text)});
  }
}

TEST_F(OffsetCheckTest, ClearAllAndLoadSendOnlyTheChannelsInUse) {
  std::array<std::array<bool, kChannels>, kModules> enabled{};
  // Only module 0 channel 1 and module 1 channel 4 are in use, so clears and loads send just those
  // two.
  enabled[0][1] = enabled[1][4] = true;
  auto dialog = Open(enabled);
  dialog->ClearAll();
  EXPECT_EQ(OffsetNotes(NewNotes()), (Notes{"module 0 (id 0) channel 1 offset 0", "module 1 (id 1) channel 4 offset 0"}));

  OffsetValues values{};
  for (int m = 0; m < kModules; ++m)
    for (int ch = 0; ch < kChannels; ++ch) values[m][ch] = 10 * m + ch;
  const QString file = folder.Path("trim.ofs");
  ASSERT_EQ(WriteOffsetFile(file, values), FrameFileStatus::kOk);
  folder.prompts.prompts->nextPath = file;
  mark = robot.ServoNotes().size();
  dialog->LoadOffsetFile();
  EXPECT_EQ(OffsetNotes(NewNotes()), (Notes{"module 0 (id 0) channel 1 offset 1", "module 1 (id 1) channel 4 offset 14"}));
  EXPECT_EQ(dialog->Edit(1, 7)->text(), "17");  // shown, though not sent
  // A disabled channel's bar keeps 0, though its field shows the loaded value.
  EXPECT_EQ(dialog->Bar(1, 7)->value(), 0);
  // After a load the field shows only the file's name; after a save it shows the whole path, as
  // the next test shows.
  EXPECT_EQ(dialog->findChild<QLineEdit*>("1473")->text(), "trim.ofs");

  // A broken file changes nothing.
  folder.WriteFile("bad.otxt", "[ID]\r\nSignature=FRAME\r\n");
  folder.prompts.prompts->nextPath = folder.Path("bad.otxt");
  mark = robot.ServoNotes().size();
  dialog->LoadOffsetFile();
  EXPECT_EQ(Texts(), QStringList{"Invalid File Format"});
  EXPECT_EQ(dialog->Offsets(), values);
  EXPECT_TRUE(NewNotes().empty());

  // So does a good file with far more behind it than any offset file holds.
  OffsetValues others{};
  others[0][0] = 99;
  for (const char* name : {"long.ofs", "long.otxt"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(WriteOffsetFile(folder.Path(name), others), FrameFileStatus::kOk);
    // The file stays valid up to its own end and then runs on for 1048576 newlines.
    folder.WriteFile(name, folder.ReadFile(name) + QByteArray(1 << 20, '\n'));
    folder.prompts.prompts->shown.clear();
    folder.prompts.prompts->nextPath = folder.Path(name);
    mark = robot.ServoNotes().size();
    dialog->LoadOffsetFile();
    EXPECT_EQ(Texts(), QStringList{"Invalid File Format"});
    // The rejected file leaves the offsets loaded from trim.ofs and sends nothing.
    EXPECT_EQ(dialog->Offsets(), values);
    EXPECT_TRUE(NewNotes().empty());
  }
}

TEST_F(OffsetCheckTest, SaveToFileAsksBeforeReplacingAndShowsThePath) {
  auto dialog = Open();
  // One step down from 0 makes channel 0's trim -1.
  dialog->Bar(0, 0)->triggerAction(QAbstractSlider::SliderSingleStepSub);
  const QString file = folder.Path("trim.ofs");
  folder.prompts.prompts->nextPath = file;
  dialog->SaveOffsetFile();
  // An offset file written from the dialog is 128 bytes.
  EXPECT_EQ(folder.ReadFile("trim.ofs").size(), 128);
  EXPECT_EQ(dialog->findChild<QLineEdit*>("1473")->text(), file);
  EXPECT_EQ(ReadOffsetFile(file).values[0][0], -1);

  dialog->Bar(0, 0)->triggerAction(QAbstractSlider::SliderSingleStepSub);
  // The answers list scripts the overwrite question: No keeps the file at -1, and Yes below writes
  // -2.
  folder.prompts.prompts->answers = {plat::qt::Button::No};
  dialog->SaveOffsetFile();
  EXPECT_EQ(Texts(), QStringList{"File has existed, overwrite it?"});
  EXPECT_EQ(ReadOffsetFile(file).values[0][0], -1);
  folder.prompts.prompts->answers = {plat::qt::Button::Yes};
  dialog->SaveOffsetFile();
  EXPECT_EQ(ReadOffsetFile(file).values[0][0], -2);
  test::SaveShot(dialog.get(), "offsets_dialog.png");
}

TEST_F(OffsetCheckTest, AdjustOffsetsHandsTheOffsetsToTheEditor) {
  Preset(1, 3, -9);
  // The table is emptied first, so -9 can only come from the dialog.
  ServoOffsets() = {};
  // Close the modal dialog once it runs, as the user's Close would.
  QTimer closer;
  // The timer polls every 10 ms for the modal COffsetCheck; until it is up, ticks do nothing.
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* offsets = qobject_cast<COffsetCheck*>(QApplication::activeModalWidget()))
      offsets->findChild<QPushButton*>("2")->click();
  });
  closer.start(10);
  // AdjustOffsets blocks in the dialog until the timer closes it; after that, the editor's
  // ServoOffsets holds what the dialog read from the modules, here -9 for module 1 channel 3.
  AdjustOffsets(nullptr, AllOn(), "Module0", "Module1", true, true, &robot.Link());
  closer.stop();
  EXPECT_EQ(ServoOffsets().At(1, 3), -9);
}

}  // namespace
}  // namespace motion
