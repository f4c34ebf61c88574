// Runs every scenario folder of the INI golden files: the calls of ops.txt
// against a copy of initial.ini, checked against results.txt and final.ini.
// Where the recorded behaviour is the recording tool's own and not the
// profile functions', the tables below give the expected result and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

#include "platform/ini.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::testing::ReadBytes;
using plat::testing::ScratchFolder;
using plat::testing::WriteBytes;

// The folder that holds one subfolder per scenario, taken from the BRIS_INI_FIXTURES macro; each
// subfolder has ops.txt and results.txt, and may also have initial.ini and final.ini.
const fs::path kFixtures = BRIS_INI_FIXTURES;

// A call whose recorded result is not the one the profile functions give.
struct ResultException {
  // The scenario folder's name, matched exactly.
  const char* scenario;
  // The ops.txt line exactly as written, compared whole, so spacing and escapes must match the
  // file.
  const char* call;
  const char* expected;  // in the notation of results.txt
  // Appended to the failure message and never compared.
  const char* why;
};

// Shared reason for list reads that cut: read-keys "S" 7 expects 5 and "Alpha\0\0", which is seven
// bytes, so the second zero sits in the buffer's last byte.
constexpr const char* kCutListZero =
    "a cut list ends with a second zero in the last byte of the buffer";
constexpr const char* kCommentKey = "a ';' line is a comment, never a key";

// Each entry must name a call whose recorded result differs from `expected`; IniGoldenTables
// checks this.
const ResultException kResultExceptions[] = {
    {"r01-missing", R"(read-string "S" "Nope" "   " 64)", R"(0 "\0")",
     "trailing blanks of a default are removed, so an all-blank default is empty"},
    {"r01-missing", R"(read-string "S" "Nope" "\"q\"" 64)", R"(3 "\"q\"\0")",
     "a default is copied as given; only values lose their quotes"},
    {"r05-small-buffer", R"(read-string "S" "Q" "" 11)", R"(10 "abcdefghij\0")",
     "an unquoted value that fits is not cut"},
    {"r06-list-keys", R"(read-keys "S" 18)", R"(16 "Alpha\0Beta\0Gamma\0\0")", kCutListZero},
    {"r06-list-keys", R"(read-keys "S" 17)", R"(15 "Alpha\0Beta\0Gamm\0\0")", kCutListZero},
    {"r06-list-keys", R"(read-keys "S" 8)", R"(6 "Alpha\0\0\0")", kCutListZero},
    {"r06-list-keys", R"(read-keys "S" 7)", R"(5 "Alpha\0\0")", kCutListZero},
    {"r06-list-keys", R"(read-keys "S" 3)", R"(1 "A\0\0")", kCutListZero},
    {"r06-list-keys", R"(read-keys "S" 2)", R"(0 "\0\0")", kCutListZero},
    {"r07-list-sections", R"(read-sections 15)", R"(13 "One\0Two\0Three\0\0")", kCutListZero},
    {"r07-list-sections", R"(read-sections 14)", R"(12 "One\0Two\0Thre\0\0")", kCutListZero},
    {"r07-list-sections", R"(read-sections 13)", R"(11 "One\0Two\0Thr\0\0")", kCutListZero},
    {"r07-list-sections", R"(read-sections 5)", R"(3 "One\0\0")", kCutListZero},
    {"r07-list-sections", R"(read-sections 4)", R"(2 "On\0\0")", kCutListZero},
    {"r07-list-sections", R"(read-sections 2)", R"(0 "\0\0")", kCutListZero},
    {"r10-comments", R"(read-string "S" ";A" "dflt" 64)", R"(4 "dflt\0")", kCommentKey},
    {"r10-comments", R"(read-string "S" ";C" "dflt" 64)", R"(4 "dflt\0")", kCommentKey},
};

// A scenario whose final file differs because writes edit the file in place:
// the lines a call did not touch keep their bytes (blank lines, spacing, LF ends).
struct FinalException {
  // The scenario folder's name; one entry covers the whole final file.
  const char* scenario;
  std::optional<std::string_view> expected;  // nullopt: no file
  // Appended to the failure messages of the final-file checks.
  const char* why;
};

