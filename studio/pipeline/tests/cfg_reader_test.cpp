// The readers of a plain chip configuration text: numbers, keyword lines,
// the version header, register bit texts and EV chip ids.
#include "cfg_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace studio::cfg {
namespace {

// MemoryFile wraps a string as a read-only stdio stream through POSIX fmemopen, so the readers can
// take a FILE* without a file on disk. The text is moved into the member before the stream is
// opened on it, and it lives until the destructor closes the stream, so the buffer stays valid for
// every read.
struct MemoryFile {
  explicit MemoryFile(std::string text) : text_(std::move(text)) { file_ = fmemopen(text_.data(), text_.size(), "r"); }
  ~MemoryFile() { std::fclose(file_); }
  std::FILE* get() const { return file_; }

 private:
  std::string text_;
  std::FILE* file_;
};

// Each case gives the text, the value or nullopt for a refusal, and where the position should
// stop. The suffix picks the base: "80h, 1" is hex 80 = 128 and stops at 3, before the comma.
// "0BH" is hex 0B = 11, not a binary B. "12B" and "19O" fail because 2 is not binary and 9 is not
// octal. "FF" fails for lack of an H. The 20- and 21-digit cases both stand for 1, so the refusal
// of the longer one comes from its digit count, not its value.
TEST(CfgNumber, SuffixesBasesAndLimits) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> value;
    std::size_t end;
  };
  const Case cases[] = {
      {"80H", 128, 3},
      {"80h, 1", 128, 3},
      {"1010B", 10, 5},
      {"1010b", 10, 5},
      {"17O", 15, 3},
      {"  \t12", 12, 5},
      {"0BH", 11, 3},
      {"0F000h", 0xF000, 6},
      {"FF", std::nullopt, 0},
      {"12B", std::nullopt, 0},
      {"19O", std::nullopt, 0},
      {"", std::nullopt, 0},
      {"H", std::nullopt, 0},
      {"4294967295", 0xFFFFFFFFu, 10},
      {"4294967296", std::nullopt, 0},
      {"000000000000000000001", std::nullopt, 0},  // 21 digits
      {"00000000000000000001", 1, 20},
  };
  for (const Case& c : cases) {
    std::size_t pos = 0;
    std::uint32_t value = 0;
    // pos goes in by reference and comes back past the number; it is compared only when the parse
    // succeeds, so nothing is expected of pos or value after a refusal.
    const bool ok = ParseCfgNumber(c.text, pos, value);
    EXPECT_EQ(ok, c.value.has_value()) << c.text;
    if (ok && c.value) {
      EXPECT_EQ(value, *c.value) << c.text;
      EXPECT_EQ(pos, c.end) << c.text;
    }
  }
}

// The return is how many format letters were filled before the first one that fails. The cases
// show w refuses 70000 while L takes it, b refuses 256, s needs a closed quote, a blank letter is
// skipped without counting, and an unknown letter ends the read. The keyword matches in any case,
// and it must be followed by a comma.
TEST(CfgKeyValues, FormatLettersStopAtTheFirstBadValue) {
  struct Case {
    const char* line;
    const char* keyword;
    const char* format;
    int count;
  };
  const Case cases[] = {
      {"BANK, 0, 0080h, 00FFh\n", "BANK", "www", 3},
      {"bank , 1,2 ,3\n", "BANK", "www", 3},      // any case
      {"BANKS, 1, 2, 3\n", "BANK", "www", 0},     // a longer word is the line, but no value follows it
      {"BANK, 1, 2\n", "BANK", "www", 2},         // missing third value
      {"BANK 1, 2, 3\n", "BANK", "www", 0},       // no comma before the first value
      {"BANK, 1, 70000, 3\n", "BANK", "www", 1},  // a word above 65535
      {"BANK, 1, 70000, 3\n", "BANK", "wLw", 3},
      {"BANK, 256\n", "BANK", "b", 0},
      {"REG, 'STATUS', 3, '0=C'\n", "REG", "sws", 3},
      {"REG, 'STATUS, 3\n", "REG", "sws", 0},  // an unclosed quote
      {"REG, 'A', 3\n", "REG", "s w", 2},      // a blank letter is passed over
      {"REG, 'A', 3\n", "REG", "sx", 1},       // an unknown letter stops
      {"OTPOnly\n", "OTPOnly", "", 1},
  };
  for (const Case& c : cases) {
    MemoryFile f(c.line);
    std::vector<CfgValue> values;
    EXPECT_EQ(ReadCfgKeyValues(f.get(), c.keyword, c.format, values), c.count) << c.line << c.format;
    // Values read before a failing letter stay in the vector, so its size equals the count. The
    // one exception is an empty format: "OTPOnly" with "" returns 1 for the line found but stores
    // nothing, so the expected size is 0.
    EXPECT_EQ(values.size(), static_cast<std::size_t>(c.count == 1 && !*c.format ? 0 : c.count)) << c.line;
  }
}

