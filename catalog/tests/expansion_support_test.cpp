/*
 * Checks the catalog's expansion helpers case by case: mapping typeof words to type codes and
 * conversion texts, reading the [Param Check] and [Event] sections of module archives, finding
 * archives on disk, and splitting or checking argument texts. Each archive test writes its
 * archives into its own DefFolder and loads them with LoadModuleArchive. Some tests change the
 * files between loads, so they also check what the loader remembers about found files and their
 * contents. ACompileChecksEachArchiveOnce needs InitialGlobalLists and then FreeRunTimeEventLists,
 * which bracket one compile, and it resets the process-wide module folder before that compile
 * ends.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "catalog/expansion_support.h"
#include "catalog/global_lists.h"
#include "catalog/module_folder.h"
#include "catalog/result_codes.h"
#include "def_folder.h"

using namespace catalog;
using catalog_test::DefFolder;

// Words compare without regard to case ("TypeOfWord" gives 2), and the bare prefix or an empty
// word gives 255, the same value that marks an absent type elsewhere in these tests.
TEST(ExpansionSupport, TypeOfWords) {
  const std::pair<std::u16string_view, std::int32_t> cases[] = {
      {u"typeofboolean", 8}, {u"typeofbit", 8},     {u"typeofbyte", 0},  {u"typeofshort", 1},
      {u"TypeOfWord", 2},    {u"typeofinteger", 3}, {u"typeofdword", 4}, {u"typeoflong", 5},
      {u"typeofstring", 6},  {u"typeoffloat", 68},  {u"typeofarray", 10}, {u"typeof", 255}, {u"", 255},
  };
  for (const auto& [word, code] : cases) EXPECT_EQ(TypeOfCode(word), code);
}

TEST(ExpansionSupport, TypeOfConversionTexts) {
  // Exactly 15 entries, matching the table size TypeOfConversionText reads; the cases at index 15
  // and -1 probe both bounds.
  const std::int32_t types[15] = {0, 68, 4, 3, 0x65, 0xA3, 11, 255, 255, 255, 255, 255, 255, 255, 255};
  const struct {
    int index;
    std::u16string_view word;
    std::u16string_view text;
  } cases[] = {
      {0, u"typeofinteger", u"0x30"}, {1, u"typeofword", u"0x24"}, {1, u"typeoffloat", u"0x44"},
      {2, u"typeoffloat", u"0x44"},   {3, u"typeoffloat", u""},    {4, u"typeofstring", u"0x65"},
      {4, u"typeofarray", u""},       {5, u"typeofarray", u"0xa3"}, {5, u"typeofbyte", u"0x00"},
      {6, u"typeofbit", u"0x811"},    {3, u"typeofstring", u""},
      // Outside the compiler's 15 entries the type reads as 255.
      {15, u"typeofstring", u""},     {-1, u"typeoffloat", u""},   {15, u"typeofbyte", u"0x015"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(TypeOfConversionText(types, c.index, c.word), c.text);
  }
  // A null table gives an empty text instead of being read.
  EXPECT_EQ(TypeOfConversionText(nullptr, 0, u"typeofstring"), u"");
}

TEST(ExpansionSupport, ParamCheckTypesAndEventGroups) {
  DefFolder def;
  // Move's check list gives argument 0 typeofbyte and argument 1 typeofword; the [Event] keys A, B
  // and C feed the group summary checked below.
  def.AddModule("Servo",
                "[Param Check]\nMove=typeofbyte,typeofword\n"
                "[Event]\nA=02\nB=15\nC=39\n");
  CModule m;
  ASSERT_EQ(LoadModuleArchive("Servo", m), kResultOk);
  // -7 is a value no lookup produces, so what is left after a failed lookup shows whether code was
  // written at all.
  std::int32_t code = -7;
  // Index 0 and 1 give the codes TypeOfCode gives for typeofbyte (0) and typeofword (2); index 2
  // lies past Move's two entries and reads as 255.
  const std::pair<int, std::int32_t> cases[] = {{0, 0}, {1, 2}, {2, 255}};
  for (const auto& [index, expected] : cases) {
    // The name "move" finds the key "Move", so method names match without regard to case.
    ASSERT_TRUE(ParamCheckType(index, m, u"move", code));
    EXPECT_EQ(code, expected);
  }
  code = -7;
  // A method with no [Param Check] entry returns false and leaves code untouched.
  EXPECT_FALSE(ParamCheckType(0, m, u"Stop", code));
  EXPECT_EQ(code, -7);

  const EventGroupSummary groups = EventGroupInfo(m);
  EXPECT_EQ(groups.highestNumber, 3);
  // The mask holds one bit per group: bit 2 (0x0004) plus bit 5 (0x0020) make 0x0024.
  EXPECT_EQ(groups.groupMask, 0x0024);  // groups 2 and 5; group 9 sets nothing
}

TEST(ExpansionSupport, ArchivesLoadOnlyByPlainModuleNames) {
  DefFolder def;
  def.AddModule("Servo", "[Method]\nStop=_stop();\n", "servo");  // file name in other letter case
  def.AddModule("Lcd$2", "[Method]\nClear=_clear();\n");
  // Six bytes that do not form a readable archive; a file that fails to load reports
  // kArchiveMissing, the same code as no file at all.
  def.Write("Def/Broken.arf", std::string("\x0A\x00\x00\x00\x05\x00", 6));
  // Outside.arf sits next to Def, not inside it, so "../Outside" probes whether a name can leave
  // the Def folder.
  def.Write("Outside.arf", "");
  // Only a bare module name is looked up: a path part, an extension, a space or an empty name give
  // kArchiveMissing even where a matching file exists, while "Servo" finds servo.arf whatever its
  // letter case.
  const std::pair<std::string_view, std::uint32_t> cases[] = {
      {"Servo", kResultOk}, {"Lcd$2", kResultOk}, {"Missing", kArchiveMissing}, {"Broken", kArchiveMissing},
      {"../Outside", kArchiveMissing}, {"Def/Servo", kArchiveMissing}, {"", kArchiveMissing},
      {"Servo.arf", kArchiveMissing}, {"Ser vo", kArchiveMissing},
  };
  for (const auto& [name, result] : cases) {
    SCOPED_TRACE(std::string(name));
    CModule m;
    EXPECT_EQ(LoadModuleArchive(name, m), result);
  }
}

TEST(ExpansionSupport, AnArchiveChangedOnDiskIsReadAnew) {
  DefFolder def;
  def.AddModule("Pump", "[Method]\nStart=_start();\n");
  CModule first;
  ASSERT_EQ(LoadModuleArchive("Pump", first), kResultOk);
  ASSERT_EQ(first.methods.size(), 1u);
  // Same size and a new time would do; a second method changes both.
  def.AddModule("Pump", "[Method]\nStart=_start();\nStop=_stop();\n");
  CModule second;
  ASSERT_EQ(LoadModuleArchive("Pump", second), kResultOk);
  EXPECT_EQ(second.methods.size(), 2u);
  // Once the file is deleted the next load fails, so an earlier read copy is not served for an
  // archive that no longer exists.
  std::filesystem::remove(def.File("Def/Pump.arf"));
  CModule gone;
  EXPECT_EQ(LoadModuleArchive("Pump", gone), kArchiveMissing);
}

// File names are remembered per folder: an archive added or renamed after a
// look-up is still found.
TEST(ExpansionSupport, AnArchiveAddedOrRenamedIsFound) {
  DefFolder def;
  CModule before;
  // The failed look-up before Fan exists must not hide the archive written next.
  EXPECT_EQ(LoadModuleArchive("Fan", before), kArchiveMissing);
  def.AddModule("Fan", "[Method]\nSpin=_spin();\n", "fan");
  CModule added;
  EXPECT_EQ(LoadModuleArchive("Fan", added), kResultOk);
  // Only the letter case of the name and extension changes; the load must still find the file.
  std::filesystem::rename(def.File("Def/fan.arf"), def.File("Def/FAN.ARF"));
  CModule renamed;
  EXPECT_EQ(LoadModuleArchive("Fan", renamed), kResultOk);
  EXPECT_EQ(renamed.methods.size(), 1u);
}

// A compile finds and checks each archive on disk once; the next compile, a
// look-up outside a compile and an archive this process writes see the change.
TEST(ExpansionSupport, ACompileChecksEachArchiveOnce) {
  DefFolder def;
  def.AddModule("Pump", "[Method]\nStart=_start();\n");
  // A second archive with two methods, saved as PumpNext, is later moved over Pump while the
  // compile runs.
  def.AddModule("Pump", "[Method]\nStart=_start();\nStop=_stop();\n", "PumpNext");
  const auto methodsOfPump = [] {
    CModule m;
    return LoadModuleArchive("Pump", m) == kResultOk ? static_cast<int>(m.methods.size()) : -1;
  };

  // Starts a compile; until FreeRunTimeEventLists each archive's first look-up result is kept.
  InitialGlobalLists();
  EXPECT_EQ(methodsOfPump(), 1);
  CModule missing;
  EXPECT_EQ(LoadModuleArchive("Fan", missing), kArchiveMissing);
  // Another program replaces the archive and adds one while the compile runs.
  std::filesystem::rename(def.File("Def/PumpNext.arf"), def.File("Def/Pump.arf"));
  std::filesystem::copy_file(def.File("Def/Pump.arf"), def.File("Def/Fan.arf"));
  // Still one method and Fan still missing: changes made on disk by another program are not seen
  // within the compile.
  EXPECT_EQ(methodsOfPump(), 1);
  EXPECT_EQ(LoadModuleArchive("Fan", missing), kArchiveMissing);
  // Ends the compile; the next look-up checks the disk again and sees the two-method Pump.
  FreeRunTimeEventLists();

  EXPECT_EQ(methodsOfPump(), 2);
  InitialGlobalLists();
  EXPECT_EQ(methodsOfPump(), 2);
  CModule fan;
  EXPECT_EQ(LoadModuleArchive("Fan", fan), kResultOk);
  // Written by this process, so the running compile sees it at once: three methods.
  def.AddModule("Pump", "[Method]\nStart=_start();\nStop=_stop();\nPause=_pause();\n");
  EXPECT_EQ(methodsOfPump(), 3);
  // The catalog pointed at another folder meanwhile finds the archives there.
  catalog_test::TempFolder other;
  std::filesystem::create_directory(other.File("Def"));
  // The other folder's Pump is a copy of Fan, itself a copy of the two-method PumpNext, hence 2
  // below.
  std::filesystem::copy_file(def.File("Def/Fan.arf"), other.File("Def/Pump.arf"));
  SetModuleFolder(other.Folder());
  EXPECT_EQ(methodsOfPump(), 2);
  // Resets the shared module folder before the compile ends, so later look-ups and tests read from
  // def again.
  SetModuleFolder(def.Folder());
  FreeRunTimeEventLists();
}

// CheckBracketArgument returns an empty text for a well-formed list and "~~Incorrect Arg"
// otherwise. A well-formed list is one bracket pair, with spaces allowed around items and no empty
// item or empty brackets.
TEST(ExpansionSupport, BracketArguments) {
  const std::pair<std::u16string_view, bool> cases[] = {
      {u"[a,b]", true},   {u" [ a , b ] ", true}, {u"[a,,b]", false}, {u"[a,b,]", false},
      {u"a,b", false},    {u"", false},      {u"[a", false}, {u"[ ]", false},
      // Separators inside a literal or a character constant are its characters.
      {u"[\"x,y\",b]", true}, {u"[',',b]", true}, {u"[\"a]b\",v]", true}, {u"[\"x,\",]", false},
  };
  for (const auto& [text, ok] : cases)
    EXPECT_EQ(CheckBracketArgument(text), ok ? u"" : u"~~Incorrect Arg") << std::string(text.begin(), text.end());
}

TEST(ExpansionSupport, CallArguments) {
  // Items are trimmed of outer spaces; an empty item stays an empty string, and empty input gives
  // no items at all.
  const std::pair<std::u16string_view, std::vector<std::u16string>> cases[] = {
      {u"a,b", {u"a", u"b"}},
      {u"',',b", {u"','", u"b"}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u"a,", {u"a", u""}},
      {u"'\\,',b", {u"0x2c", u"b"}},
      {u"b,'\\,'", {u"b", u"'\\,'"}},
      {u"a,\"b,c\"", {u"a", u"\"b,c\""}},
      {u" \"> Start\" ", {u"\"> Start\""}},  // a string literal keeps its quotes
      {u"x,a(1)", {u"x", u"a(1)"}},
      {u"a(1),x", {u"a(1)", u"x"}},
      {u"f(1,2),t[1,2]", {u"f(1,2)", u"t[1,2]"}},  // a comma inside belongs to its argument
      {u"'\\\\',b", {u"'\\\\'", u"b"}},
      {u"", {}},
  };
  for (const auto& [text, items] : cases) {
    std::vector<std::u16string> list;
    SplitCallArguments(text, list);
    EXPECT_EQ(list, items) << std::string(text.begin(), text.end());
  }
}

// Every call returns 1. With a comma separator an empty item becomes a single space, unlike
// SplitCallArguments, and a bracketed list stays one item with its nested brackets. With a
// semicolon separator each item ends in a semicolon, and a final separator adds no empty item.
TEST(ExpansionSupport, FormatterArguments) {
  const struct {
    char16_t separator;
    std::u16string_view text;
    std::vector<std::u16string> items;
  } cases[] = {
      {u',', u"1,[a,b],c", {u"1", u"[a,b]", u"c"}},
      {u',', u"1,", {u"1", u" "}},
      {u',', u"1,,2", {u"1", u" ", u"2"}},
      {u',', u"f(a,b),c", {u"f(a,b)", u"c"}},
      {u',', u"[a,[1],b]", {u"[a,[1],b]"}},
      // An array element inside an argument is no list: its expression stays whole.
      {u',', u"t[n]*2", {u"t[n]*2"}},
      {u',', u"1,t[1]+t[2],x", {u"1", u"t[1]+t[2]", u"x"}},
      {u',', u" [t[1],2],x", {u"[t[1],2]", u"x"}},
      // Quoted text is never a separator nor a bracket.
      {u',', u"2,160,[\"a]b\",v]", {u"2", u"160", u"[\"a]b\",v]"}},
      {u',', u"0,9600,[\"T: \",v,\"]\"]", {u"0", u"9600", u"[\"T: \",v,\"]\"]"}},
      {u',', u"0,[']',v],x", {u"0", u"[']',v]", u"x"}},
      {u',', u"0,[\"a\\\"]\",v]", {u"0", u"[\"a\\\"]\",v]"}},
      {u',', u"x,\"[\",y", {u"x", u"\"[\"", u"y"}},
      {u';', u"a();[b();c()];d()", {u"a();", u"b();c();", u";", u"d();"}},
      {u';', u"x;", {u"x;"}},
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> list;
    EXPECT_EQ(SplitFormatterArguments(c.separator, c.text, list, false), 1);
    EXPECT_EQ(list, c.items) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(ExpansionSupport, CharacterTests) {
  // The trailing signed or parenthesised part is returned; text with none gives "-1".
  EXPECT_EQ(TrailingNumericText(u"abc+1"), u"+1");
  EXPECT_EQ(TrailingNumericText(u"abc"), u"-1");
  EXPECT_EQ(TrailingNumericText(u"x(3)"), u"(3)");
  // Empty text counts as decimal; a second point, an exponent or a doubled sign does not.
  const std::pair<std::u16string_view, bool> decimals[] = {
      {u"12.5", true}, {u"-3", true}, {u"3-1", true}, {u"", true}, {u"1.2.3", false}, {u"1e5", false}, {u"--1", false},
  };
  for (const auto& [text, ok] : decimals) EXPECT_EQ(IsDecimalText(text), ok);
  // The three flags each relax one rule, as the pairs below show: the first admits a comma, the
  // second a leading digit, the third a '+'. Empty text passes with all flags off.
  EXPECT_TRUE(IsIdentifierText(u"abc_1", false, false, false));
  EXPECT_FALSE(IsIdentifierText(u"1abc", false, false, false));
  EXPECT_TRUE(IsIdentifierText(u"1abc", false, true, false));
  EXPECT_FALSE(IsIdentifierText(u"a+b", false, false, false));
  EXPECT_TRUE(IsIdentifierText(u"a+b", false, false, true));
  EXPECT_TRUE(IsIdentifierText(u"a,b", true, false, false));
  EXPECT_TRUE(IsIdentifierText(u"", false, false, false));
}