using namespace std::string_view_literals;
constexpr const char* kInPlace = "lines the calls did not touch keep their bytes";

// w17 expects an empty file where a missing final.ini would otherwise mean no file at all.
const FinalException kFinalExceptions[] = {
    {"w03-add-key", "[S1]\r\nA=1\r\nB=2\r\n\r\n[S2]\r\nC=3\r\nD=4\r\n"sv, kInPlace},
    {"w06-new-section-trailing-blank", "[S1]\r\nA=1\r\n\r\n[S2]\r\nB=2\r\n"sv, kInPlace},
    {"w10-delete-section", "[S1]\r\nA=1\r\n\r\n[S3]\r\nC=3\r\n"sv, kInPlace},
    {"w12-value-blanks", "[S]\r\nK=padded  \r\nSpaced Key=v\r\nT=Tab\t\r\n"sv,
     "trailing blanks of a written value stay; later writes do not rewrite the line"},
    {"w14-rewrite-preserves",
     "; top comment\r\n\r\n[S1]\r\na=new\r\nnoequals\r\n; c=1\r\n\r\n[ S2 ]\nb=2\n\n[S3]\r\nc=3\r\nd=4\r\n"sv,
     kInPlace},
    {"w16-crlf-after-lf", "[S1]\na=1\nc=3\r\n[S2]\nb=2\n"sv, "new lines end in CR LF; old ones keep LF"},
    {"w17-delete-absent-file", ""sv, "a delete in a missing file leaves an empty file"},
};

// --- the notation of the golden files ---------------------------------------

std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Plain bytes, and a backslash that is the last byte, are copied unchanged.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (char c = text[++i]) {
      case '0': out += '\0'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      // `\x` takes exactly the next two characters as hex, so `\x1F` becomes byte 0x1F and both
      // digits are skipped.
      case 'x':
        out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
        break;
      default: out += c;  // '"' and '\\'
    }
  }
  return out;
}

// Writes bytes in the notation Unescape reads; Unescape(Escape(s)) gives s back.
std::string Escape(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\0': out += "\\0"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        // Printable ASCII stays as it is; every other byte becomes an uppercase `\xHH`, so `\x1f`
        // and `\x1F` in a file both come out as `\x1F`.
        if (c >= 0x20 && c <= 0x7E) {
          out += static_cast<char>(c);
        } else {
          char hex[8];
          // "\xHH" is four characters plus the terminating zero, which fits in eight bytes.
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        }
    }
  }
  return out;
}

// Rewrites the quoted part of a result in this file's own escapes, so that
// results compare as bytes whatever hex case the file uses.
std::string Normalize(std::string_view result) {
  auto open = result.find('"');
  // Results without a quote, such as a write's "1" or a number from read-int, are compared as they
  // are.
  if (open == std::string_view::npos) return std::string(result);
  // The last quote closes the string, so escaped quotes inside it stay content: in `3 "\"q\"\0"`,
  // the part between the first and last quote unescapes to `"q"` and a zero.
  auto close = result.rfind('"');
  return std::string(result.substr(0, open + 1)) +
         Escape(Unescape(result.substr(open + 1, close - open - 1))) + "\"";
}

// One argument: a quoted string, or nullopt for NULL; numbers come as text.
using Argument = std::optional<std::string>;

// `text` keeps the whole line for failure messages; `verb` is the first word.
struct Call {
  std::string text;
  std::string verb;
  std::vector<Argument> args;
};

Call ParseCall(const std::string& line) {
  Call call{line, {}, {}};
  // A line without a space is a verb with no arguments; `i` is then npos and the loop does not
  // run.
  std::size_t i = line.find(' ');
  call.verb = line.substr(0, i);
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    if (line[i] == '"') {
      std::size_t j = i + 1;
      while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
      call.args.push_back(Unescape(std::string_view(line).substr(i + 1, j - i - 1)));
      // Moves past the closing quote.
      i = j + 1;
    } else {
      std::size_t j = line.find(' ', i);
      if (j == std::string::npos) j = line.size();
      std::string word = line.substr(i, j - i);
      // Only a bare NULL becomes nullopt; a quoted "NULL" stays a four-letter string.
      call.args.push_back(word == "NULL" ? Argument() : Argument(word));
      i = j;
    }
  }
  return call;
}

