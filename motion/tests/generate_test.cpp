// The generated BrisBASIC program and the .frs beside it: golden bytes for one
// item, the lines that depend on switches and item places, a second save over a
// longer list, a file that cannot be written, and the program through brisbc
// against the shipped module definitions.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "continuous/action_list_file.h"
#include "generate/basic_program.h"
#include "kits/kit_table.h"
#include "motion_fixture.h"
#include "platform/binio.h"
#include "tooltesting/tool_run.h"

namespace motion {
namespace {

using test::ReadBytes;

// The cells are "Frame<f0>", "Frame<f1>" and "<delay>ms", plus the two check marks, both set
// unless given.
ActionItemCells Item(int f0, int f1, int delay, bool c0 = true, bool c1 = true) {
  return {QStringLiteral("Frame%1").arg(f0), QStringLiteral("Frame%1").arg(f1), QStringLiteral("%1ms").arg(delay), c0,
          c1};
}

GenerationInput OneItem() {
  // A single item with both modules running at ids 0 and 1, of kinds kStriderA and kHelmsman16;
  // tests copy this and change fields.
  GenerationInput in;
  in.items = {Item(0, 0, 1000)};
  in.run0 = in.run1 = true;
  in.id0 = 0;
  in.id1 = 1;
  in.kind0 = kind::kStriderA;
  in.kind1 = kind::kHelmsman16;
  return in;
}

// The SetFrameRun and comment lines of a program, in order.
std::vector<std::string> ItemLines(const std::string& text) {
  // Keeps the lines that begin with two tabs and then 'Action or SetFrameRun, without the tabs.
  // Text must have LF endings, so callers replace CR LF first.
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    // When no newline is left, end is npos and substr takes the rest of the text, after which the
    // loop stops.
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    // rfind from position 0 can only match at the start, so this is a prefix test.
    if (line.rfind("\t\t'Action", 0) == 0 || line.rfind("\t\tSetFrameRun", 0) == 0) lines.push_back(line.substr(2));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

class GenerateTest : public testing::Test {
 protected:
  // Each test gets its own temporary folder, which is removed with the fixture.
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

// Both files must match the golden copies byte for byte, so any change of spacing or line endings
// fails.
TEST_F(GenerateTest, OneItemGivesTheGoldenProgramAndList) {
  ASSERT_TRUE(GenerateBasicProgram(OneItem(), Path("walk.brb"), Path("walk.frs")).Ok());
  EXPECT_EQ(ReadBytes(Path("walk.brb")).toStdString(), ReadBytes(QString::fromUtf8(GOLDEN_DIR) + QStringLiteral("/one_item.brb")).toStdString());
  EXPECT_EQ(ReadBytes(Path("walk.frs")).toStdString(), ReadBytes(QString::fromUtf8(GOLDEN_DIR) + QStringLiteral("/one_item.frs")).toStdString());
}

// Only module 1's kind changes, and its Peripheral line at id 7 must use the listed word.
// kHelmsman8 gives ServoStrider8A, while kOff and kHelmsman32 fall back to ServoStriderA.
TEST_F(GenerateTest, TypeWordsFollowTheModuleKinds) {
  struct Case {
    int kind;
    const char* word;
  };
  for (const Case& c : {Case{kind::kStrider8, "ServoStrider8"}, Case{kind::kHelmsman8, "ServoStrider8A"},
                        Case{kind::kStriderA, "ServoStriderA"}, Case{kind::kOff, "ServoStriderA"},
                        Case{kind::kHelmsman32, "ServoStriderA"}}) {
    GenerationInput in = OneItem();
    in.kind1 = c.kind;
    in.id1 = 7;
    const std::string text = BasicProgramText(in, 0, 0);
    EXPECT_NE(text.find(std::string("Peripheral mySer1 As ") + c.word + " @ 7\n\n"), std::string::npos) << c.kind;
  }
}

// No two Peripheral lines share an address: a module kept off under the other's
// id is declared at the lowest id the other does not hold (module 1 when both are off).
TEST_F(GenerateTest, AModuleKeptOffUnderTheOthersIdIsDeclaredApart) {
  // Traced from the cases: a module that is off and shares the other's id moves to the lowest id
  // the other lacks. So module 0 goes from 1 to 0 when module 1 runs at 1, and module 1 goes to 0
  // when module 0 holds 1. With both off at 31, module 0 keeps 31 and module 1 moves to 0.
  // Distinct ids, as in 4 and 9, stay put.
  const struct {
    bool run0;
    int id0;
    bool run1;
    int id1;
    const char* lines;
  } cases[] = {
      {true, 0, false, 0, "@ 0\nPeripheral mySer1 As ServoStriderA @ 1\n"},
      {false, 1, true, 1, "@ 0\nPeripheral mySer1 As ServoStriderA @ 1\n"},
      {true, 1, false, 1, "@ 1\nPeripheral mySer1 As ServoStriderA @ 0\n"},
      {false, 31, false, 31, "@ 31\nPeripheral mySer1 As ServoStriderA @ 0\n"},
      {false, 4, false, 9, "@ 4\nPeripheral mySer1 As ServoStriderA @ 9\n"},
  };
  for (const auto& c : cases) {
    GenerationInput in = OneItem();
    in.kind1 = kind::kStriderA;
    in.run0 = c.run0, in.id0 = c.id0, in.run1 = c.run1, in.id1 = c.id1;
    const std::string text = BasicProgramText(in, 0, 0);
    // rfind at 0 makes this a prefix check: the program must begin with these two Peripheral
    // lines.
    EXPECT_EQ(text.rfind(std::string("Peripheral mySer0 As ServoStriderA ") + c.lines, 0), 0u) << text.substr(0, 90);
  }
}

TEST_F(GenerateTest, ItemLinesFollowSwitchesChecksAndPlaces) {
  GenerationInput in = OneItem();
  in.items.clear();
  // Item i uses frames i and 100 + i with a delay of 10 * i. Item 2 has its first box cleared and
  // item 3 its second.
  for (int i = 0; i < 11; ++i) in.items.push_back(Item(i, 100 + i, 10 * i, i != 2, i != 3));
  in.run1 = false;  // module 1 never runs, whatever its check boxes say
  in.offsets[0][5] = -12;
  in.offsets[1][15] = 127;
  // The range 0..10 covers all 11 items, giving 11 SetFrameRun lines plus one comment before item
  // 0 and one before item 10. The third argument follows the first box. The fourth is 0 throughout
  // because module 1 does not run: item 2 gives (2, 102, 0, 0, 20).
  const std::string whole = BasicProgramText(in, 0, 10);
  const std::vector<std::string> lines = ItemLines(whole);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "'Action 1-10");
  EXPECT_EQ(lines[1], "SetFrameRun(0, 100, 1, 0, 0)");
  EXPECT_EQ(lines[3], "SetFrameRun(2, 102, 0, 0, 20)");
  EXPECT_EQ(lines[11], "'Action 11-20");
  EXPECT_EQ(lines[12], "SetFrameRun(10, 110, 1, 0, 100)");
  EXPECT_NE(whole.find("\tmySer0.SetPosOffset(5, -12)\n"), std::string::npos);
  // Module 1's offset is still written even though the module never runs, as the last statement
  // before End Sub.
  EXPECT_NE(whole.find("\tmySer1.SetPosOffset(15, 127)\n\nEnd Sub\n"), std::string::npos);

  in.repeat = true;
  const std::string repeated = BasicProgramText(in, 0, 0);
  // With repeat set, the item lines sit in a Do ... Loop after the call to Initial().
  EXPECT_NE(repeated.find("\tInitial()\n\n\tDo\n"), std::string::npos);
  EXPECT_NE(repeated.find("\tLoop\nEnd Sub\n\n"), std::string::npos);
}

TEST_F(GenerateTest, RangeModeCountsCommentsFromTheWholeList) {
  GenerationInput in = OneItem();
  in.items.clear();
  // Fifteen items, each using frame i for both modules with a delay of 5.
  for (int i = 0; i < 15; ++i) in.items.push_back(Item(i, i, 5));
  struct Case {
    int from, to;
    std::vector<std::string> lines;
  };
  // Range 3..12 starts without a comment, because 'Action 1-10 belongs before item 0 of the whole
  // list, and gets 'Action 11-20 before item 10. A range whose start is past its end gives no item
  // lines.
  const Case cases[] = {
      {3, 12, {"SetFrameRun(3, 3, 1, 1, 5)", "SetFrameRun(4, 4, 1, 1, 5)", "SetFrameRun(5, 5, 1, 1, 5)",
               "SetFrameRun(6, 6, 1, 1, 5)", "SetFrameRun(7, 7, 1, 1, 5)", "SetFrameRun(8, 8, 1, 1, 5)",
               "SetFrameRun(9, 9, 1, 1, 5)", "'Action 11-20", "SetFrameRun(10, 10, 1, 1, 5)",
               "SetFrameRun(11, 11, 1, 1, 5)", "SetFrameRun(12, 12, 1, 1, 5)"}},
      {3, 1, {}},
      {0, 0, {"'Action 1-10", "SetFrameRun(0, 0, 1, 1, 5)"}},
  };
  for (const Case& c : cases) {
    // For walk.brb this names ~~walk_3_12.brb beside it, as checked below.
    const QString path = RangeProgramPath(Path("walk.brb"), QStringLiteral("walk.frs"), c.from, c.to);
    ASSERT_TRUE(GenerateBasicProgram(in, path, c.from, c.to).Ok());
    const QByteArray bytes = ReadBytes(path);
    QByteArray plain = bytes;
    plain.replace("\r\n", "\n");
    EXPECT_EQ(ItemLines(plain.toStdString()), c.lines) << c.from << ".." << c.to;
    // Every LF must be part of a CR LF, so the file is written with CR LF endings throughout.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
  }
  EXPECT_TRUE(QFile::exists(Path("~~walk_3_12.brb")));
  EXPECT_FALSE(QFile::exists(Path("walk.frs")));  // range mode leaves the list alone
}

TEST_F(GenerateTest, RangeProgramNames) {
  EXPECT_EQ(RangeProgramPath(QStringLiteral("/m/walk.brb"), QStringLiteral("walk.frs"), 3, 12),
            QStringLiteral("/m/~~walk_3_12.brb"));
  EXPECT_EQ(RangeProgramPath(QStringLiteral("walk.brb"), QStringLiteral("walk.brb"), 0, 0),
            QStringLiteral("walk.brb/~~walk_0_0.brb"));
}

// The second save writes one entry over a list of three. No "1=" key may survive, and the program
// holds just the 'Action comment and one SetFrameRun.
TEST_F(GenerateTest, ASecondSaveOfFewerItemsLeavesNoOlderEntries) {
  GenerationInput in = OneItem();
  in.items = {Item(1, 2, 30), Item(3, 4, 40), Item(5, 6, 50)};
  ASSERT_TRUE(GenerateBasicProgram(in, Path("walk.brb"), Path("walk.frs")).Ok());
  ASSERT_EQ(ReadActionList(Path("walk.frs")).entries.size(), 3u);
  in.items = {Item(7, 8, 60)};
  ASSERT_TRUE(GenerateBasicProgram(in, Path("walk.brb"), Path("walk.frs")).Ok());
  const ActionListContents read = ReadActionList(Path("walk.frs"));
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(read.entries[0].frame0, 7);
  EXPECT_FALSE(ReadBytes(Path("walk.frs")).contains("\r\n1="));
  EXPECT_EQ(ItemLines(ReadBytes(Path("walk.brb")).replace("\r\n", "\n").toStdString()).size(), 2u);
}

TEST_F(GenerateTest, AFileThatCannotBeWrittenIsReported) {
  const QString missing = Path("no/such/folder/walk.brb");
  // Both the list overload and the range overload report the program's path when its folder does
  // not exist.
  EXPECT_EQ(GenerateBasicProgram(OneItem(), missing, Path("walk.frs")).failedPath, missing);
  EXPECT_EQ(GenerateBasicProgram(OneItem(), missing, 0, 0).failedPath, missing);
  // The program is written but the list's place is a folder.
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("list.frs")));
  // The program is written here, so failedPath names the list, whose path is a folder.
  EXPECT_EQ(GenerateBasicProgram(OneItem(), Path("list.brb"), Path("list.frs")).failedPath, Path("list.frs"));
}

// A disk that fills during the write: the program that was there stays whole,
// in both modes, and no part-written file is left beside it.
TEST_F(GenerateTest, AFailedWriteLeavesTheOldProgramWhole) {
  const QByteArray old = "Sub Main()\r\nEnd Sub\r\n";
  for (const char* name : {"walk.brb", "~~walk_0_0.brb"}) {
    ASSERT_TRUE(test::WriteBytes(Path(name), old));
    // Atomic writes fail after 64 bytes until the limit is cleared right after the call, so the
    // test's own writes are not hit. Names starting with '~' go through the range overload.
    plat::FailAtomicWritesAfter(64);
    const GenerationResult result = QString::fromLatin1(name).startsWith(u'~')
                                        ? GenerateBasicProgram(OneItem(), Path(name), 0, 0)
                                        : GenerateBasicProgram(OneItem(), Path(name), Path("walk.frs"));
    plat::FailAtomicWritesAfter(std::nullopt);
    EXPECT_EQ(result.failedPath, Path(name));
    EXPECT_EQ(ReadBytes(Path(name)), old) << name;
  }
  // Only the two old programs remain: no temporary file and no walk.frs, since the failed program
  // write stops generation before the list.
  EXPECT_EQ(QDir(QFileInfo(Path("walk.brb")).path()).entryList(QDir::Files).size(), 2);
}

// A disk that fills while the list is saved, after the program was written:
// the old list stays whole (none of its entries lost), and so does the old
// program that matches it.
TEST_F(GenerateTest, AFullDiskDuringTheListsSaveLeavesTheOldPairWhole) {
  GenerationInput in = OneItem();
  in.items = {Item(1, 2, 30), Item(3, 4, 40), Item(5, 6, 50)};
  ASSERT_TRUE(GenerateBasicProgram(in, Path("walk.brb"), Path("walk.frs")).Ok());
  const QByteArray oldProgram = ReadBytes(Path("walk.brb"));
  const QByteArray oldList = ReadBytes(Path("walk.frs"));

  in.items = {Item(7, 8, 60), Item(9, 10, 70), Item(11, 12, 80), Item(13, 14, 90)};
  const std::string text = BasicProgramText(in, 0, 3);
  // Each LF in the text is written as CR LF, so the program's size on disk is its length plus one
  // byte per LF.
  const std::size_t programBytes = text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  // The failure point is 80 bytes past the program's written size, so the program write completes
  // and the list's save is the one that fails.
  plat::FailAtomicWritesAfter(programBytes + 80);
  const GenerationResult result = GenerateBasicProgram(in, Path("walk.brb"), Path("walk.frs"));
  plat::FailAtomicWritesAfter(std::nullopt);
  EXPECT_EQ(result.failedPath, Path("walk.frs"));
  EXPECT_EQ(ReadBytes(Path("walk.frs")), oldList);
  EXPECT_EQ(ReadBytes(Path("walk.brb")), oldProgram);
  // Hidden files are counted too, so a leftover hidden temporary file would also fail the count.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

  // Without an old program there is nothing to match the old list: no program is left.
  ASSERT_TRUE(QFile::remove(Path("walk.brb")));
  // With the old program removed, the same failure must leave no new program behind, while the old
  // list stays byte for byte.
  plat::FailAtomicWritesAfter(programBytes + 80);
  EXPECT_FALSE(GenerateBasicProgram(in, Path("walk.brb"), Path("walk.frs")).Ok());
  plat::FailAtomicWritesAfter(std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(Path("walk.brb")));
  EXPECT_EQ(ReadBytes(Path("walk.frs")), oldList);
}

// The Save's limit is the Load's to the byte: the counted size is the file
// written, a list whose file takes the limit exactly is written and loads
// whole, and one byte more is refused with nothing written.
TEST_F(GenerateTest, TheSavesLimitIsTheLoadsToTheByte) {
  // For each list size, ActionListBytes must equal the size of the file actually written.
  const ActionListHeader header{true, 3, false, 12, true};
  for (const int items : {0, 1, 10, 11, 100, 101}) {
    std::vector<QString> entries;
    for (int i = 0; i < items; ++i) entries.push_back(FormatFramesEntry(QStringLiteral("Frame%1").arg(i), 1, "Frame0", 0, i * 7));
    ASSERT_EQ(WriteActionList(Path("counted.frs"), header, entries), ActionListWrite::kWritten);
    EXPECT_EQ(ActionListBytes(header, entries), static_cast<std::size_t>(QFileInfo(Path("counted.frs")).size())) << items;
  }

  // Entries of 1,000 characters up to just below the limit.
  const QString value(1000, u'7');
  // Each entry of 1,000 characters takes about 1,010 bytes with its key, "=" and CR LF. Entries
  // are added while two more of that size would still fit under the limit.
  std::vector<QString> entries(kMostActionListBytes / 1010, value);
  while (ActionListBytes(header, entries) + 2 * 1010 < kMostActionListBytes) entries.push_back(value);
  // The last entry takes what is left: its key, "=", its value and CR LF.
  const std::size_t key = QString::number(entries.size()).size();
  // The key is the entry's index, which equals the count before this push. Taking its digits and
  // the 3 bytes of "=" and CR LF from the remainder puts the total exactly on
  // kMostActionListBytes.
  entries.push_back(QString(static_cast<qsizetype>(kMostActionListBytes - ActionListBytes(header, entries) - key - 3), u'7'));
  ASSERT_EQ(ActionListBytes(header, entries), kMostActionListBytes);
  ASSERT_EQ(WriteActionList(Path("walk.frs"), header, entries), ActionListWrite::kWritten);
  EXPECT_EQ(static_cast<std::size_t>(QFileInfo(Path("walk.frs")).size()), kMostActionListBytes);
  const ActionListContents read = ReadActionList(Path("walk.frs"));
  EXPECT_EQ(RefusalOf(read), ActionListRefusal::kNone);
  EXPECT_EQ(read.entries.size(), entries.size());

  const QByteArray written = ReadBytes(Path("walk.frs"));
  // One more character makes the list a byte too large. The write is refused and the file keeps
  // the bytes from the previous write.
  entries.back() += u'7';
  EXPECT_EQ(WriteActionList(Path("walk.frs"), header, entries), ActionListWrite::kTooLarge);
  EXPECT_EQ(ReadBytes(Path("walk.frs")), written);
}

TEST_F(GenerateTest, ListValuesAreTakenApart) {
  struct SwitchCase {
    const char* text;
    std::optional<std::pair<bool, int>> expected;
  };
  // Spaces around tokens and the case of "en" are ignored. A different tag or empty text gives no
  // value. A bare "en" gives run false at id 0.
  for (const SwitchCase& c : {SwitchCase{"en: 1 ,  0", std::pair{true, 0}}, SwitchCase{"EN:0,31", std::pair{false, 31}},
                              SwitchCase{" en : 1 , 5 ", std::pair{true, 5}}, SwitchCase{"on: 1 , 2", std::nullopt},
                              SwitchCase{"", std::nullopt}, SwitchCase{"en", std::pair{false, 0}}}) {
    const auto parsed = ParseModuleSwitch(QString::fromLatin1(c.text));
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->run, c.expected->first) << c.text;
      EXPECT_EQ(parsed->id, c.expected->second) << c.text;
    }
  }
  // Spaces around the colons and commas are skipped, and each frame number is read from after its
  // name's "Frame" prefix.
  const FramesEntry e = ParseFramesEntry(QStringLiteral(" Frame12 : 1 , Frame130 : 0 , 2500"));
  EXPECT_EQ(e.frame0, 12);
  EXPECT_EQ(e.flag0, 1);
  EXPECT_EQ(e.frame1, 130);
  EXPECT_EQ(e.flag1, 0);
  EXPECT_EQ(e.delay, 2500);
  // Here the second frame name is written with two leading spaces of padding.
  EXPECT_EQ(FormatFramesEntry(QStringLiteral("Frame130"), 1, QStringLiteral("Frame5"), 0, 20),
            QStringLiteral("Frame130 : 1 ,   Frame5 : 0 , 20"));
  // A name without the Frame prefix scans as frame 0.
  EXPECT_EQ(ScanFrameNumber(QStringLiteral("Pose3")), 0);
}

