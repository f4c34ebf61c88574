/*
 * Checks that CChooseID labels its two buttons from its frame numbers. It checks that each button
 * of CChooseID and COverWrite, found by its id as object name, ends the dialog with that id. It
 * also checks that CDirDialog::DoBrowse gives 1 and a path only when the scripted folder prompt
 * answers Ok.
 */
#include <QPushButton>
#include <gtest/gtest.h>

#include "match/match_dialogs.h"
#include "motion_fixture.h"

namespace motion {
namespace {

TEST(MatchDialogsTest, EveryButtonEndsTheDialogWithItsOwnId) {
  for (int id : {CChooseID::kFirstModule, CChooseID::kSecondModule, CChooseID::kCancel}) {
    // A new dialog is made on each pass, since a click ends the one before.
    CChooseID choose(3, 7);
    EXPECT_EQ(choose.findChild<QPushButton*>("1261")->text(), "Frame 3");
    EXPECT_EQ(choose.findChild<QPushButton*>("1262")->text(), "Frame 7");
    choose.findChild<QPushButton*>(QString::number(id))->click();
    EXPECT_EQ(choose.result(), id);
  }
  for (int id : {COverWrite::kAll, COverWrite::kYes, COverWrite::kNo, COverWrite::kCancel}) {
    COverWrite overwrite;
    overwrite.findChild<QPushButton*>(QString::number(id))->click();
    EXPECT_EQ(overwrite.result(), id);
  }
}

TEST(MatchDialogsTest, FolderChooserGivesOneOnlyForAChosenPath) {
  test::ProgramFolderFixture folder;
  auto& prompts = *folder.prompts.prompts;
  struct Case {
    plat::qt::Button result;
    const char* folder;
    int given;
  } cases[] = {{plat::qt::Button::Ok, "/srv/frames", 1}, {plat::qt::Button::Cancel, "", 0}, {plat::qt::Button::None, "", 0}};
  for (const Case& c : cases) {
    // This is the scripted answer that the next folder request takes.
    prompts.nextFolder = {c.result, c.folder};
    CDirDialog browser;
    EXPECT_EQ(browser.DoBrowse(), c.given);
    EXPECT_EQ(browser.chosenPath, c.folder);
    EXPECT_EQ(prompts.captions.back(), "Open");  // no title given
  }
}

}  // namespace
}  // namespace motion