std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  // getline drops the LF and the next line drops a CR before it, so CRLF and LF fixtures read
  // alike.
  std::istringstream in(ReadBytes(path.string()));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A NULL argument reaches the profile function as a null pointer.
const char* CStr(const Argument& arg) { return arg ? arg->c_str() : nullptr; }

// The buffer form, shown as results.txt shows it: bytes still 0xFF at the end
// were not written.
std::string ReadIntoBuffer(const std::string& file, const Argument& section, const Argument& key,
                           const Argument& dflt, const std::string& size) {
  // The buffer starts as all 0xFF so that the bytes the call wrote can be told from those it left.
  const std::uint32_t n = static_cast<std::uint32_t>(std::stoul(size));
  std::string buf(n, '\xFF');
  std::uint32_t got = plat::ini::ReadStringBuffer(file, CStr(section), CStr(key), CStr(dflt), buf.data(), n);
  while (!buf.empty() && buf.back() == '\xFF') buf.pop_back();

  // The string forms must agree with the buffer form wherever nothing was cut.
  if (got + 2 < n) {
    // The string forms are checked only when the count plus two is below the size: read-keys "S"
    // 18 returns 16, and 16 + 2 is not below 18, so that call is not checked.
    if (!section) {
      std::string list;
      // Each name followed by a zero, to match the first `got` bytes of the buffer.
      for (const auto& name : plat::ini::ListSections(file)) list += name + '\0';
      EXPECT_EQ(list, buf.substr(0, got)) << "ListSections";
    } else if (!key) {
      std::string list;
      for (const auto& name : plat::ini::ListKeys(file, *section)) list += name + '\0';
      EXPECT_EQ(list, buf.substr(0, got)) << "ListKeys";
    } else if (dflt) {
      EXPECT_EQ(plat::ini::ReadString(file, *section, *key, *dflt), buf.substr(0, got)) << "ReadString";
    }
  }
  // The same "count \"bytes\"" form that Normalize gives the expected result.
  return std::to_string(got) + " \"" + Escape(buf) + "\"";
}

std::string Perform(const std::string& file, const Call& call) {
  const auto& a = call.args;
  // Successful writes and deletes show as "1" and refused ones as "0", as in results.txt.
  const auto flag = [](bool ok) { return std::string(ok ? "1" : "0"); };
  if (call.verb == "write")  // a NULL section is passed as no section at all
    return flag(plat::ini::WriteString(file, a[0].value_or(""), *a[1], *a[2]));
  // Only the write's section may be NULL; the other verbs dereference their arguments directly.
  if (call.verb == "delete-key") return flag(plat::ini::DeleteKey(file, *a[0], *a[1]));
  if (call.verb == "delete-section") return flag(plat::ini::DeleteSection(file, *a[0]));
  if (call.verb == "read-string") return ReadIntoBuffer(file, a[0], a[1], a[2], *a[3]);
  if (call.verb == "read-keys") return ReadIntoBuffer(file, a[0], std::nullopt, std::nullopt, *a[1]);
  if (call.verb == "read-sections")
    return ReadIntoBuffer(file, std::nullopt, std::nullopt, std::nullopt, *a[0]);
  // The default comes as text and is parsed as an int.
  if (call.verb == "read-int")
    return std::to_string(plat::ini::ReadInt(file, *a[0], *a[1], std::stoi(*a[2])));
  // An unknown verb returns an empty string, which cannot equal a normalized result.
  ADD_FAILURE() << "unknown call " << call.text;
  return {};
}

// Linear search; the first entry that names both scenario and call wins.
const ResultException* FindResultException(const std::string& scenario, const std::string& call) {
  for (const auto& e : kResultExceptions)
    if (scenario == e.scenario && call == e.call) return &e;
  return nullptr;
}

const FinalException* FindFinalException(const std::string& scenario) {
  for (const auto& e : kFinalExceptions)
    if (scenario == e.scenario) return &e;
  return nullptr;
}

