// #define and #undef under #if, #ifdef, #ifndef, #elif and #else: a name is
// written as the definition that the branches the conditions select leave in
// force, as the board's C preprocessor reads the directives brisbc keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "compiled_program.h"
#include "hostrun/tool_folder.h"

namespace brisbc_test {
namespace {

namespace fs = std::filesystem;

// The names a board's own headers define, in a header the build includes
// and in one that only it includes.
constexpr int kSections = 11;
std::string BoardHeader() {
  std::string text =
      "/* A board's own names, beside the target header. */\n"
      "#ifndef BOARD_H\n#define BOARD_H\n"
      "#include \"Pins.H\"\n"
      "#define fastclock\n"
      "#define led \\\n  3\n"
      "#if LEDS > 1\n#define twoleds\n#endif\n"
      "/* #define commented */\n"
      "#define gone\n#undef gone\n";
  for (int i = 0; i < kSections; ++i) text += "#define hd" + std::to_string(i) + "\n";
  return text + "#endif\n";
}
std::string PinsHeader() {
  std::string text = "#define spare 1\n";
  for (int i = 0; i < kSections; ++i) text += "#define hn" + std::to_string(i) + " 2\n";
  return text;
}

// brisbc installed as the build's is, with those headers in its Include
// folder beside the target header; made once for the test program.
const std::string& BoardBrisbc() {
  static Scratch folder;
  static const std::string program = [] {
    const fs::path stage = fs::path(BRISBC_PATH).parent_path();
    const fs::path root(folder.Dir());
    std::error_code ec;
    fs::create_hard_link(BRISBC_PATH, root / "brisbc", ec);
    if (ec) fs::copy_file(BRISBC_PATH, root / "brisbc");
    for (const char* name : {"libmodcatalog.so", "libargcheck.so", "Def"})
      fs::create_symlink(stage / name, root / name);
    fs::create_directory(root / "Include");
    folder.Write("Include/_Header16.H", hostrun::FileText(std::string(BRISBC_TARGET_INCLUDE) + "/_Header16.H"));
    folder.Write("Include/Board.h", BoardHeader());
    // Read-only: the build does not include it itself, only Board.h does.
    folder.Write("Include/Pins.H", PinsHeader());
    ::chmod(folder.Path("Include/Pins.H").c_str(), 0444);
    return (root / "brisbc").string();
  }();
  return program;
}

TEST(ConditionalDefines, TheBranchTheConditionSelectsLeavesItsDefinitionInForce) {
  const struct {
    const char* directives;  // before "r = RATE"
    const char* statement;   // its C
  } cases[] = {
      {"#define FAST 1\n#if FAST\n#define RATE 9\n#else\n#undef RATE\n#define RATE 3\n#endif\n", "r=9;"},
      {"#define FAST 0\n#if FAST\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r=3;"},
      {"#define RATE 5\n#ifdef RATE\n#undef RATE\n#define RATE 6\n#endif\n", "r=6;"},
      {"#define RATE 5\n#ifndef RATE\n#undef RATE\n#define RATE 6\n#endif\n", "r=5;"},
      {"#define RATE 5\n#if 1\n#if 0\n#undef RATE\n#endif\n#elif 1\n#undef RATE\n#define RATE 1\n#endif\n", "r=5;"},
  };
  for (const auto& k : cases) {
    CompiledProgram p(std::string("Dim r As Byte\n") + k.directives + "Sub Main()\n    r = RATE\nEnd Sub\n");
    EXPECT_EQ(p.c.run.err, p.Errors({})) << k.directives;
    EXPECT_EQ(p.Statements(), std::vector<std::string>{k.statement}) << k.directives;
  }
}

// A name the board's headers define, or may define, is tested as the C
// preprocessor has it after them.
TEST(ConditionalDefines, ANameOfTheBoardsHeadersIsTestedAsTheyLeaveIt) {
  const std::string unknown =
      " : whether the board's C compiler or headers define it is not known here: #define or #undef it before the test";
  const struct {
    const char* directives;  // before Main
    const char* statement;   // Main's one statement
    const char* c;           // its C, without an error
    int errorLine;
    std::string error;
  } cases[] = {
      {"#ifdef fastclock\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r = RATE", "r=9;", 0, ""},
      {"#ifndef led\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r = RATE", "r=3;", 0, ""},
      {"#ifdef spare\n#undef RATE\n#define RATE 9\n#endif\n", "r = RATE", "r=9;", 0, ""},
      {"#ifdef led\nDim q As Byte\n#endif\n", "q = 1", "q=1;", 0, ""},
      {"#ifdef twoleds\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r = RATE", "", 2, "twoleds" + unknown},
      {"#ifndef Int\n#define RATE 9\n#endif\n", "r = 1", "", 2, "Int" + unknown},
  };
  for (const auto& k : cases) {
    CompiledProgram p(std::string("Dim r As Byte\n") + k.directives + "Sub Main()\n    " + k.statement + "\nEnd Sub\n",
                      {}, BoardBrisbc());
    if (k.errorLine) {
      EXPECT_EQ(p.c.run.err, p.Errors({{k.errorLine, k.error}})) << k.directives;
      continue;
    }
    EXPECT_EQ(p.c.run.err, p.Errors({})) << k.directives;
    EXPECT_EQ(p.Statements(), std::vector<std::string>{k.c}) << k.directives;
  }
}

// What the headers leave undefined, or never define outside a comment, stays
// undefined; the program's own #undef and #define outweigh them.
TEST(ConditionalDefines, WhatTheHeadersLeaveUndefinedAndWhatTheProgramChangesStandsAsTheyLeaveIt) {
  const struct {
    const char* directives;
    const char* c;
  } cases[] = {
      {"#ifdef gone\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r=3;"},
      {"#ifdef commented\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r=3;"},
      {"#undef fastclock\n#ifdef fastclock\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r=3;"},
      {"#define Int\n#ifdef Int\n#define RATE 9\n#else\n#define RATE 3\n#endif\n", "r=9;"},
  };
  for (const auto& k : cases) {
    CompiledProgram p(std::string("Dim r As Byte\n") + k.directives + "Sub Main()\n    r = RATE\nEnd Sub\n", {},
                      BoardBrisbc());
    EXPECT_EQ(p.c.run.err, p.Errors({})) << k.directives;
    EXPECT_EQ(p.Statements(), std::vector<std::string>{k.c}) << k.directives;
  }
}

// Which branch a condition over a variable selects is the board's to know:
// what it defines under it is refused, what lies beside it is not.
TEST(ConditionalDefines, ADefinitionUnderAConditionThatIsNoConstantIsRefusedAtItsLine) {
  CompiledProgram p(
      "Dim r As Byte\n"
      "#if r\n"
      "#define RATE 9\n"  // 3
      "#elif 0\n"
      "#else\n"
      "#undef RATE\n"  // 6
      "#endif\n"
      "#if 0\n"
      "#if r\n"
      "#define RATE 2\n"  // 10: dropped whatever r is
      "#endif\n"
      "#endif\n"
      "Sub Main()\n"
      "    r = 1\n"
      "End Sub\n");
  const std::string message =
      "a #define or #undef under a condition that is no constant leaves the definition in force unknown: write the "
      "#if or #elif with constants";
  EXPECT_EQ(p.c.run.err, p.Errors({{3, message}, {6, message}}));
}

// A program of random nestings of the directives, its names' definitions
// worked out apart from the compiler as the C preprocessor reads them: each
// branch sees the names in force where its block began, and the first branch
// whose condition holds leaves its own after #endif. The board's headers
// define "hd" and "hn" before the program's first line.
class NestingProgram {
 public:
  explicit NestingProgram(unsigned seed) : random_(seed) {}

