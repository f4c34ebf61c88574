/*
 * Checks how debug input typed for an item is checked against its type and turned into the bytes
 * sent, and how number texts and input-file tokens are read. Each case builds an InputItem from
 * item and type text, checks the candidate and, when it is accepted, compares EncodeInput's bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "debug/debug_input.h"

namespace studio::build {
namespace {

struct InputCase {
  const char* candidate;
  const char* item;
  const char* type;
  bool keyRecord;
  std::uint16_t status;
  std::vector<std::uint8_t> sent;
};

TEST(DebugInput, ChecksAndBytesByType) {
  // The cases send integers low byte first, a string N as N - 1 bytes padded with zeros and an
  // array's first N hex values, and they refuse other candidates with a non-zero status.
  const InputCase cases[] = {
      {"7", "b", "byte", false, 0, {7}},
      {"256", "b", "byte", false, 0x999B, {}},
      {"-5", "w", "word", false, 0x999A, {}},
      {"1.5", "n", "integer", false, 0x999A, {}},
      {"1-2", "f", "real", false, 0x999A, {}},
      {"1-2", "n", "integer", false, 0x999A, {}},  // no number: refused, not read as 1
      {"+5", "n", "integer", false, 0, {5, 0}},
      {"-1", "n", "integer", false, 0, {0xFF, 0xFF}},
      {"40000", "n", "integer", false, 0x999B, {}},
      {"70000", "l", "long", false, 0, {0x70, 0x11, 0x01, 0x00}},
      {"4294967295", "d", "dword", false, 0, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"99999999999999999999", "l", "long", false, 0x999B, {}},
      {"-129", "s", "short", false, 0x999B, {}},
      {"12.5", "f", "real", false, 0, {0x00, 0x00, 0x48, 0x41}},
      {"ff", "%hex b", "byte", false, 0, {0xFF}},
      {"fg", "%hex b", "byte", false, 0x999A, {}},
      {"1FFFFFFFF", "%hex d", "dword", false, 0x999B, {}},
      {"101", "%bin b", "byte", false, 0, {5}},
      {"1", "t", "boolean", false, 0, {1}},
      {"2", "t", "boolean", false, 0x999A, {}},
      {"A", "b", "byte", false, 0x999A, {}},       // a letter is no number
      {"A", "%chr b", "byte", false, 0, {0x41}},
      {"7", "k", "", true, 0, {0x37}},            // a key sends its character
      {"AB", "%chr b", "byte", false, 0x999A, {}},
      {"hello", "s", "string 8", false, 0, {'h', 'e', 'l', 'l', 'o', 0, 0}},
      {"hello world", "s", "string 4", false, 0, {'h', 'e', 'l'}},
      {"hello", "s", "string", false, 0x999A, {}},  // no declared size: nothing defined to send
      {"1 2 ff 10", "a", "array 3", false, 0, {1, 2, 0xFF}},
  };
  for (const InputCase& c : cases) {
    const InputItem in = MakeInputItem(c.item, c.type, c.keyRecord);
    QString candidate = QString::fromLatin1(c.candidate);
    const std::uint16_t status = CheckInput(in, candidate);
    EXPECT_EQ(status, c.status) << c.candidate << " / " << c.type;
    // Bytes are compared only when both the expected and the returned status are zero, so a
    // wrongly accepted candidate fails on the status alone.
    if (status == 0 && c.status == 0) EXPECT_EQ(EncodeInput(in, candidate), c.sent) << c.candidate << " / " << c.type;
  }
}

TEST(DebugInput, NumberTextsAndFileTokens) {
  // An empty text counts as numeric, a sign may trail, one point is allowed only when integerOnly
  // is false, and exponents are refused.
  const struct { const char* text; bool integerOnly; bool numeric; } numbers[] = {
      {"", true, true}, {"-12", true, true}, {"12-", true, true}, {"1.5", false, true}, {"1.5", true, false},
      {"1.2.3", false, false}, {"--1", false, false}, {"1e3", false, false}};
  for (const auto& n : numbers) EXPECT_EQ(IsNumericText(n.text, n.integerOnly), n.numeric) << n.text;

  // A tab, a run of spaces and the line end separate tokens, and the cursor ends past the trailing
  // CR LF.
  const QByteArray file("\t12  34\r\n");
  int cursor = 0;
  EXPECT_EQ(NextInputFileToken(file, cursor), "");  // a leading separator gives an empty first token
  EXPECT_EQ(NextInputFileToken(file, cursor), "12");
  EXPECT_EQ(NextInputFileToken(file, cursor), "34");
  EXPECT_EQ(cursor, file.size());
}

}  // namespace
}  // namespace studio::build