// A missing fixture folder sets `ec` and gives an empty list instead of throwing; sorting fixes
// the order of the test cases.
std::vector<std::string> Scenarios() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kFixtures, ec))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The recorded result of one call, split off "call => result".
std::optional<std::string> RecordedResult(const std::string& scenario, const std::string& call) {
  for (const auto& line : ReadLines(kFixtures / scenario / "results.txt"))
    if (line.starts_with(call + " => ")) return line.substr(call.size() + 4);
  return std::nullopt;
}

class IniGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(IniGolden, CallsAndFinalFileMatch) {
  const std::string scenario = GetParam();
  const fs::path dir = kFixtures / scenario;
  ScratchFolder scratch;
  const std::string file = scratch / "test.ini";
  // Without initial.ini the scenario starts with no file at all.
  if (fs::exists(dir / "initial.ini")) WriteBytes(file, ReadBytes((dir / "initial.ini").string()));

  std::vector<std::string> calls;
  for (const auto& line : ReadLines(dir / "ops.txt"))
    if (!line.empty() && line[0] != '#') calls.push_back(line);
  const auto results = ReadLines(dir / "results.txt");
  ASSERT_EQ(calls.size(), results.size());

  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::string prefix = calls[i] + " => ";
    // Makes sure result line i records call i, so the two files cannot drift apart.
    ASSERT_TRUE(results[i].starts_with(prefix)) << results[i];
    std::string expected = results[i].substr(prefix.size());
    std::string why;
    if (const auto* e = FindResultException(scenario, calls[i])) {
      expected = e->expected;
      why = e->why;
    }
    // Calls run in order on the same file, so each one sees the effects of the earlier ones.
    EXPECT_EQ(Normalize(expected), Perform(file, ParseCall(calls[i]))) << calls[i] << " " << why;
  }

  std::optional<std::string> expectedFinal;
  std::string why;
  if (fs::exists(dir / "final.ini")) expectedFinal = ReadBytes((dir / "final.ini").string());
  if (const auto* e = FindFinalException(scenario)) {
    // An exception with nullopt means the scenario must end with no file.
    expectedFinal = e->expected ? std::optional<std::string>(*e->expected) : std::nullopt;
    why = e->why;
  }
  if (expectedFinal) {
    ASSERT_TRUE(fs::exists(file)) << "the file should exist " << why;
    // Both sides are escaped so that a failure shows line ends and zeros readably.
    EXPECT_EQ(Escape(*expectedFinal), Escape(ReadBytes(file))) << why;
  } else {
    EXPECT_FALSE(fs::exists(file)) << "the file should not exist";
  }
  // The scratch folder must hold just the INI file, or nothing when there is none.
  EXPECT_EQ(fs::exists(file) ? 1u : 0u, plat::testing::EntryCount(scratch.Path()))
      << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IniGolden, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) {
                           std::string name = info.param;
                           // gtest accepts only letters, digits and underscores in parameter
                           // names.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The fixtures must be found (an empty run proves nothing), and every exception
// must name a recorded call whose recorded result really differs, so the tables
// cannot go stale silently.
TEST(IniGoldenTables, NameRealDifferences) {
  // Fewer than 30 scenarios means the fixtures were not found.
  ASSERT_GE(Scenarios().size(), 30u) << "no golden files at " << kFixtures;
  for (const auto& e : kResultExceptions) {
    auto recorded = RecordedResult(e.scenario, e.call);
    ASSERT_TRUE(recorded) << e.scenario << ": " << e.call;
    // An exception equal to its recording would hide nothing and is stale.
    EXPECT_NE(Normalize(*recorded), Normalize(e.expected)) << e.scenario << ": " << e.call;
  }
  for (const auto& e : kFinalExceptions) {
    const fs::path final = kFixtures / e.scenario / "final.ini";
    ASSERT_TRUE(fs::is_directory(kFixtures / e.scenario)) << e.scenario;
    // Only compared when final.ini exists and the exception expects a file.
    if (e.expected && fs::exists(final)) {
      EXPECT_NE(ReadBytes(final.string()), *e.expected) << e.scenario;
    }
  }
}

}  // namespace
