/*
 * Tests the splitter CStringParser by parsing UTF-16 texts with option sets and comparing the
 * items read back through Item with expected lists. The catalog cases start from
 * CatalogListOptions, where the cases show repeated delimiters collapsing and a last empty item
 * being dropped, and With turns each of these off in turn. The C-list cases use CListOptions with
 * a delimiter, where quotes and bracket groups stay whole. The remaining tests cover reusing one
 * parser, the counting pass Scan, and the narrow and widen copy helpers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "catalog/string_parser.h"

using namespace catalog;

namespace {

// Parses with a fresh parser and checks that Parse's return equals Count. It then copies each item
// out and checks that the item table holds a null entry just past the last item.
std::vector<std::u16string> Split(const char16_t* text, const ParserOptions& options) {
  CStringParser parser;
  const int count = parser.Parse(text, &options);
  EXPECT_EQ(count, parser.Count());
  std::vector<std::u16string> items;
  for (int k = 0; k < count; ++k) items.emplace_back(parser.Item(k));
  // When Items() itself returns null, both sides of the check are null and it passes, as it must
  // for empty text.
  EXPECT_EQ(parser.Items() ? parser.Items()[count] : nullptr, nullptr);  // the table ends in null
  return items;
}

// Catalog options with only the escape character replaced; the cases that pass '^' show that an
// escape protects quotes but not delimiters.
ParserOptions Catalog(char16_t escape = 0) {
  ParserOptions o = CatalogListOptions();
  o.escape = escape;
  return o;
}

// One table row: a label for SCOPED_TRACE, the input text, the options to parse with and the
// expected items in order.
struct SplitCase {
  const char* what;
  const char16_t* text;
  ParserOptions options;
  std::vector<std::u16string> items;
};

// Returns a changed copy of o, so a case can turn one catalog behaviour off; keepQuotes 1 leaves
// the quote characters in the item text.
ParserOptions With(ParserOptions o, int collapse, int noTrailing, int keepQuotes) {
  o.collapseRepeats = collapse;
  o.noTrailingEmpty = noTrailing;
  o.keepQuotes = keepQuotes;
  return o;
}

}  // namespace

TEST(StringParser, SplitsAsTheCatalogNeeds) {
  const ParserOptions c = Catalog();
  const SplitCase cases[] = {
      {"plain", u"a,b,c", c, {u"a", u"b", u"c"}},
      {"repeated delimiters collapse", u"a,,b", c, {u"a", u"b"}},
      {"no trailing empty item", u"a,b,", c, {u"a", u"b"}},
      {"leading delimiter gives an empty item", u",a", c, {u"", u"a"}},
      {"quoted delimiter", u"\"x,y\",z", c, {u"x,y", u"z"}},
      {"keepQuotes keeps the quotes", u"\"x,y\",z", With(c, 1, 1, 1), {u"\"x,y\"", u"z"}},
      {"quotes inside an item", u"x \"q,r\" y,z", c, {u"x q,r y", u"z"}},
      {"doubled quote yields one and ends the quoted part", u"\"a\"\",b\"", c, {u"a\"", u"b"}},
      {"backslash keeps itself, drops the quote, quote state unchanged", u"a\\\"b,c", c, {u"a\\b", u"c"}},
      {"one quote character is one empty item", u"\"", c, {u""}},
      {"unterminated quote keeps delimiters", u"\"a,b", c, {u"a,b"}},
      {"items are not trimmed", u" a , b ", c, {u" a ", u" b "}},
      {"without collapse an empty middle item", u"a,,b", With(c, 0, 1, 0), {u"a", u"", u"b"}},
      {"without noTrailingEmpty a last empty item", u"a,b,", With(c, 1, 0, 0), {u"a", u"b", u""}},
      {"escape does not protect a delimiter", u"a^,b,c", Catalog(u'^'), {u"a^", u"b", u"c"}},
      {"even escape run before a quote is halved", u"a^^\"x,y\"", Catalog(u'^'), {u"a^x,y"}},
      {"odd escape run makes the quote literal", u"a^\"b,c", Catalog(u'^'), {u"a\"b", u"c"}},
      {"empty text", u"", c, {}},
  };
  // Each row runs under its own trace label, so a failing comparison names the case it came from.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(Split(k.text, k.options), k.items);
  }
}

// Lists in the C form the compiler writes: string literals and character
// constants keep every separator inside them, and groups in brackets or
// parentheses keep theirs; items keep their quotes and empty places.
TEST(StringParser, CListsKeepLiteralsAndGroupsWhole) {
  const struct {
    char16_t delimiter;
    const char16_t* text;
    std::vector<std::u16string> items;
  } cases[] = {
      {u',', u"\"a,b\",v", {u"\"a,b\"", u"v"}},
      {u',', u"',',v", {u"','", u"v"}},
      {u',', u"2,[\"a]b\",v],w", {u"2", u"[\"a]b\",v]", u"w"}},
      {u',', u"[v,\"]\"],w", {u"[v,\"]\"]", u"w"}},
      {u',', u"[']',v],w", {u"[']',v]", u"w"}},
      {u',', u"[\"[\",v],w", {u"[\"[\",v]", u"w"}},
      {u',', u"t[1],f(2,3),x", {u"t[1]", u"f(2,3)", u"x"}},
      {u',', u"a,,b,", {u"a", u"", u"b", u""}},
      {u'|', u"\"a|b\"|c", {u"\"a|b\"", u"c"}},
      {u'|', u"'|'|c", {u"'|'", u"c"}},
      {u'\\', u"\"a\\\\b\"\\3", {u"\"a\\\\b\"", u"3"}},
      {u'\\', u"\"a\\\"b\"\\3", {u"\"a\\\"b\"", u"3"}},
      {u'\\', u"'\\\\'\\2", {u"'\\\\'", u"2"}},
      {u'\\', u"'\\''\\2", {u"'\\''", u"2"}},
      {u'\\', u"buf\\5\\2", {u"buf", u"5", u"2"}},
      // Each quote closes only what it opened.
      {u',', u"\"it's\",x", {u"\"it's\"", u"x"}},
      {u',', u"'\\\"',x", {u"'\\\"'", u"x"}},
      {u']', u"a]b", {u"a", u"b"}},
  };
  // SCOPED_TRACE wants a narrow string, so each UTF-16 unit is cut to a char; the texts here are
  // ASCII, so the label reads the same.
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.text, k.text + std::char_traits<char16_t>::length(k.text)));
    EXPECT_EQ(Split(k.text, CListOptions(k.delimiter)), k.items);
  }
}

// One parser is reused: each Parse replaces the previous result, Parse takes the options by
// reference or by pointer, and parsing null returns 0 and leaves Count at 0.
TEST(StringParser, OtherDelimitersAndReuse) {
  ParserOptions colon = Catalog();
  colon.delimiter = u':';
  CStringParser parser;
  // With ':' as the delimiter the '|' is ordinary text, so "B|C" stays one item.
  EXPECT_EQ(parser.Parse(u"A:B|C", colon), 2);
  EXPECT_EQ(std::u16string(parser.Item(1)), u"B|C");
  // Reading at the item count gives the table's end: an empty text.
  EXPECT_EQ(std::u16string(parser.Item(2)), u"");
  ParserOptions bar = Catalog();
  bar.delimiter = u'|';
  EXPECT_EQ(parser.Parse(u"A:B|C", bar), 2);
  EXPECT_EQ(std::u16string(parser.Item(0)), u"A:B");
  EXPECT_EQ(parser.Parse(nullptr, &bar), 0);
  EXPECT_EQ(parser.Count(), 0);
}

// Scan runs with null in its remaining pointer places and still reports how many items and UTF-16
// units the text needs.
TEST(StringParser, CountingPassSizesTheBlock) {
  const ParserOptions c = Catalog();
  int items = 0;
  std::size_t units = 0;
  CStringParser::Scan(u"ab,\"c,d\",", nullptr, &c, &items, &units, nullptr);
  // The count includes the trailing comma's empty item, which Parse with these options drops; that
  // empty item adds no units, so units are 2+1 for "ab" plus 3+1 for "c,d".
  EXPECT_EQ(items, 3);       // two items plus one
  EXPECT_EQ(units, 3u + 4u);  // "ab" and "c,d" with their terminators
}

// NarrowCopy keeps the low byte of each unit (U+20AC gives 0xAC) and copies at most the given
// count, nothing for 0 or less. WidenCopy sign-extends each byte, so 0xE9 becomes U+FFE9, and the
// round trip gives back 0xE9.
TEST(StringParser, NarrowAndWidenCopies) {
  EXPECT_EQ(NarrowCopy(u"abc\u00E9\u20AC", 10), std::string("abc\xE9\xAC"));
  EXPECT_EQ(NarrowCopy(u"abcdef", 3), "abc");
  EXPECT_EQ(NarrowCopy(u"abc", 0), "");
  EXPECT_EQ(NarrowCopy(u"abc", -1), "");
  EXPECT_EQ(WidenCopy("a\xE9"), std::u16string(u"a\uFFE9"));
  EXPECT_EQ(WidenCopy(nullptr), u"");
  EXPECT_EQ(NarrowCopy(WidenCopy("\xE9"), 1), "\xE9");
}