  struct Use {
    int marker;
    std::optional<std::string> c;  // the statement's C where the branch is compiled
  };

  std::string Source() {
    std::string global = "Dim r As Byte, k As Byte, f As Float, s As String * 20, m As Word\n";
    State state = HeaderNames();
    Block(global, state, 0, true, "0", false);
    std::string main = "Sub Main()\n";
    UseEach(main, state, true, "0");
    for (int section = 1; section < kSections; ++section) {
      State inside = HeaderNames();
      Block(main, inside, 0, true, std::to_string(section), true);
      UseEach(main, inside, true, std::to_string(section));
    }
    return global + main + "End Sub\n";
  }
  const std::vector<Use>& Uses() const { return uses_; }

 private:
  enum Kind { kInteger, kCharacter, kFloat, kText, kBare };
  struct Definition {
    Kind kind;
    std::string value;  // as the #define line writes it
  };
  using State = std::map<std::string, Definition>;  // the names defined, by their base name
  static constexpr const char* kNames[] = {"v", "w", "c", "x", "t", "fa", "fb", "hd", "hn"};
  static constexpr int kNameCount = static_cast<int>(std::size(kNames));
  static State HeaderNames() { return {{"hd", {kBare, ""}}, {"hn", {kBare, ""}}}; }

  static Kind KindOf(const std::string& base) {
    if (base == "v" || base == "w") return kInteger;
    if (base == "c") return kCharacter;
    if (base == "x") return kFloat;
    if (base == "t") return kText;
    return kBare;
  }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  std::string NewValue(Kind kind) {
    const int n = Pick(40);
    switch (kind) {
      case kInteger: return std::to_string(n);
      case kCharacter: return "\"" + std::string(1, static_cast<char>('a' + n % 26)) + "\"c";
      case kFloat: return std::to_string(n) + ".5";
      case kText: return "\"" + std::string(1, static_cast<char>('A' + n % 26)) + std::to_string(n) + "\"";
      case kBare: return Pick(2) ? "" : std::to_string(n % 2);
    }
    return "";
  }

