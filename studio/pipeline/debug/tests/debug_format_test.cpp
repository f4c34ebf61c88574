/*
 * Checks FormatDebugValue, FormatRepeatOrAscii and the formatting helpers against fixed byte
 * images and expected texts, and checks that float text keeps its point under a comma locale.
 * CommaLocale builds a numeric locale with localedef in a scratch folder and points LOCPATH at it
 * for the test's lifetime.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "debug/debug_format.h"
#include "scratch_folder.h"

using namespace studio::build;

namespace {

// Gives the float's bits low byte first, matching the little-endian integers in the cases.
std::vector<std::uint8_t> FloatBytes(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits >> 16),
          static_cast<std::uint8_t>(bits >> 24)};
}

struct ValueCase {
  const char* item;
  const char* type;
  std::vector<std::uint8_t> bytes;
  const char* expected;
};

std::string Format(const ValueCase& c) {
  // Bytes past the image stay zero while the count passed stays the image size, so count
  // mismatches are tested apart from the buffer's length.
  std::vector<std::uint8_t> buffer(256, 0);
  std::copy(c.bytes.begin(), c.bytes.end(), buffer.begin());
  const QString type = QString::fromLatin1(c.type);
  return FormatDebugValue(QString::fromLatin1(c.item), type, static_cast<int>(c.bytes.size()), false,
                          DebugTypeCode(type), buffer.data())
      .toStdString();
}

}  // namespace

TEST(DebugValueFormatting, ValuesByTypeAndFormatWord) {
  // The cases expect an empty text when the byte count does not fit the type, and the item's name
  // when an unknown type has no bytes. They also expect strings cut at the first zero byte with &
  // doubled, and BOOLEAN giving 1 for any non-zero byte whatever the format word.
  const ValueCase cases[] = {
      {"%HEX4R x", "BYTE", {65}, "  41"},
      {"%BIN x", "BYTE", {65}, "01000001"},
      {"%CHR x", "BYTE", {65}, "A"},
      {"%DEC5 x", "BYTE", {65}, "65   "},
      {"%DEC5R x", "BYTE", {65}, "   65"},
      {"x", "BYTE", {65}, "65"},
      {"%DEC x", "INTEGER", {0xFF, 0xFF}, "-1"},
      {"%HEX x", "INTEGER", {0xFF, 0xFF}, "FFFFFFFF"},
      {"%BIN x", "INTEGER", {0xFF, 0xFF}, "1111111111111111"},
      {"%BIN20R x", "WORD", {0x05, 0x00}, "    0000000000000101"},
      {"x", "SHORT", {0xFF}, "-1"},
      {"%HEX x", "SHORT", {0xFF}, "FF"},
      {"x", "DWORD", {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
      {"x", "LONG", {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
      {"%BIN x", "BIT", {1}, ""},
      {"x", "REAL", FloatBytes(-12.5f), "-12.5"},
      {"%REAL x", "REAL", FloatBytes(-12.5f), "-12.5000"},
      {"x", "REAL", FloatBytes(12.5f), "12.5"},
      {"x", "REAL", FloatBytes(12.0f), "12"},
      {"x", "REAL", FloatBytes(123456.78f), "123460"},
      {"x", "REAL", FloatBytes(0.000015f), "0.000015"},
      {"x", "FLOAT", FloatBytes(12.5f), "12.5000"},
      {"%REAL8.2R x", "REAL", FloatBytes(3.5f), "     3.5"},   // D counts significant digits
      {"%REAL8.3 x", "REAL", FloatBytes(3.5f), "3.50    "},
      {"%FLOAT x", "FLOAT", FloatBytes(1234.5f), "1.2345E3"},
      {"%FLOAT x", "FLOAT", FloatBytes(0.001f), "1E-3"},
      {"x", "REAL", FloatBytes(1.0f / 0.0f), "+inf"},
      {"x", "REAL", FloatBytes(-1.0f / 0.0f), "-inf"},
      {"x", "BOOLEAN", {7}, "1"},
      {"%HEX x", "BOOLEAN", {7}, "1"},
      {"x", "BOOLEAN", {0}, "0"},
      {"x", "BYTE", {65, 0}, ""},        // byte count does not match the type
      {"x", "INTEGER", {1}, ""},
      {"%STR4 s", "STRING 8", {'a', 'b', 'c', 'd', 'e', 'f'}, "abcd"},
      {"%STR4R s", "STRING 8", {'a', 'b', 'c', 'd', 'e', 'f'}, "cdef"},
      {"%STR4 s", "STRING 8", {'a', 'b'}, "ab  "},
      {"%STR4R s", "STRING 8", {'a', 'b'}, "  ab"},
      {"s", "STRING 8", {'a', '&', 'b', 0, 'z'}, "a&&b"},
      {"a", "ARRAY 3", {1, 2, 255, 16}, "01 02 ff "},
      {"x", "mystery", {}, "x"},
      {"x", "mystery", {1}, ""},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(Format(c), c.expected) << c.item << " / " << c.type;
}

TEST(DebugValueFormatting, RepeatAndAscii) {
  const std::uint8_t byteA[4] = {'A', 0, 0, 0};
  const std::uint8_t word[4] = {0x39, 0x30, 0, 0};  // 12345
  const std::uint8_t text[4] = {'h', 'i', 0, 0};
  // With no data a quoted text is repeated and a doubled backslash becomes one; %REP0 gives the
  // text once and a negative count gives nothing.
  EXPECT_EQ(FormatRepeatOrAscii(nullptr, "%REP3 'ab'", 0, 0), "ababab");
  EXPECT_EQ(FormatRepeatOrAscii(nullptr, "%REP3 \"a\\\\b\"", 0, 0), "a\\ba\\ba\\b");
  EXPECT_EQ(FormatRepeatOrAscii(nullptr, "%REP2 \"&\"", 0, 0), "&&&&");
  EXPECT_EQ(FormatRepeatOrAscii(nullptr, "%REP0 'a\\b'", 0, 0), "a\\b");
  EXPECT_EQ(FormatRepeatOrAscii(nullptr, "%REP-1 'ab'", 0, 0), "");
  // With data the value is formatted by its type code and repeated; %ASC shows a byte as its
  // character and gives nothing for a REAL.
  EXPECT_EQ(FormatRepeatOrAscii(byteA, "%REP4 c", 1, kTypeByte), "AAAA");
  EXPECT_EQ(FormatRepeatOrAscii(word, "%REP2 w", 2, kTypeWord), "1234512345");
  EXPECT_EQ(FormatRepeatOrAscii(text, "%REP2 s", 2, kTypeString), "hihi");
  EXPECT_EQ(FormatRepeatOrAscii(byteA, "%ASC c", 1, kTypeByte), "A");
  EXPECT_EQ(FormatRepeatOrAscii(byteA, "%ASC c", 4, kTypeReal), "");
}

TEST(DebugValueFormatting, HelpersAndCodes) {
  // The cases fix where the five kept digits round; a shorter text such as 1234 comes back
  // unchanged.
  EXPECT_EQ(RoundToFiveDigits("123456"), "123460");
  EXPECT_EQ(RoundToFiveDigits("123455"), "123450");  // exactly one half is not rounded up
  EXPECT_EQ(RoundToFiveDigits("-123456"), "-123500");
  EXPECT_EQ(RoundToFiveDigits("1234"), "1234");
  EXPECT_EQ(FloatToText(12.5f), "12.5000");
  EXPECT_EQ(FloatToText(0.000015f), "0.000015");
  EXPECT_EQ(FloatToText(0.0f), "0");
  EXPECT_EQ(FormatBinaryDigits(5, 4), "0101");
  // Type texts are matched regardless of case or surrounding blanks. A type word followed by a
  // number reads as a string, but a word after it leaves the type alone.
  const struct { const char* text; int code; } types[] = {
      {" byte ", kTypeByte}, {"Byte 8", kTypeString}, {"byte x", kTypeByte}, {"string 20", kTypeString},
      {"array 4", kTypeArray}, {"short", kTypeShort}, {"dword", kTypeDword}, {"float", kTypeFloat},
      {"pointer", kTypeOther}};
  for (const auto& t : types) EXPECT_EQ(DebugTypeCode(t.text), t.code) << t.text;
  // A format word decides the format even against the type; without one, FLOAT and STRING types
  // pick their own.
  EXPECT_EQ(DebugFormatCode("%float x", kTypeByte), kFormatFloat);
  EXPECT_EQ(DebugFormatCode("x", kTypeFloat), kFormatFloat);
  EXPECT_EQ(DebugFormatCode("x", kTypeString), kFormatStr);
  EXPECT_EQ(DebugFormatCode("%chr x", kTypeByte), kFormatChr);
}

// A locale whose decimal point is a comma, made by the test itself: a fresh
// machine has none installed. setlocale looks for it in LOCPATH first.
class CommaLocale {
 public:
  // Keeps the old LOCPATH, builds the locale from a definition written into the scratch folder,
  // then points LOCPATH there so that setlocale finds "comma".
  CommaLocale() {
    if (const char* old = std::getenv("LOCPATH")) old_ = old;
    plat::testing::WriteBytes(folder_ / "comma.def",
                              "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n");
    // Only the numeric part is defined: localedef warns of the others and still writes it.
    const std::string make = "localedef --no-archive -c -i '" + folder_ / "comma.def" + "' '" + folder_ / "comma" +
                             "' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(make.c_str());
    // localedef's exit status is not used; whether the locale exists is judged by its LC_NUMERIC
    // file.
    made_ = std::filesystem::exists(folder_ / "comma/LC_NUMERIC");
    ::setenv("LOCPATH", folder_.Path().c_str(), 1);
  }
  ~CommaLocale() {
    // Puts the C numeric locale back before LOCPATH is restored, or unset when it held nothing.
    std::setlocale(LC_NUMERIC, "C");
    if (old_.empty()) ::unsetenv("LOCPATH");
    else ::setenv("LOCPATH", old_.c_str(), 1);
  }
  bool Made() const { return made_; }

 private:
  plat::testing::ScratchFolder folder_;
  std::string old_;
  bool made_ = false;
};

// The user's locale never changes a decimal point.
TEST(DebugValueFormatting, IndependentOfTheLocale) {
  CommaLocale comma;
  ASSERT_TRUE(comma.Made()) << "localedef could not make a locale";
  ASSERT_TRUE(std::setlocale(LC_NUMERIC, "comma"));
  // Confirms the comma locale is in force, so the expectations below test the formatter rather
  // than a failed switch.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_EQ(FloatToText(12.5f), "12.5000");
  EXPECT_EQ(FloatToText(0.000015f), "0.000015");
}