// The ROM line and the ';' comment line are passed over, and leading blanks and a tab before BANK
// are allowed. A section header ends the search with 0, and the stream stays after it, so the next
// call finds the BANK below [next]. There v[2] is 7, not 4, so values from an earlier call are not
// kept ahead of the new ones.
TEST(CfgKeyValues, SearchSkipsOtherLinesAndEndsAtTheNextSection) {
  MemoryFile f("ROM, 0, 1FFFh, 16\n; BANK in a comment\n  \tBANK, 2, 3, 4\n[next]\nBANK, 5, 6, 7\n");
  std::vector<CfgValue> v;
  ASSERT_EQ(ReadCfgKeyValues(f.get(), "BANK", "www", v), 3);
  EXPECT_EQ(v[0].number, 2u);
  EXPECT_EQ(ReadCfgKeyValues(f.get(), "BANK", "www", v), 0);  // stops at [next]
  EXPECT_EQ(ReadCfgKeyValues(f.get(), "BANK", "www", v), 3);  // and goes on behind it
  EXPECT_EQ(v[2].number, 7u);
  EXPECT_EQ(ReadCfgKeyValues(f.get(), "BANK", "www", v), 0);  // end of file
}

// The version packs the minor number times 256 plus the major: "2.3" gives 3 * 256 + 2 = 770.
// After the comma, C-style prefixes apply: "0x1F" is 31 and "010" is octal 8. A version without a
// dot, an empty token, a token of ten characters, any other header name, and a non-number or
// overflowing second field all give nullopt. A leading comment line is skipped, and "[Version]"
// and "[VERSION]" both match.
TEST(CfgVersion, HeaderForms) {
  struct Case {
    const char* text;
    std::optional<std::uint16_t> version;
    std::uint32_t number;
  };
  const Case cases[] = {
      {"[version] 1.0, 4\n", 1, 4},
      {"[Version]\t2.3\r\n", 3 * 256 + 2, 2},
      {"; x\n[VERSION] 1.2 ,0x1F\n", 2 * 256 + 1, 0x1F},
      {"[version] 1.0, 010\n", 1, 8},
      {"[version] 1.0, 0\n", 1, 0},
      {"[version] 1.0, 00\n", 1, 0},
      {"[version] 1.0, x\n", std::nullopt, 0},
      {"[version] 1.0, 99999999999\n", std::nullopt, 0},
      {"[version] 10\n", std::nullopt, 0},
      {"[version] \n", std::nullopt, 0},
      {"[version] 1234567.89\n", std::nullopt, 0},  // a token of ten characters
      {"[version_opn 100.000]\n", std::nullopt, 0},
      {"[body]\n", std::nullopt, 0},
  };
  // ASSERT ends the loop at the first case whose presence differs, so the fields are read only
  // from a version that exists.
  for (const Case& c : cases) {
    MemoryFile f(c.text);
    const auto v = ReadCfgVersion(f.get());
    ASSERT_EQ(v.has_value(), c.version.has_value()) << c.text;
    if (v) {
      EXPECT_EQ(v->version, *c.version) << c.text;
      EXPECT_EQ(v->number, c.number) << c.text;
    }
  }
}

// The result is indexed by bit number 0 to 7, each slot an optional name. Blanks around '=' and
// the name, the trailing "\r\n" and an empty entry between commas are all dropped, and bits with
// no entry stay empty. Empty text still parses. A bit above 7, a repeated bit, an entry without
// '=', and a bit that is not a non-negative number make the whole text fail.
TEST(CfgRegisterBits, SplitAndRefusals) {
  const auto bits = ParseRegisterBits(" 0=C, 1 = DC ,, 7=Z\r\n");
  ASSERT_TRUE(bits);
  EXPECT_EQ((*bits)[0], "C");
  EXPECT_EQ((*bits)[1], "DC");
  EXPECT_FALSE((*bits)[2]);
  EXPECT_EQ((*bits)[7], "Z");
  EXPECT_TRUE(ParseRegisterBits(""));
  for (const char* bad : {"8=X", "0=A, 0=B", "C", "x=C", "-1=C"}) EXPECT_FALSE(ParseRegisterBits(bad)) << bad;
}

// Each call reads one section header, matched in any case, and the first non-blank line after it,
// skipping empty and blank-only lines. The id is the third field: 80h gives 0x0080 and 1234H gives
// 0x1234. In the third section the bad second field "x" leaves no id, and in the fourth there is
// no third field. Both still report that the section was seen.
TEST(CfgEvChip, OneIdPerSectionThenNone) {
  MemoryFile f(
      "[ev_chip]\n'VK58E21', 00h, 80h, 1\n"
      "[EV_CHIP]\n\n  \n'B', 12H, 1234H\n"
      "[ev_chip]\n'C', x, 1\n"
      "[ev_chip]\n'D', 1\n");
  const std::optional<std::uint16_t> expected[] = {0x0080, 0x1234, std::nullopt, std::nullopt};
  for (const auto& id : expected) {
    const EvChipId got = ReadEvChipId(f.get());
    EXPECT_TRUE(got.section);
    EXPECT_EQ(got.id, id);
  }
  // After the four sections the stream is at its end, so a fifth call finds no header at all.
  EXPECT_FALSE(ReadEvChipId(f.get()).section);
}

}  // namespace
}  // namespace studio::cfg
