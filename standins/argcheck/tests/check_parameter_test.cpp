/*
 * Drives CheckParameter through its C entry point, using definitions written as the System module
 * writes them and type texts as the compiler sends them, and checks both the result and what is
 * left in the output. Check fills the output with 'x' first, so an untouched buffer reads as a run
 * of x's rather than as an empty pattern. Further tests pin the cap of 254 on argument numbers,
 * the output size limit, the handling of null pointers, and that every shipped definition can be
 * read.
 */
#include "argcheck/argcheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The argument definitions as the shipped System module writes them.
constexpr const char* kI2cOut = "PIN,{ADDR{FLAG}},[INT # STRING {\\LEN} # ARRAY {\\LEN} # %REP INT]";
// This list allows up to three counts on strings and arrays and has %SKIP where kI2cOut has %REP.
// A skip therefore fits here but not against kI2cOut or kSerOut.
constexpr const char* kI2cIn =
    "PIN,{ADDR{FLAG}},[INT # STRING {\\LEN\\START\\STEP} # ARRAY {\\LEN\\START\\STEP} # %SKIP INT]";
constexpr const char* kSerOut = "PIN,BAUD,[INT # STRING {\\LEN} # ARRAY {\\LEN} # %REP INT]";
// {TIMEOUT{LABEL}} is a braced value with limit 1. The third argument may therefore carry one
// backslash parameter, as in the SERIN case "INT \%n1%".
constexpr const char* kSerIn = "PIN,BAUD,{TIMEOUT{LABEL}},[INT # STRING {\\LEN} # ARRAY {\\LEN} # %SKIP INT]";
// The second item is a choice, so any bracketed group fits it, including items with %DEC and "?".
constexpr const char* kEeWrite = "INT,[BYTES|WORDS|TEXT]";
constexpr const char* kAdcRead = "[AN0|AN1|AN2|AN3]";
// The two backslashes in the inner braces still allow only one parameter, as the two-backslash
// case below shows.
constexpr const char* kPeek = "{ADDR{\\W\\B}}";
constexpr const char* kPoke = "{ADDR{\\W\\B}},INT";
constexpr const char* kBeep = "INT,INT";
constexpr const char* kDelay = "INT";

struct Outcome {
  int result;
  std::string pattern;
};

// Runs the checker into an output that holds leftovers, so an unwritten output shows.
Outcome Check(const std::string& typeText, const std::string& definition) {
  // Only the last byte is a zero. An output that CheckParameter never wrote therefore reads as
  // 4095 x's, not as an empty pattern.
  std::vector<char> output(argcheck::kCheckOutputSize, 'x');
  output.back() = '\0';
  const int result = CheckParameter(typeText.c_str(), definition.c_str(), output.data());
  // The pattern is taken up to the first zero in the output.
  return {result, output.data()};
}

struct Case {
  const char* what;
  const char* typeText;
  const char* definition;
  int result;
  const char* pattern;
};