  // The C of "m = <marker>" and then of the use of `base`.
  void AddUse(std::string& out, const State& state, bool live, const std::string& base, const std::string& suffix) {
    const Definition& d = state.at(base);
    const int marker = static_cast<int>(uses_.size());
    static const std::map<Kind, std::string> target = {{kInteger, "r"}, {kCharacter, "k"}, {kFloat, "f"}, {kText, "s"}};
    out += "    m = " + std::to_string(marker) + "\n    " + target.at(d.kind) + " = " + base + suffix + "\n";
    std::optional<std::string> c;
    if (live) {
      switch (d.kind) {
        case kInteger: c = "r=" + d.value + ";"; break;
        case kCharacter: c = "k='" + d.value.substr(1, 1) + "';"; break;
        case kFloat: c = "f=" + d.value + ";"; break;
        default: c = "s[0]='" + d.value.substr(1, 1) + "';"; break;
      }
    }
    uses_.push_back({marker, c});
  }

  void UseEach(std::string& out, const State& state, bool live, const std::string& suffix) {
    for (const auto& [base, d] : state)
      if (d.kind != kBare) AddUse(out, state, live, base, suffix);
  }

  // A condition of #if or #elif over the integer names in force, and its value.
  std::string Condition(const State& state, const std::string& suffix, bool& value) {
    std::vector<std::pair<std::string, int>> integers;
    for (const char* name : {"v", "w"})
      if (state.count(name)) integers.push_back({name, std::stoi(state.at(name).value)});
    if (integers.empty() || Pick(4) == 0) {
      value = Pick(2) != 0;
      return value ? "1" : "0";
    }
    const auto& [name, held] = integers[static_cast<std::size_t>(Pick(static_cast<int>(integers.size())))];
    const int other = Pick(2) ? held : Pick(40);
    switch (Pick(3)) {
      case 0: value = held == other; return name + suffix + " = " + std::to_string(other);
      case 1: value = held != other; return name + suffix + " <> " + std::to_string(other);
      default: value = held > other; return name + suffix + " > " + std::to_string(other);
    }
  }

  // A run of items: definitions, removals, uses and nested blocks.
  void Block(std::string& out, State& state, int depth, bool live, const std::string& suffix, bool statements) {
    const int items = 1 + Pick(5);
    for (int i = 0; i < items; ++i) {
      const std::string base = kNames[Pick(kNameCount)];
      switch (Pick(depth < 3 ? 5 : 3)) {
        case 0: {
          // A name defined again is removed first, or it would be declared twice.
          if (state.count(base)) out += "#undef " + base + suffix + "\n";
          const Kind kind = KindOf(base);
          Definition d{kind, NewValue(kind)};
          out += "#define " + base + suffix + (d.value.empty() ? "" : " " + d.value) + "\n";
          state[base] = d;
          break;
        }
        case 1:
          out += "#undef " + base + suffix + "\n";
          state.erase(base);
          break;
        case 2:
          if (statements && state.count(base) && KindOf(base) != kBare) AddUse(out, state, live, base, suffix);
          break;
        default: {
          const State entry = state;
          std::optional<State> chosen;
          const int kind = Pick(3);
          const int elifs = Pick(3);
          const bool withElse = Pick(2) != 0;
          for (int branch = 0; branch <= elifs + (withElse ? 1 : 0); ++branch) {
            bool holds = true;
            if (branch == 0 && kind != 0) {
              const std::string name = kNames[Pick(kNameCount)];
              holds = entry.count(name) == (kind == 1 ? 1u : 0u);
              out += std::string(kind == 1 ? "#ifdef " : "#ifndef ") + name + suffix + "\n";
            } else if (branch <= elifs) {
              out += std::string(branch == 0 ? "#if " : "#elif ") + Condition(entry, suffix, holds) + "\n";
            } else {
              out += "#else\n";
            }
            const bool selected = !chosen && holds;
            State inside = entry;
            Block(out, inside, depth + 1, live && selected, suffix, statements);
            if (selected) chosen = inside;
          }
          out += "#endif\n";
          state = chosen ? *chosen : entry;
          break;
        }
      }
    }
  }

  std::mt19937 random_;
  std::vector<Use> uses_;
};

TEST(ConditionalDefines, RandomNestingsWriteEachNameAsThePreprocessorSelectsIt) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    NestingProgram program(seed);
    const std::string source = program.Source();
    CompiledProgram p(source, {}, BoardBrisbc());
    ASSERT_EQ(p.c.run.err, p.Errors({})) << source;
    const std::vector<std::string> statements = p.Statements();
    std::size_t at = 0;
    for (const NestingProgram::Use& use : program.Uses()) {
      const std::string marker = "m=" + std::to_string(use.marker) + ";";
      while (at < statements.size() && statements[at] != marker) ++at;
      ASSERT_LT(at + 1, statements.size()) << marker << " missing in:\n" << p.c.cText() << "\nof:\n" << source;
      if (use.c) {
        EXPECT_EQ(statements[at + 1].substr(0, use.c->size()), *use.c)
            << "the use after " << marker << " of seed " << seed << " in:\n" << source;
      }
    }
  }
}

}  // namespace
}  // namespace brisbc_test
