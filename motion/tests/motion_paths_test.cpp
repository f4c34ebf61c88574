#include <QDir>
#include <gtest/gtest.h>

#include "common/motion_paths.h"
#include "common/motion_strings.h"
#include "common/resource_pack.h"
#include "motion_fixture.h"

namespace motion {
namespace {

TEST(SplitAtSeparator, CutsAtTheFirstSeparatorAndTrimsBothParts) {
  struct Case {
    const char* text;
    const char* separator;
    const char* head;
    const char* rest;
  } cases[] = {
      {"1500,0", ",", "1500", "0"},
      {"  1500 ,  1 ", ",", "1500", "1"},
      {"1500", ",", "1500", ""},
      {"1500,", ",", "1500", ""},
      {",1", ",", "", "1"},
      {"a,b,c", ",", "a", "b,c"},
      {" a b ", "", "a b", ""},
      // Only the separator's first character is taken away.
      {"x=>y", "=>", "x", ">y"},
  };
  for (const Case& c : cases) {
    QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(SplitAtSeparator(text, QString::fromLatin1(c.separator)), c.head) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(ReplaceExtension, ChangesOrDropsTheExtension) {
  EXPECT_EQ(ReplaceExtension("/w/ServoFrame/walk.brb", "frs"), "/w/ServoFrame/walk.frs");
  EXPECT_EQ(ReplaceExtension("/w/ServoFrame/walk.brb", ""), "/w/ServoFrame/walk");
  EXPECT_EQ(ReplaceExtension("/w/walk.tar.brb", "frs"), "/w/walk.tar.frs");
  EXPECT_EQ(ReplaceExtension("/w/walk", "frs"), "/w/walk.frs");
  // A dot in a folder name is no extension.
  EXPECT_EQ(ReplaceExtension("/w/v1.2/walk", "frs"), "/w/v1.2/walk.frs");
}

TEST(ReplaceFileName, KeepsTheFolder) {
  EXPECT_EQ(ReplaceFileName("/w/ServoFrame/walk.frs", "FrameMatch.txt"), "/w/ServoFrame/FrameMatch.txt");
  EXPECT_EQ(ReplaceFileName("C:\\w\\walk.frs", "x.txt"), "C:\\w\\x.txt");
  EXPECT_EQ(ReplaceFileName("walk.frs", "x.txt"), "walk.frs/x.txt");
}

TEST(ProgramFolderPath, FindsFixedNamesWithoutRegardToCase) {
  test::ProgramFolderFixture folder;
  QDir().mkpath(folder.Path("bmp"));
  folder.WriteFile("bmp/rob.BMP", "x");
  folder.WriteFile("preset.INI", "");
  EXPECT_EQ(ProgramFolderPath(""), folder.Path("") + "/");
  EXPECT_EQ(ProgramFolderPath("BMP\\ROB.bmp"), folder.Path("bmp/rob.BMP"));
  EXPECT_EQ(ProgramFolderPath("Preset.ini"), folder.Path("preset.INI"));
  // A file about to be made keeps the name as given.
  EXPECT_EQ(ProgramFolderPath("ServoFrame"), folder.Path("ServoFrame"));
  EXPECT_TRUE(IsDirectory(folder.Path("bmp")));
  EXPECT_FALSE(IsDirectory(folder.Path("bmp/rob.BMP")));
  EXPECT_FALSE(IsDirectory(folder.Path("ServoFrame")));
  EXPECT_FALSE(IsDirectory(""));
}

// Every text the editor has a number for is in the pack too, so that with
// the pack nothing English is left; only the language word is the editor's
// alone (its absence tells the editor it is not English).
TEST(ResourcePack, HoldsEveryStringTheEditorShows) {
  test::ProgramFolderFixture folder;
  folder.AddPack();
  ASSERT_TRUE(InstallResourcePack(folder.Path()));
  std::vector<unsigned> missing;
  for (const unsigned id : BuiltInStringIds())
    if (id != ids::kLanguageWord && !PackString(id)) missing.push_back(id);
  EXPECT_EQ(missing, std::vector<unsigned>{});
  EXPECT_FALSE(PackString(ids::kLanguageWord));
  EXPECT_FALSE(LanguageIsEnglish());
}

}  // namespace
}  // namespace motion
