/*
 * Tests the settings store that reads and writes either the user's INI-style settings file or a
 * named settings file, along with the font conversion, recent-file list and colour model built on
 * it. The fixture deletes the user file before and after every test, so each test starts from
 * defaults, and a test can check that reading alone leaves no file behind. The tests cover
 * defaults, stored integers and font fields outside their range reading as defaults, byte-exact
 * round trips of non-UTF-8 text, section and key names matched without case, deletion through
 * empty optionals, length limits on named files, and colour loading under translated item names.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "common/string_table.h"
#include "settings/colour_model.h"
#include "settings/log_font.h"
#include "settings/profile_store.h"
#include "app/recent_files.h"

namespace studio {
namespace {

using namespace settings;

// The editor control sizes its text in points: a pixel-sized font draws at a
// few pixels, so a stored height must arrive as points and come back unchanged.
TEST(LogFontConversion, HeightsBecomePointSizesAndComeBack) {
  LogFont stored;
  stored.lfFaceName = QStringLiteral("Courier New");
  stored.lfHeight = -16;
  stored.lfWeight = 700;
  const QFont font = ToQFont(stored);
  EXPECT_DOUBLE_EQ(font.pointSizeF(), 12.0);
  // Qt reports -1 as the pixel size of a font whose size was set in points, so this shows the
  // height became points and not pixels.
  EXPECT_EQ(font.pixelSize(), -1);
  // The conversion back starts from an empty LogFont, so height and weight can only come from the
  // QFont itself.
  EXPECT_EQ(FromQFont(font, LogFont{}).lfHeight, -16);
  EXPECT_EQ(FromQFont(font, LogFont{}).lfWeight, 700);
}

// Each test starts from an empty user settings file.
class ProfileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(CProfileStore::UserSettingsFile()); }
  void TearDown() override { QFile::remove(CProfileStore::UserSettingsFile()); }
  // Google Test builds a new fixture for each test, so every test gets its own store object.
  CProfileStore store;
};

TEST_F(ProfileStoreTest, TheUserFileLivesUnderTheConfigFolder) {
  // The expected path is built from XDG_CONFIG_HOME, so this test relies on that variable in the
  // test environment.
  EXPECT_EQ(CProfileStore::UserSettingsFile(),
            qEnvironmentVariable("XDG_CONFIG_HOME") + "/Brisvane/BrisBASIC Studio2.ini");
  EXPECT_TRUE(store.ProgramFolder().endsWith('/'));
  EXPECT_TRUE(store.ToolchainIniPath().endsWith("VK-Sorrel.INI", Qt::CaseInsensitive));
}

TEST_F(ProfileStoreTest, EmptyStoreGivesEveryDefault) {
  const std::pair<IntSetting, int> ints[] = {
      {kTabbedMdi, 1},  {kOutlining, 1},   {kQlParser, 1},      {kHighlightCurrentLine, 0},
      {kLineCount, 0},  {kCenterLine, 0},  {kKeepTabs, 1},      {kTabSize, 4},
      {kIndentSize, 4}, {kSelectionMargin, 1}, {kSplitCtrlTop, 250}, {kPrinterFontSize, 100},
      {kMaxLine, 10000}, {kMaxChar, 255},
  };
  // Streaming the name into the failure message shows which entry of the table failed.
  for (const auto& [setting, expected] : ints) EXPECT_EQ(store.Get(setting), expected) << setting.name;

  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  EXPECT_EQ(store.GetActiveFolder(), documents + "/brisvane/Example");
  EXPECT_EQ(store.GetCodeName(), "VK58G21");
  EXPECT_EQ(store.GetCName(), "CRUCIBLE32.EXE");
  EXPECT_EQ(store.GetExampleFolder(), "");
  // Both terminal folders fall back to the program folder, which the previous test shows ends with
  // a slash.
  EXPECT_EQ(store.GetTerminalPath(), store.ProgramFolder());
  EXPECT_EQ(store.GetTerminalFileName(), "Debugout.txt");
  EXPECT_EQ(store.GetTerminalInPath(), store.ProgramFolder());
  EXPECT_EQ(store.GetTerminalInFileName(), "Debugin.txt");

  const LogFont editor = store.GetFont(1);
  EXPECT_EQ(editor.lfFaceName, "FixedSys");
  EXPECT_EQ(editor.lfHeight, -16);
  EXPECT_EQ(editor.lfWeight, 400);
  EXPECT_EQ(editor.lfCharSet, 1);
  EXPECT_EQ(editor.lfQuality, 0);
  const LogFont printer = store.GetFont(0);
  EXPECT_EQ(printer.lfFaceName, "Courier New");
  EXPECT_EQ(printer.lfWidth, 0);
  EXPECT_EQ(printer.lfCharSet, 1);
  EXPECT_FALSE(QFile::exists(CProfileStore::UserSettingsFile()));  // reading writes nothing
}

TEST_F(ProfileStoreTest, StoredValuesOutsideTheirRangeReadAsDefault) {
  struct Case {
    IntSetting setting;
    std::int32_t stored;
    std::int32_t read;
  } cases[] = {
      {kTabSize, 12, 4},      {kTabSize, -1, 4},       {kTabSize, 11, 11},     {kTabSize, 0, 0},
      {kIndentSize, 11, 4},   {kIndentSize, 10, 10},   {kLineCount, 2, 0},     {kLineCount, 1, 1},
      {kOutlining, 2, 1},     {kOutlining, 0, 0},      {kQlParser, -5, 1},     {kMaxChar, 512, 255},
      {kMaxChar, 128, 128},   {kMaxChar, -200, 255},   {kMaxLine, 99, 10000},  {kMaxLine, 100, 100},
      {kMaxLine, -1, 10000},  {kPrinterFontSize, 49, 100}, {kPrinterFontSize, 301, 100},
      {kPrinterFontSize, 50, 50}, {kSplitCtrlTop, -7, -7}, {kTabbedMdi, 0, 0},
  };
  // Each case writes straight to the user file and then reads back through Get. For example, a tab
  // size of 12 or -1 reads as 4, but 11 and 0 are kept. A maximum line of 99 reads as 10000, but
  // 100 is kept. Printer font sizes 49 and 301 read as 100, and 50 is kept. The split position
  // keeps -7, so that setting has no range.
  for (const Case& c : cases) {
    ASSERT_TRUE(store.WriteInt(c.setting.section, c.setting.name, c.stored));
    EXPECT_EQ(store.Get(c.setting), c.read) << c.setting.name << " = " << c.stored;
  }
  // Later cases overwrite the same key, so these getters see the last value stored: outlining 0
  // and printer size 50.
  EXPECT_EQ(store.GetOutlining(), 0);
  EXPECT_EQ(store.GetPrinterFontSize(), 50);
}

// A font height or weight no font can have (a hand-edited or damaged value)
// reads as the default, from the user's settings and from a settings file
// alike, so no editor or printout is laid out in it.
TEST_F(ProfileStoreTest, FontHeightsAndWeightsOutsideTheirRangeReadAsDefault) {
  QTemporaryDir dir;
  const QString file = dir.filePath("fonts.set");
  struct Case {
    const char* key;
    const char* stored;
    std::int32_t read;
  } cases[] = {
      {"lfHeight", "-16", -16},         {"lfHeight", "-1000", -1000},      {"lfHeight", "1000", 1000},
      {"lfHeight", "-1001", -16},       {"lfHeight", "100000", -16},       {"lfHeight", "-2147483648", -16},
      {"lfHeight", "2147483647", -16},  {"lfWeight", "700", 700},          {"lfWeight", "0", 0},
      {"lfWeight", "1001", 400},        {"lfWeight", "-1", 400},           {"lfWeight", "2147483647", 400},
  };
  // Kind 1 uses the editor's "Font" section and kind 0 the printer's "Prt Font" section, the same
  // kinds GetFont returned earlier.
  for (const int kind : {1, 0}) {
    const QString section = kind == 1 ? QStringLiteral("Font") : QStringLiteral("Prt Font");
    for (const Case& c : cases) {
      // An empty location targets the user's store and the file path targets the named file, as
      // the failure message marks.
      for (const QString& where : {QString(), file}) {
        ASSERT_TRUE(store.WriteString(section, QString::fromLatin1(c.key), QString::fromLatin1(c.stored), where));
        const LogFont font = store.GetFont(kind, where);
        EXPECT_EQ(std::string_view(c.key) == "lfHeight" ? font.lfHeight : font.lfWeight, c.read)
            << section.toStdString() << " " << c.key << "=" << c.stored << (where.isEmpty() ? " (user)" : " (file)");
      }
    }
  }
}

// A stored text that is no UTF-8 reads with replacement characters; writing
// the text read back (a history, a folder or the recent files saved as they
// stand) keeps the bytes the user or another program wrote.
TEST_F(ProfileStoreTest, ATextWrittenBackUnchangedKeepsItsBytes) {
  QTemporaryDir dir;
  const QString file = dir.filePath("kept.set");
  // The last value is plain ASCII, a control case alongside byte strings that are not valid UTF-8.
  const QByteArray values[] = {"caf\xE9.brb", "\xFF\xFE", "a\xC3", "/home/\xE4\xF6/x.brb", "plain"};
  for (const QString& where : {CProfileStore::UserSettingsFile(), file}) {
    for (const QByteArray& value : values) {
      SCOPED_TRACE(value.toStdString());
      // The file also holds a comment, CRLF line endings and a second entry. The byte-for-byte
      // check at the end needs all of these to survive the write.
      const QByteArray bytes = "; kept\r\n[Recent File List]\r\nFile1=" + value + "\r\nFile2=other.brb\r\n";
      QDir().mkpath(QFileInfo(where).absolutePath());
      QFile out(where);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(bytes);
      out.close();
      // The user file is reached through an empty location argument; only the temporary file is
      // named explicitly.
      const QString form = where == file ? file : QString();
      const QString read = store.GetString("Recent File List", "File1", {}, form);
      EXPECT_TRUE(store.WriteString("Recent File List", QStringLiteral("File1"), read, form));
      // Only for the user file, the recent-file list loads and adds its top entry again, and that
      // save must also keep the original bytes.
      if (where != file) {
        RecentFileList recent;
        recent.Load();
        ASSERT_FALSE(recent.Entries().isEmpty());
        const QString top = recent.Entries().front();
        recent.Add(top);  // the list as it stands
      }
      QFile in(where);
      ASSERT_TRUE(in.open(QIODevice::ReadOnly));
      EXPECT_EQ(in.readAll().toStdString(), bytes.toStdString());
    }
  }
}

TEST_F(ProfileStoreTest, UnreadableIntegersAndNamesWithoutCase) {
  store.WriteString("Preference", QStringLiteral("Tab Size"), QStringLiteral("seven"));
  // Text that does not parse as an integer reads as the default.
  EXPECT_EQ(store.Get(kTabSize), 4);
  store.WriteInt("PREFERENCE", "tab size", 7);
  // An upper-case section and lower-case key reach the same entry as "Preference" and "Tab Size".
  EXPECT_EQ(store.Get(kTabSize), 7);
  // A colour written by a 32-bit unsigned writer still reads as -1.
  store.WriteString("BG Color", QStringLiteral("Text"), QStringLiteral("4294967295"));
  // 4294967295 is 2^32 - 1, which reads as -1 when taken as a signed 32-bit value.
  EXPECT_EQ(store.GetInt("BG Color", "Text", 1), -1);
}

TEST_F(ProfileStoreTest, StringsEmptyValuesAndDeletion) {
  ASSERT_TRUE(store.SetTerminalFileName(QString()));
  ASSERT_TRUE(store.SetTerminalPath(QString()));
  // An empty stored name or path reads as its default rather than as empty.
  EXPECT_EQ(store.GetTerminalFileName(), "Debugout.txt");
  EXPECT_EQ(store.GetTerminalPath(), store.ProgramFolder());
  ASSERT_TRUE(store.SetActiveFolder(QString()));
  EXPECT_TRUE(store.GetActiveFolder().endsWith("/brisvane/Example"));

  store.SetTerminalInFileName(QStringLiteral("keys.txt"));
  EXPECT_EQ(store.GetTerminalInFileName(), "keys.txt");
  store.SetTerminalInFileName(std::nullopt);  // no text deletes the value
  EXPECT_EQ(store.GetTerminalInFileName(), "Debugin.txt");

  store.WriteString("Project", QStringLiteral("Code Name"), QStringLiteral("VK58G99"));
  EXPECT_EQ(store.GetCodeName(), "VK58G99");
  store.WriteString("Project", std::nullopt, std::nullopt);  // no name deletes the section
  EXPECT_EQ(store.GetCodeName(), "VK58G21");

  const QString longText(300, u'p');
  store.WriteString("Preference", QStringLiteral("Active Folder"), longText);
  EXPECT_EQ(store.GetActiveFolder(), longText);  // the user's store keeps it whole
}

TEST_F(ProfileStoreTest, IniFormReadsAndWritesTheGivenFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("export.set");
  store.WriteFont(1, store.GetFont(1), file);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  // The expected text fixes the key order and the CRLF line endings of the written section.
  EXPECT_TRUE(text.contains("[Font]\r\nlfFaceName=FixedSys\r\nlfHeight=-16\r\nlfWeight=400\r\nlfCharSet=1\r\n"))
      << text.constData();
  // Reading the font back from the file gives the same LogFont as the defaults it was written
  // from.
  EXPECT_EQ(store.GetFont(1, file), store.GetFont(1));
  EXPECT_FALSE(QFile::exists(CProfileStore::UserSettingsFile()));  // the user's store untouched

  LogFont printer = store.GetFont(0);
  printer.lfFaceName = QString(40, u'F');
  printer.lfWidth = 7;
  printer.lfCharSet = 200;
  store.WriteFont(0, printer, file);
  const LogFont back = store.GetFont(0, file);
  EXPECT_EQ(back.lfFaceName, QString(31, u'F'));  // cut to the face-name field
  EXPECT_EQ(back.lfWidth, 7);
  EXPECT_EQ(back.lfCharSet, 200);

  const QString longText(300, u'q');
  store.WriteString("Path", QStringLiteral("bin"), longText, file);
  // A 300-character value comes back from a named file as 279 characters, while the user's store
  // keeps all 300.
  EXPECT_EQ(store.GetString("Path", "bin", {}, file), QString(279, u'q'));
  // A missing key returns the caller's default, for strings and integers alike.
  EXPECT_EQ(store.GetString("Path", "missing", "dflt", file), "dflt");
  EXPECT_EQ(store.GetInt("Path", "missing", -3, file), -3);

  store.WriteBgColor(colour_item::kKeyword, 6, file);
  store.WriteFgColor(colour_item::kComment, -1, file);
  // The colour writers store values under "BG Color" or "FG Color", keyed by the item's name.
  EXPECT_EQ(store.GetInt("BG Color", "Keyword", 0, file), 6);
  EXPECT_EQ(store.GetInt("FG Color", "Comment", 0, file), -1);
}

TEST_F(ProfileStoreTest, ColourSettingsLoadWithTheirDefaults) {
  store.WriteFgColor(colour_item::kKeyword, -1);  // -1 reads as the default
  store.WriteFgColor(colour_item::kNumber, 25);   // stays as stored
  store.WriteBgColor(colour_item::kText, 7);
  ColourModel model;
  LoadColourSettings(model, store);
  // The stored -1 resolves to the keyword's default of 8.
  EXPECT_EQ(model.fg[colour_item::kKeyword], 8);
  EXPECT_EQ(model.fg[colour_item::kNumber], 25);
  EXPECT_EQ(model.bg[colour_item::kText], 7);
  EXPECT_EQ(model.fg[colour_item::kComment], 10);
  EXPECT_EQ(model.bg[colour_item::kBackgroundCursorLine], 5);
  EXPECT_EQ(model.fg[colour_item::kForegroundCursorLine], 0);
  // Loading fills eight entries in each map, and the lookups below show that indexing adds missing
  // items.
  EXPECT_EQ(model.bg.Size(), 8u);
  EXPECT_EQ(model.fg.Size(), 8u);

  EXPECT_FALSE(model.bg.Contains(colour_item::kForegroundCursorLine));
  EXPECT_EQ(model.bg[colour_item::kForegroundCursorLine], 0);  // a look-up adds it as 0
  EXPECT_TRUE(model.bg.Contains(colour_item::kForegroundCursorLine));
  EXPECT_EQ(model.fg[colour_item::kBackgroundCursorLine], 0);

  // The palette has 11 entries, so index 25 lies outside it and shows as black below.
  EXPECT_EQ(model.palette.size(), 11u);
  EXPECT_EQ(model.PaletteColour(10), Rgb(0, 128, 0));
  EXPECT_EQ(model.PaletteColour(4), Rgb(255, 127, 0));
  EXPECT_EQ(model.Foreground(colour_item::kNumber), Rgb(0, 0, 0));  // index 25 shows black
  EXPECT_EQ(model.Foreground(colour_item::kString), Rgb(255, 0, 255));
  EXPECT_EQ(ToQColor(model.Background(colour_item::kBackgroundCursorLine)), QColor(255, 255, 0));
  EXPECT_STREQ(ColorNameTable[9].name, "Fuchsia");
}

// Returns a translation only for the text item, and null for every other id.
const char* TranslatedItems(unsigned id) { return id == colour_item::kText ? "Texte" : nullptr; }

TEST_F(ProfileStoreTest, TranslatedItemNamesNameTheColourValues) {
  // The lookup is installed before writing, so WriteFgColor and LoadColourSettings both use the
  // translated key. It is cleared before the assertions so later code sees untranslated names
  // again.
  SetResourceStrings(&TranslatedItems);
  store.WriteFgColor(colour_item::kText, 3);
  ColourModel model;
  LoadColourSettings(model, store);
  SetResourceStrings(nullptr);
  // The value is found under the translated name, which confirms it was stored there.
  EXPECT_EQ(store.GetInt("FG Color", "Texte", 0), 3);
  EXPECT_EQ(model.fg[colour_item::kText], 3);
}

}  // namespace
}  // namespace studio