TEST_F(GenerateTest, ListReadingStopsAtTheFirstMissingKey) {
  QFile f(Path("gap.frs"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The keys run 0, 1, 3. Reading stops at the missing key 2, so the entry under key 3 is dropped,
  // and the header has no repeat key.
  f.write("[ID]\r\nSignature=frames\r\nM1=en: 1 , 0\r\nM2=en: 0 , 1\r\n[FRAMES]\r\n"
          "0=Frame1 : 1 , Frame2 : 1 , 10\r\n1=Frame3 : 1 , Frame4 : 0 , 20\r\n3=Frame5 : 1 , Frame6 : 1 , 30\r\n");
  f.close();
  const ActionListContents read = ReadActionList(Path("gap.frs"));
  EXPECT_TRUE(read.signatureOk);
  EXPECT_FALSE(read.repeat);
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_EQ(read.entries[1].frame1, 4);
  EXPECT_EQ(read.entries[1].delay, 20);
}

// The program as a user's Play would make it, through the compiler and the
// module definitions the program folder ships.
TEST_F(GenerateTest, TheProgramCompilesAgainstTheShippedDefinitions) {
  GenerationInput in = OneItem();
  // Edge values for the compiler: frame 249, delays 65535 and 0, each box cleared once, ids 3 and
  // 31, and offsets at -128 and 127.
  in.items = {Item(0, 1, 1000), Item(249, 3, 65535, true, false), Item(7, 8, 0, false, true)};
  in.repeat = true;
  in.id0 = 3;
  in.id1 = 31;
  in.offsets[0][0] = -128;
  in.offsets[1][7] = 127;
  for (const auto& kinds : {std::pair{kind::kStriderA, kind::kStrider8}, std::pair{kind::kHelmsman8, kind::kOff}}) {
    in.kind0 = kinds.first;
    in.kind1 = kinds.second;
    SCOPED_TRACE(PeripheralTypeName(in.kind0) + std::string("/") + PeripheralTypeName(in.kind1));
    ASSERT_TRUE(GenerateBasicProgram(in, Path("walk.brb"), Path("walk.frs")).Ok());
    const std::string base = Path(QStringLiteral("walk")).toStdString();
    // brisbc compiles the generated program to walk.C and walk.map. It must exit with 0 and end
    // its reports with "finished 0", and the C output must contain functions named with module ids
    // 3 and 31.
    const tooltesting::ToolRun run =
        tooltesting::RunToolWithWindow(BRISBC, "/BAS=" + base + ".brb /C=" + base + ".C /Map=" + base + ".map");
    ASSERT_EQ(run.exitStatus, 0);
    const std::vector<std::string> reports = run.Described();
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports.back().find("finished 0"), std::string::npos) << ::testing::PrintToString(reports);
    const QByteArray c = ReadBytes(Path("walk.C"));
    EXPECT_TRUE(c.contains("_M3_LoadFrame")) << c.left(2000).toStdString();
    EXPECT_TRUE(c.contains("_M31_RunAllServo"));
    EXPECT_TRUE(c.contains("_M3_SetPosOffset"));
  }
}

}  // namespace
}  // namespace motion
