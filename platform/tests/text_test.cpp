/*
 * Checks the text helpers. UTF-8 and UTF-16 convert into each other exactly for valid text,
 * including an embedded NUL and characters beyond U+FFFF that need a surrogate pair. Malformed
 * input in either direction becomes U+FFFD instead of failing. Bytes widen to 16-bit units, and
 * units narrow back to bytes, by value alone. The case helpers fold only the ASCII letters.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

TEST(Text, Utf8AndUtf16RoundTrip) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"", u""},
      {"KSM1.cor", u"KSM1.cor"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"a\xF0\x9F\x98\x80z", u"a\U0001F600z"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {std::string("\0x", 2), std::u16string(u"\0x", 2)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.utf16, plat::Utf8ToUtf16(c.utf8)) << c.utf8;
    EXPECT_EQ(c.utf8, plat::Utf16ToUtf8(c.utf16)) << c.utf8;
  }
}

TEST(Text, BadSequencesBecomeReplacementCharacters) {
  const struct {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"stray continuation", "a\x80z", u"a\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
      {"cut at the end", "ab\xE2\x82", u"ab\uFFFD\uFFFD"},
      {"cut before ASCII", "\xE2z", u"\uFFFDz"},
      {"invalid lead byte", "\xFFz", u"\uFFFDz"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.utf16, plat::Utf8ToUtf16(c.utf8)) << c.what;

  EXPECT_EQ("a\xEF\xBF\xBDz", plat::Utf16ToUtf8(u"a\xD800z")) << "lone high surrogate";
  EXPECT_EQ("\xEF\xBF\xBD", plat::Utf16ToUtf8(u"\xDC00")) << "lone low surrogate";
  EXPECT_EQ("\xEF\xBF\xBD", plat::Utf16ToUtf8(u"\xD800")) << "high surrogate at the end";
}

TEST(Text, ByteWideningAndNarrowing) {
  EXPECT_EQ(u"A\u00E9\u00FF", plat::WidenBytes("A\xE9\xFF"));
  // Narrowing keeps only the low byte of each unit: U+20AC gives 0xAC and U+0101 gives 0x01.
  EXPECT_EQ("A\xAC\x01", plat::NarrowLowBytes(u"A\u20AC\u0101"));
}

TEST(Text, CaseHelpersTouchAsciiOnly) {
  EXPECT_EQ("ksm1.cor\xC9", plat::ToLowerAscii("KSM1.COR\xC9"));
  EXPECT_EQ("FERRULE32.EXE\xE9", plat::ToUpperAscii("Ferrule32.exe\xE9"));
  EXPECT_TRUE(plat::EqualsNoCase("Debug.tmp", "DEBUG.TMP"));
  EXPECT_FALSE(plat::EqualsNoCase("Debug.tmp", "Debug.tm"));
  EXPECT_FALSE(plat::EqualsNoCase("\xE9", "\xC9"));
  // '[' (0x5B) and '{' (0x7B) differ only by the 0x20 bit that separates cases, yet they must stay
  // unequal.
  EXPECT_FALSE(plat::EqualsNoCase("[", "{")) << "only letters fold";
}

}  // namespace