// Every refused case expects an empty pattern. This checks that the output is cleared, not just
// left alone.
TEST(CheckParameter, CallsAgainstDefinitions) {
  const Case cases[] = {
      // Calls as the compiler describes them.
      {"I2COUT(1, adr|1, [x, \"AB\"])", "INT ,INT* \\%n1%,[INT* ,STRING ]", kI2cOut, 0, "a,a,a,a"},
      {"I2COUT repeat with count, counted string and array", "INT* ,INT* ,[%REP INT* \\%n1%,STRING* \\%n1%,ARRAY* \\%n1%]",
       kI2cOut, 0, "a,a,a,a,a"},
      {"I2CIN string with two counts, skip", "INT ,INT* \\%n1%,[STRING* \\%n1%\\%n2%,%SKIP INT ]", kI2cIn, 0, "a,a,a,a"},
      {"SEROUT without blanks, as for one display item", "INT,INT,[INT]", kSerOut, 0, "a,a,a"},
      {"SEROUT blanks and tabs around items", " INT ,\tINT* , [ INT* , STRING* ] ", kSerOut, 0, "a,a,a,a"},
      {"SERIN with timeout and label", "INT ,INT ,INT \\%n1%,[INT* ,ARRAY* \\%n1%]", kSerIn, 0, "a,a,a,a,a"},
      {"SERIN without timeout", "INT ,INT ,INT* ", kSerIn, 0, "a,a,a"},
      {"EEWRITE with formatted items", "INT* ,[%DEC INT* ,%HEX4 ? INT* ,? INT* ,STRING ]", kEeWrite, 0, "a,a,a,a,a"},
      {"ADCREAD(AN0)", "INT ", kAdcRead, 0, "a"},
      {"PEEK(adr|W)", "INT* \\%n1%", kPeek, 0, "a"},
      {"POKE with a float value", "INT ,FLOAT* ", kPoke, 0, "a,a"},
      {"BEEP leaving out its time", "INT ", kBeep, 0, "a"},
      {"a label where a value stands", "LABEL ", kDelay, 0, "a"},
      {"no arguments", "", kDelay, 0, ""},
      {"no arguments, no definition", "", "", 0, ""},
      {"lower-case definition", "INT ,INT ,[%rep INT ]", "pin,baud,[int # %rep int]", 0, "a,a,a"},
      // The catalog also reads a flag spec written straight after a name.
      {"a flag spec after the name", "INT* \\%n1%,INT ", "PIN{\\FLAG},INT", 0, "a,a"},
      {"a flag spec after the name, left out", "INT ", "PIN{\\FLAG}", 0, "a"},

      // The type text has the wrong format.
      {"unknown tag", "INTEGER ", kDelay, 0xFF, ""},
      {"lower-case tag", "int ", kDelay, 0xFF, ""},
      {"unclosed group", "INT ,INT ,[INT* ", kSerOut, 0xFF, ""},
      {"stray closing bracket", "INT ]", kDelay, 0xFF, ""},
      {"nested group", "INT ,INT ,[INT ,[INT ]]", kSerOut, 0xFF, ""},
      {"empty group", "INT ,INT ,[]", kSerOut, 0xFF, ""},
      {"empty argument", "INT ,,INT ", kBeep, 0xFF, ""},
      {"empty item in a group", "INT ,INT ,[INT ,]", kSerOut, 0xFF, ""},
      {"text after the group", "INT ,INT ,[INT ] INT ", kSerOut, 0xFF, ""},
      {"unknown placeholder", "INT \\%n3%", kPeek, 0xFF, ""},
      {"second placeholder alone", "INT \\%n2%", kPeek, 0xFF, ""},
      {"word after the placeholder", "INT* \\%n1% x", kPeek, 0xFF, ""},
      {"formatter outside a group", "%DEC INT ", kDelay, 0xFF, ""},
      {"formatter without a value", "INT* ,[%DEC ]", kEeWrite, 0xFF, ""},
      {"empty tag", " ,INT ", kBeep, 0xFF, ""},
      {"wrong format outweighs a misfit", "STRING ,INTX ", kBeep, 0xFF, ""},

      // An argument that does not fit.
      {"one argument too many", "INT ,INT ,[INT ],INT ", kSerOut, 4, ""},
      {"argument for an empty definition", "INT ", "", 1, ""},
      {"string for a value", "STRING ", kDelay, 1, ""},
      {"array for a value", "INT ,ARRAY* ", kBeep, 2, ""},
      {"group for a value", "INT ,[INT ]", kBeep, 2, ""},
      {"backslash on a plain value", "INT* \\%n1%", kDelay, 1, ""},
      {"two backslashes on an address", "INT* \\%n1%\\%n2%", kPeek, 1, ""},
      {"float for a choice", "FLOAT ", kAdcRead, 1, ""},
      {"backslash on a choice", "INT* \\%n1%", kAdcRead, 1, ""},
      {"value for a formatter list", "INT ,INT ,INT* ", kSerOut, 3, ""},
      {"float item, the bus has no float formatter", "INT ,INT ,[INT* ,FLOAT* ]", kSerOut, 3, ""},
      {"label item", "INT ,INT ,[LABEL ]", kSerOut, 3, ""},
      {"string variable where only INT is listed", "INT ,INT ,[STRING* ]", "PIN,BAUD,[INT]", 3, ""},
      {"count on a byte item", "INT ,INT ,[INT* \\%n1%]", kSerOut, 3, ""},
      {"two counts where one is listed", "INT ,INT ,[STRING* \\%n1%\\%n2%]", kSerOut, 3, ""},
      {"skip in an output list", "INT ,INT ,[%SKIP INT ]", kSerOut, 3, ""},
      {"count on a skip", "INT ,INT ,[%SKIP INT \\%n1%]", kI2cIn, 3, ""},
      {"repeat of a string", "INT ,INT ,[%REP STRING* ]", kI2cOut, 3, ""},
      {"unlisted formatter", "INT ,INT ,[%DEC INT* ]", kSerOut, 3, ""},
      {"name display in a bus list", "INT ,INT ,[? INT* ]", kSerOut, 3, ""},
      {"definition with an open choice", "INT ", "INT,[A|B", 1, ""},
      {"choice of two words", "INT ", "[A B|C]", 1, ""},
      {"list of one type takes no value", "INT ", "[INT]", 1, ""},
      {"formatter list with an empty entry", "INT ", "[INT ## STRING]", 1, ""},
  };
  // The case's description and type text are printed with each failure, since all cases share one
  // loop.
  for (const Case& c : cases) {
    const Outcome outcome = Check(c.typeText, c.definition);
    EXPECT_EQ(outcome.result, c.result) << c.what << ": " << c.typeText;
    EXPECT_EQ(outcome.pattern, c.pattern) << c.what << ": " << c.typeText;
  }
}

