/*
 * Drives CPresetDlg through its child widgets, found by object names that are their decimal
 * control ids. It checks which kinds and ids each combo offers, what gets enabled, and which
 * message boxes come up. ProgramFolderFixture records every box in Shown and answers question
 * boxes from the Answers queue, so a test sets answers before the choice that asks. Open builds a
 * new dialog, and Kit and Choose act the way a user click or list pick would. Tests end by reading
 * the dialog's lists and its Result after accept.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "common/resource_pack.h"
#include "kits/preset_dialog.h"
#include "motion_fixture.h"

namespace motion {
namespace {

using plat::qt::BoxButtons;
using plat::qt::BoxIcon;
using plat::qt::Button;

// These are the English display texts. With the resource pack installed, only Off is shown
// translated; the module names still match.
const QString kOff = "Off", kStriderA = "Servo Strider A", kHelmsman16 = "Servo Helmsman 16",
              kHelmsman32 = "Servo Helmsman 32", kStrider8 = "Servo Strider 8", kHelmsman8 = "Servo Helmsman 8";

class PresetDialogTest : public ::testing::Test {
 protected:
  // The combo is looked up again on each call, so a new dialog from Open is picked up without
  // caching.
  QComboBox* List(int control) { return dlg->findChild<QComboBox*>(QString::number(control)); }
  QString Text(int control) { return List(control)->currentText(); }
  QStringList Items(int control) {
    QStringList items;
    for (int i = 0; i < List(control)->count(); ++i) items << List(control)->itemText(i);
    return items;
  }
  void Kit(int button) { dlg->findChild<QRadioButton*>(QString::number(button))->click(); }
  void Choose(int control, const QString& text) { test::Choose(dlg.get(), QString::number(control), text); }
  // Shown and Answers are the recorder's own containers: Shown grows with each box, and each
  // question box takes the front of Answers.
  std::vector<plat::qt::MessageBoxRequest>& Shown() { return folder.prompts.prompts->shown; }
  std::deque<Button>& Answers() { return folder.prompts.prompts->answers; }
  void Open() { dlg = std::make_unique<CPresetDlg>(); }

  test::ProgramFolderFixture folder;
  std::unique_ptr<CPresetDlg> dlg;
};

constexpr int kLeftKind = CPresetDlg::kLeftKind, kRightKind = CPresetDlg::kRightKind, kLeftId = CPresetDlg::kLeftId,
              kRightId = CPresetDlg::kRightId;
// These are the object names of the kit radio buttons, and Kit clicks them by that name.
constexpr int kDefaultKit = 1510, kRobotKit = 1506, kHexapodKit = 1508, kMiniHexapodKit = 1509;

TEST_F(PresetDialogTest, OpensOnTheDefaultKitWithTheFirstChoices) {
  // The pictures must exist before Open for the picture label to get a pixmap. Without them it
  // stays null and no box is shown.
  folder.AddPictures();
  Open();
  EXPECT_EQ(dlg->windowTitle(), "Preset");
  EXPECT_EQ(Items(kLeftKind), (QStringList{kStriderA, kHelmsman16, kHelmsman32, kStrider8, kHelmsman8}));
  EXPECT_EQ(Items(kRightKind), (QStringList{kOff, kStriderA, kHelmsman16, kHelmsman32, kStrider8, kHelmsman8}));
  EXPECT_EQ(Text(kLeftKind), kStriderA);
  EXPECT_EQ(Text(kRightKind), kOff);
  // Strider A on the left offers 32 ids, while Helmsman 16 narrows the left list to just "0".
  EXPECT_EQ(Items(kLeftId).size(), 32);
  EXPECT_EQ(Text(kLeftId), "0");
  EXPECT_EQ(Text(kRightId), "0");
  EXPECT_FALSE(List(kRightId)->isEnabled());
  EXPECT_TRUE(dlg->findChild<QRadioButton*>("1510")->isChecked());
  EXPECT_EQ(dlg->findChild<QLabel*>("1494")->text(), "");
  EXPECT_FALSE(dlg->findChild<QLabel*>("1511")->pixmap().isNull());
}

TEST_F(PresetDialogTest, MissingPicturesLeaveThePictureEmpty) {
  Open();
  Kit(kHexapodKit);
  EXPECT_TRUE(dlg->findChild<QLabel*>("1511")->pixmap().isNull());
  EXPECT_TRUE(Shown().empty());
}

TEST_F(PresetDialogTest, HexapodTakesTwoStridersAndRefusesTheSameIdTwice) {
  Open();
  Kit(kHexapodKit);
  EXPECT_EQ(Text(kLeftKind), kStriderA);
  EXPECT_EQ(Text(kRightKind), kStriderA);
  EXPECT_EQ(Text(kLeftId), "0");
  EXPECT_EQ(Text(kRightId), "1");
  EXPECT_TRUE(List(kRightId)->isEnabled());
  EXPECT_EQ(dlg->findChild<QLabel*>("1494")->text(), "HexapodBris");

  // Picking the id the other side holds brings up a system-modal error box and puts the previous
  // id back. The same holds from the left, and an unused id is taken silently.
  Choose(kRightId, "0");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].text, "Can't select the same module ID!");
  EXPECT_EQ(Shown()[0].icon, BoxIcon::Error);
  EXPECT_TRUE(Shown()[0].systemModal);
  EXPECT_EQ(Text(kRightId), "1");
  Choose(kLeftId, "1");
  EXPECT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Text(kLeftId), "0");
  Choose(kRightId, "7");
  EXPECT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Text(kRightId), "7");
}

// Here a clashing id swaps the two sides instead of showing a box: left 1 moves right to 0, and
// right 1 moves left back to 0.
TEST_F(PresetDialogTest, MiniHexapodKeepsItsTwoHelmsmenOnIdsZeroAndOne) {
  Open();
  Kit(kMiniHexapodKit);
  EXPECT_EQ(Text(kLeftKind), kHelmsman32);
  EXPECT_EQ(Text(kRightKind), kHelmsman32);
  EXPECT_EQ(Items(kRightKind), (QStringList{kOff, kStrider8, kStriderA, kHelmsman32}));
  EXPECT_EQ(Text(kLeftId), "0");
  EXPECT_EQ(Text(kRightId), "1");
  Choose(kLeftId, "1");
  EXPECT_EQ(Text(kRightId), "0");
  Choose(kRightId, "1");
  EXPECT_EQ(Text(kLeftId), "0");
  EXPECT_TRUE(Shown().empty());
}

// The right list depends on the left kind. Helmsman 16 allows Off, Strider A and Strider 8,
// Helmsman 32 adds itself, and Strider 8 allows all six with Off kept.
TEST_F(PresetDialogTest, TheLeftKindLimitsWhatTheRightListOffers) {
  Open();
  Choose(kLeftKind, kHelmsman16);
  EXPECT_TRUE(Shown().empty());  // any module is standard in the default kit
  EXPECT_EQ(Items(kRightKind), (QStringList{kOff, kStriderA, kStrider8}));
  EXPECT_EQ(Items(kLeftId), QStringList{"0"});
  Choose(kLeftKind, kHelmsman32);
  EXPECT_EQ(Items(kRightKind), (QStringList{kOff, kStriderA, kStrider8, kHelmsman32}));
  Choose(kLeftKind, kStrider8);
  EXPECT_EQ(Items(kRightKind).size(), 6);
  EXPECT_EQ(Text(kRightKind), kOff);
}

TEST_F(PresetDialogTest, ANonStandardModuleIsAskedFor) {
  Open();
  Kit(kRobotKit);
  EXPECT_EQ(Text(kLeftKind), kHelmsman16);
  EXPECT_EQ(Items(kRightKind), (QStringList{kOff, kStrider8, kStriderA}));
  Answers() = {Button::No};
  // Answering No leaves the left kind at Helmsman 16, as if the choice had not been made.
  Choose(kLeftKind, kStriderA);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].text, "Selected non-standard module. Are you sure want to perform?");
  EXPECT_EQ(Shown()[0].buttons, BoxButtons::YesNo);
  EXPECT_EQ(Shown()[0].icon, BoxIcon::Question);
  EXPECT_EQ(Text(kLeftKind), kHelmsman16);
  // Asked again, not let through as the text taken last.
  Answers() = {Button::Yes};
  Choose(kLeftKind, kStriderA);
  EXPECT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Text(kLeftKind), kStriderA);
  EXPECT_EQ(Items(kLeftId).size(), 32);
}

TEST_F(PresetDialogTest, AHelmsman32OnTheRightMovesTheLeftIdOutOfItsWay) {
  Open();
  // The right Helmsman 32 takes ids 0 and 1, pushes the left id to 2 and narrows the left kinds.
  // Left 1 is then refused with a box, left 5 is accepted, and Off restores the five kinds.
  Choose(kRightKind, kHelmsman32);
  EXPECT_TRUE(List(kRightId)->isEnabled());
  EXPECT_EQ(Items(kRightId), (QStringList{"0", "1"}));
  EXPECT_EQ(Text(kLeftId), "2");
  EXPECT_EQ(Text(kRightId), "0");
  EXPECT_EQ(Items(kLeftKind), (QStringList{kStriderA, kStrider8, kHelmsman32}));

  Choose(kLeftId, "1");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].text, "When another module is the Servo Helmsma 32, you can't choose 0 or 1 for the module ID!");
  EXPECT_EQ(Text(kLeftId), "2");
  Choose(kLeftId, "5");
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Text(kLeftId), "5");

  Choose(kRightKind, kOff);
  EXPECT_FALSE(List(kRightId)->isEnabled());
  EXPECT_EQ(Items(kLeftKind).size(), 5);
}

TEST_F(PresetDialogTest, AKitButtonSetsWhatTheNextChoiceIsComparedWith) {
  Open();
  Choose(kLeftKind, kHelmsman16);
  Kit(kDefaultKit);
  EXPECT_EQ(Text(kLeftKind), kStriderA);
  Choose(kLeftKind, kHelmsman16);
  EXPECT_EQ(Items(kLeftId), QStringList{"0"});
  EXPECT_EQ(Items(kRightKind), (QStringList{kOff, kStriderA, kStrider8}));
}

TEST_F(PresetDialogTest, OkReportsTheKitItsModulesAndIds) {
  struct Case {
    int button;
    int kit, leftKind, rightKind, standard, inUse0, inUse1, id0, id1;
  } cases[] = {
      {kDefaultKit, 0, 500, 499, 1, 1, 0, 0, 0},
      {1503, 1, 500, 499, 1, 1, 0, 0, 0},
      {kRobotKit, 3, 501, 499, 1, 1, 0, 0, 0},
      {kHexapodKit, 4, 500, 500, 1, 1, 1, 0, 1},
      {kMiniHexapodKit, 5, 502, 502, 1, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    // Each case opens a new dialog so earlier kit clicks do not carry over, then clicks the button
    // named "1" to accept.
    Open();
    Kit(c.button);
    dlg->findChild<QPushButton*>("1")->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    const KitSelection& r = dlg->Result();
    EXPECT_EQ(r.kit, c.kit) << c.button;
    EXPECT_EQ(r.leftKind, c.leftKind) << c.button;
    EXPECT_EQ(r.rightKind, c.rightKind) << c.button;
    EXPECT_EQ(r.standardKit, c.standard) << c.button;
    EXPECT_EQ(r.module0InUse, c.inUse0) << c.button;
    EXPECT_EQ(r.module1InUse, c.inUse1) << c.button;
    EXPECT_EQ(r.moduleId0, c.id0) << c.button;
    EXPECT_EQ(r.moduleId1, c.id1) << c.button;
  }
}

TEST_F(PresetDialogTest, ATypedKindThatNamesNothingIsReportedAs599) {
  Open();
  Kit(kHexapodKit);
  List(kRightKind)->setEditText("Servo Helmsman 64");
  // setEditText alone does not emit editingFinished, so it is emitted by hand. After it, the right
  // ids shrink to "0" and accept reports 599 with standardKit 0.
  emit List(kRightKind)->lineEdit()->editingFinished();
  EXPECT_EQ(Items(kRightId), QStringList{"0"});
  dlg->accept();
  EXPECT_EQ(dlg->Result().rightKind, 599);
  EXPECT_EQ(dlg->Result().module1InUse, 1);
  EXPECT_EQ(dlg->Result().standardKit, 0);
}

TEST_F(PresetDialogTest, ThePackGivesTheDialogItsChineseTexts) {
  folder.AddPictures();
  Open();
  Kit(kHexapodKit);
  dlg->show();
  test::SaveShot(dlg.get(), "preset_english.png");

  folder.AddPack();
  // The pack must be installed before Open, because only a dialog built afterwards takes the
  // Chinese title, kit and Off texts and the Chinese error box.
  ASSERT_TRUE(InstallResourcePack(folder.Path()));
  Open();
  EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("预设"));
  EXPECT_EQ(dlg->findChild<QRadioButton*>("1510")->text(), QString::fromUtf8("默认"));
  EXPECT_EQ(Text(kRightKind), QString::fromUtf8("关闭"));
  Kit(kHexapodKit);
  EXPECT_EQ(Text(kRightKind), kStriderA);
  EXPECT_EQ(Text(kRightId), "1");
  Choose(kRightId, "0");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].text, QString::fromUtf8("不能选择相同的模块编号！"));
  dlg->show();
  test::SaveShot(dlg.get(), "preset_chinese.png");
}

}  // namespace
}  // namespace motion