std::string Repeat(const std::string& piece, int count, const std::string& separator) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? separator : "") + piece;
  return text;
}

TEST(CheckParameter, ArgumentNumberStopsAt254) {
  const std::string definition = Repeat("INT", 300, ",");
  // 300 arguments with the STRING last. The misfit at 300 is reported as 254.
  EXPECT_EQ(Check(Repeat("INT ", 299, ",") + ",STRING ", definition).result, 254);
  // The STRING is argument 254 exactly, so the cap and the true number agree.
  EXPECT_EQ(Check(Repeat("INT ", 253, ",") + ",STRING ", definition).result, 254);
  // Just below the cap, the true number 253 comes back.
  EXPECT_EQ(Check(Repeat("INT ", 252, ",") + ",STRING ", definition).result, 253);
}

TEST(CheckParameter, PatternStaysWithinTheOutput) {
  // 2048 items make a pattern of 4095 characters: it fits with its zero.
  const Outcome fits = Check("INT ,INT ,[" + Repeat("INT* ", 2046, ",") + "]", kSerOut);
  EXPECT_EQ(fits.result, 0);
  EXPECT_EQ(fits.pattern.size(), 4095u);

  // 2047 items make 2049 pieces, 4097 characters, which needs 4098 bytes. 20000 items test a much
  // larger pattern.
  for (int items : {2047, 20000}) {
    const std::string typeText = "INT ,INT ,[" + Repeat("INT* ", items, ",") + "]";
    // The 16 bytes beyond kCheckOutputSize show any write past the size the caller is promised.
    std::vector<char> output(argcheck::kCheckOutputSize + 16, 'x');
    EXPECT_EQ(CheckParameter(typeText.c_str(), kSerOut, output.data()), 0xFF) << items;
    // The refusal still zeroes the first byte, from the clear at the start of CheckParameter, and
    // changes nothing else.
    EXPECT_EQ(output[0], '\0');
    EXPECT_EQ(std::string(output.begin() + 1, output.end()), std::string(output.size() - 1, 'x'))
        << "written past the terminator";
  }
}

TEST(CheckParameter, NullPointersWriteNothing) {
  std::vector<char> output(argcheck::kCheckOutputSize, 'x');
  EXPECT_EQ(CheckParameter(nullptr, kDelay, output.data()), 0xFF);
  EXPECT_EQ(CheckParameter("INT ", nullptr, output.data()), 0xFF);
  // The two calls with a null input left every byte as it was.
  EXPECT_EQ(output, std::vector<char>(argcheck::kCheckOutputSize, 'x'));
  // A null output is refused before anything is written.
  EXPECT_EQ(CheckParameter("INT ", kDelay, nullptr), 0xFF);
}

// Every argument definition that ships must be readable: a call without
// arguments fits any readable one and is refused at 1 by any other.
TEST(CheckParameter, ShippedDefinitionsAreReadable) {
  std::ifstream file(BRIS_SYSTEM_DEFINITION);
  ASSERT_TRUE(file) << BRIS_SYSTEM_DEFINITION;
  bool inSection = false;
  int entries = 0;
  for (std::string line; std::getline(file, line);) {
    // Drops the carriage return left by CRLF line ends, so the header comparison and the
    // definition text are exact.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Each section header sets the flag again. Only lines under "[Arg Define]" are checked, and
    // ';' lines and lines without '=' are skipped.
    if (line.starts_with('[')) inSection = line == "[Arg Define]";
    const std::size_t equals = line.find('=');
    if (!inSection || line.starts_with(';') || equals == std::string::npos) continue;
    ++entries;
    // An empty call gets 0 from any readable definition and 1 from an unreadable one, so 0 shows
    // that the text after '=' parses.
    EXPECT_EQ(Check("", line.substr(equals + 1)).result, 0) << line;
  }
  // Without this check, a file without the section, or with the section renamed, would pass
  // without checking anything.
  EXPECT_GT(entries, 0);
}

}  // namespace
