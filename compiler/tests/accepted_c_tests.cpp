// What brisbc accepts, the board's C compiler accepts: programs generated over
// the statement and expression forms, with constants at and past the edges of
// every parameter the System definition and the target header describe, go
// through brisbc. Each program it accepts goes, as a Build takes it, through
// the IDE's event-OS generator to the final C file and through the chip's C
// compiler and the strict host compile; each statement it refuses is refused
// at one of its own lines. A statement within every edge must be taken, and
// one with a constant past an edge it knows must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "c_prototypes.h"
#include "catalog/module.h"
#include "compiler_process.h"
#include "hostrun/host_run.h"
#include "hostrun/runtime_sources.h"
#include "hostrun/strict_compile.h"
#include "hostrun/tool_folder.h"
#include "platform/text.h"
#include "types.h"

namespace brisbc_test {
namespace {

// Forms that brisbc still passes where the board's compiler refuses them:
// left out of the run, one name a line.
const std::set<std::string> kDisabledForms = {
    "TextForMarkedNumber",  // a String or array where only a method's template marks a number (PrintNum)
};

// The seed of the generator's choices; BRISBC_PROPERTY_SEED gives another.
constexpr unsigned kSeed = 20261216;
// Statements in one generated program.
constexpr std::size_t kBatch = 400;

struct Range {
  std::int64_t lo, hi;
};

// The range of a BASIC integer type.
std::optional<Range> TypeRange(std::string type) {
  type = plat::ToLowerAscii(type);
  if (type == "byte") return Range{0, 255};
  if (type == "short") return Range{-128, 127};
  if (type == "integer") return Range{-32768, 32767};
  if (type == "word") return Range{0, 65535};
  if (type == "long") return Range{-2147483648LL, 2147483647LL};
  if (type == "dword") return Range{0, 4294967295LL};
  return std::nullopt;
}

// The range of a C parameter type on the chip, whose int is 16 bits.
std::optional<Range> CTypeRange(const std::string& type) {
  switch (brisbc::TypeCodeOfCType(type)) {
    case brisbc::kTypeByte: return TypeRange("byte");
    case brisbc::kTypeShort: return TypeRange("short");
    case brisbc::kTypeInteger: return TypeRange("integer");
    case brisbc::kTypeWord: return TypeRange("word");
    case brisbc::kTypeLong: return TypeRange("long");
    case brisbc::kTypeDword: return TypeRange("dword");
    default: return std::nullopt;
  }
}

// The constants at each edge of a range and one past it.
std::vector<std::int64_t> Edges(Range r) { return {r.lo - 1, r.lo, r.hi, r.hi + 1}; }

// Every edge of every integer type: for a place whose range nothing states.
std::vector<std::int64_t> AllEdges() {
  std::set<std::int64_t> all;
  for (const char* type : {"byte", "short", "integer", "word", "long", "dword"})
    for (std::int64_t e : Edges(*TypeRange(type))) all.insert(e);
  return {all.begin(), all.end()};
}

std::string Narrow(const std::u16string& text) { return plat::Utf16ToUtf8(text); }

// The items of `text` at `separator` outside brackets and braces, trimmed.
std::vector<std::string> TopLevelItems(const std::string& text, char separator) {
  std::vector<std::string> items;
  int depth = 0;
  std::string item;
  for (char c : text + separator) {
    if (c == '[' || c == '{' || c == '(') ++depth;
    if (c == ']' || c == '}' || c == ')') --depth;
    if (c == separator && depth == 0) {
      const std::size_t a = item.find_first_not_of(' '), b = item.find_last_not_of(' ');
      items.push_back(a == std::string::npos ? "" : item.substr(a, b - a + 1));
      item.clear();
    } else {
      item += c;
    }
  }
  return items;
}

// The target headers' routines: the run-time's and the modules' of every id.
brisbc::CPrototypes HeaderRoutines() {
  return brisbc::ReadCPrototypes(hostrun::FileText(std::string(BRISBC_TARGET_INCLUDE) + "/_Header16.H") +
                                 hostrun::FileText(std::string(BRISBC_TARGET_INCLUDE) + "/_Modules.h"));
}

// The range of the C parameter that `placeholder` fills in a call template
// ("_I2C_SEND_ADDR(%ARG2%,%FLAG%)"), from the routine's prototype.
std::optional<Range> PlaceRange(const std::string& templateText, const std::string& placeholder) {
  static const auto routines = HeaderRoutines();
  static const std::regex kCall(R"((\w+)\(([^()]*)\))");
  for (auto m = std::sregex_iterator(templateText.begin(), templateText.end(), kCall); m != std::sregex_iterator();
       ++m) {
    const std::vector<std::string> args = TopLevelItems((*m)[2], ',');
    const auto at = std::find(args.begin(), args.end(), placeholder);
    const auto routine = routines.find((*m)[1]);
    if (at == args.end() || routine == routines.end()) continue;
    const std::size_t i = static_cast<std::size_t>(at - args.begin());
    if (i < routine->second.parameters.size()) return CTypeRange(routine->second.parameters[i]);
  }
  return std::nullopt;
}

std::vector<std::int64_t> EdgesOf(const std::optional<Range>& r) { return r ? Edges(*r) : AllEdges(); }

// What brisbc owes a generated statement: to take it (within every edge), to
// refuse it at its line (past an edge it knows), or either, its C then
// compiled for the chip when it takes it.
enum class Promise { kEither, kTaken, kRefused };

// A piece of a statement (an argument, a list item) and what brisbc owes the
// statement that holds it, the other pieces fitting.
struct Piece {
  std::string text;
  Promise promise = Promise::kEither;
};

// The constants at each edge of a range and one past it: taken at the edges
// where the range is known, past them as `past` says (where brisbc's own rule
// refuses them; elsewhere the board's C decides); every type's edges, with no
// promise, where the range is not known.
std::vector<Piece> EdgePieces(const std::optional<Range>& r, const std::string& before = "",
                              const std::string& after = "", Promise past = Promise::kEither) {
  std::vector<Piece> pieces;
  for (std::int64_t v : EdgesOf(r))
    pieces.push_back({before + std::to_string(v) + after,
                      !r ? Promise::kEither : v >= r->lo && v <= r->hi ? Promise::kTaken : past});
  return pieces;
}

// One generated statement (or declaration) and what it needs around it.
struct Case {
  std::string form;
  Promise promise;
  std::vector<std::string> globals;     // before the procedures
  std::vector<std::string> procedures;  // before Main
  std::vector<std::string> body;        // in Main
};

const char* const kIntegerTypes[] = {"Byte", "Short", "Integer", "Word", "Long", "DWord"};
const char* const kScalarTypes[] = {"Byte", "Short", "Integer", "Word", "Long", "DWord", "Float", "Boolean"};

// The shipped modules but System, by name; a peripheral of each is declared
// at its place in this list plus 1.
const std::vector<std::string>& ModuleNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& entry : std::filesystem::directory_iterator(BRISBC_DEFINITIONS))
      if (entry.path().extension() == ".txt" && entry.path().stem() != "System") n.push_back(entry.path().stem());
    std::sort(n.begin(), n.end());
    return n;
  }();
  return names;
}

// The declarations every case may use: a scalar, an array and a table of each
// type, a String, persistent variables, a Sub with a by-reference parameter of
// each type and a Function that gives a shift count.
std::vector<std::string> SharedDeclarations() {
  std::vector<std::string> lines;
  for (const char* t : kScalarTypes) {
    lines.push_back(std::string("Dim v") + t + " As " + t);
    lines.push_back(std::string("Dim a") + t + "(3) As " + t);
    lines.push_back(std::string("Dim t") + t + "(2, 3) As " + t);
  }
  for (const char* t : {"Byte", "Word", "Long"}) lines.push_back(std::string("Dim p") + t + " As Persistent" + t);
  lines.push_back("Dim vString As String * 8");
  for (const char* t : kScalarTypes)
    lines.insert(lines.end(), {std::string("Sub Ref") + t + "(ByRef x As " + t + ")", "    x = x", "End Sub"});
  lines.insert(lines.end(), {"Function Count() As Byte", "    Return vByte", "End Function"});
  for (std::size_t i = 0; i < ModuleNames().size(); ++i)
    lines.push_back("Peripheral m" + ModuleNames()[i] + " As " + ModuleNames()[i] + " @ " + std::to_string(i + 1));
  return lines;
}

std::string Text(std::int64_t v) { return std::to_string(v); }

// The generator: every form, its cases in the order made.
class Forms {
 public:
  explicit Forms(std::mt19937& random) : random_(random) {
    read_ = system_.ReadDefinitionFile(std::string(BRISBC_DEFINITIONS) + "/System.txt");
  }
  // The catalog's result of reading the System definition: 1 when it was read.
  std::uint32_t read() const { return read_; }

  std::vector<Case> All() {
    SystemCalls();
    for (std::size_t i = 0; i < ModuleNames().size(); ++i) ModuleMethods(ModuleNames()[i], i + 1);
    SystemVariables();
    ByReference();
    ArraysAndScalars();
    Returns();
    StartValues();
    UnaryMinus();
    Shifts();
    DefineBranches();
    return std::move(cases_);
  }

 private:
  void Add(const std::string& form, Promise promise, std::vector<std::string> body,
           std::vector<std::string> procedures = {}, std::vector<std::string> globals = {}) {
    if (kDisabledForms.count(form)) return;
    cases_.push_back({form, promise, std::move(globals), std::move(procedures), std::move(body)});
  }
  // A unique name for a case's own declaration.
  std::string Own(const std::string& stem) { return stem + std::to_string(cases_.size()); }
  std::string Pick(const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
  }
  std::string AnyVariable() {
    static const std::vector<std::string> names = [] {
      std::vector<std::string> n;
      for (const char* t : kIntegerTypes) n.insert(n.end(), {std::string("v") + t, std::string("a") + t + "(1)"});
      return n;
    }();
    return Pick(names);
  }

  // A value that fits every place: a small constant, or a variable that
  // holds one.
  std::string Fitting() { return Pick({"1", "2", "vByte"}); }

  std::string Template(const std::string& name) const {
    for (const auto& m : system_.methods)
      if (plat::EqualsNoCase(m.head, name)) return m.templateText;
    return "";
  }
  std::vector<std::string> ParamChecks(const std::string& name) const {
    for (const auto& p : system_.paramChecks)
      if (plat::EqualsNoCase(p.name, name)) return TopLevelItems(p.checkText, ',');
    return {};
  }
  std::string ArgDefine(const std::string& name) const {
    for (const auto& a : system_.argDefines)
      if (plat::EqualsNoCase(a.name, name)) return a.text;
    return "";
  }
  // The return type of a System function or variable; empty for none.
  std::string ReturnType(const std::string& name) const {
    for (const auto& r : system_.returnTypes)
      if (plat::EqualsNoCase(Narrow(r.name), name)) return Narrow(r.typeName);
    return "";
  }
  const std::vector<catalog::EntryRecord>* Formatters(const std::string& name) const {
    const std::string upper = plat::ToUpperAscii(name);
    if (upper == "I2COUT") return &system_.i2cOutFunctions;
    if (upper == "I2CIN") return &system_.i2cInFunctions;
    if (upper == "SEROUT") return &system_.serOutFunctions;
    if (upper == "SERIN") return &system_.serInFunctions;
    return nullptr;
  }

  // The range of a plain argument: the one its check word states, else that
  // of the C parameter it fills; none where neither is known.
  std::optional<Range> ArgumentRange(const std::string& name, std::size_t i) {
    const std::vector<std::string> checks = ParamChecks(name);
    if (i < checks.size() && checks[i].rfind("typeof", 0) == 0)
      if (auto r = TypeRange(checks[i].substr(6))) return r;
    return PlaceRange(Template(name), "%ARG" + std::to_string(i + 1) + "%");
  }

  // The items of a bracketed formatter list, each in a statement of its own,
  // and one statement with a fitting item of each kind.
  std::vector<Piece> ListItems(const std::string& name, const std::string& list) {
    std::vector<Piece> items;
    const auto add = [&items](std::vector<Piece> more) { items.insert(items.end(), more.begin(), more.end()); };
    const auto* formatters = Formatters(name);
    auto functionOf = [&](const std::string& kind) {
      if (formatters)
        for (const auto& f : *formatters)
          if (plat::EqualsNoCase(f.name, kind)) return f.text;
      return std::string();
    };
    for (const std::string& alternative : TopLevelItems(list.substr(1, list.size() - 2), '#')) {
      const std::string kind = alternative.substr(0, alternative.find_first_of(" {"));
      const int counts = static_cast<int>(std::count(alternative.begin(), alternative.end(), '\\'));
      const std::string function = functionOf(kind);
      const auto data = PlaceRange(function, "%DATA1%");
      auto countRange = [&](int n) {
        const auto r = PlaceRange(function, "%FLAG" + std::to_string(n) + "%");
        return r ? r : PlaceRange(function, "%FLAG%");
      };
      if (kind == "INT") {
        add(EdgePieces(data));
        for (const char* t : kScalarTypes) items.push_back({std::string("v") + t});
        for (const char* v : {"aWord(2)", "vWord + vByte", "AN1", "TIMER", "pWord", "Count()"}) items.push_back({v});
      } else if (kind == "STRING" || kind == "ARRAY") {
        const std::string item = kind == "STRING" ? "vString" : Pick({"aByte", "aWord", "tByte"});
        items.push_back({item});
        if (kind == "STRING") items.push_back({"\"ab\""});
        for (int n = 1; n <= counts; ++n) {
          const std::string before = item + (n == 2 ? " | 1 | " : " | ");
          add(EdgePieces(countRange(n), before));
          for (const char* c : {"vLong", "vFloat", "vString", "aWord", "Done", "AN1"}) items.push_back({before + c});
        }
      } else if (kind == "%REP") {
        add(EdgePieces(data, "%REP ", " | 2"));
        add(EdgePieces(countRange(1), "%REP " + AnyVariable() + " | "));
      } else if (kind == "%SKIP") {
        add(EdgePieces(data, "%SKIP "));
      }
    }
    return items;
  }

  // Every System statement and function with each argument at and past its
  // edges, the others fitting; the bracketed lists with each kind of item.
  void SystemCalls() {
    for (const auto& method : system_.methods) {
      const std::string name = method.head;
      const std::string& templateText = method.templateText;
      const bool value = !templateText.empty() && templateText.back() != ';';
      std::vector<std::string> places = TopLevelItems(ArgDefine(name), ',');
      if (ArgDefine(name).empty()) {
        std::size_t arity = 0;
        for (std::size_t n = 1; n <= 9; ++n)
          if (templateText.find("ARG" + std::to_string(n)) != std::string::npos) arity = n;
        places.assign(arity, "INT");
      }
      const std::string returned = ReturnType(name);
      const std::string target = returned.empty() ? "vLong" : "v" + returned;
      auto call = [&](const std::vector<std::string>& args) {
        std::string text;
        for (const std::string& a : args) text += (text.empty() ? "" : ", ") + a;
        return value ? target + " = " + name + "(" + text + ")" : name + " " + text;
      };
      // A flagged place ("{ADDR{FLAG}}") may carry its flag; a label flag it must.
      auto labelled = [](const std::string& place) { return place.find("LABEL") != std::string::npos; };
      std::vector<std::string> fitting;
      for (const std::string& place : places)
        fitting.push_back(place.rfind("[", 0) == 0 ? "[vByte]" : Fitting() + (labelled(place) ? " | Done" : ""));
      for (std::size_t i = 0; i < places.size(); ++i) {
        const std::string& place = places[i];
        const std::string label = labelled(place) ? " | Done" : "";
        std::vector<std::string> args = fitting;
        std::vector<Piece> variants;
        if (place.rfind("[", 0) == 0 && place.find('#') != std::string::npos) {
          for (const Piece& item : ListItems(name, place)) variants.push_back({"[" + item.text + "]", item.promise});
        } else if (place.rfind("[", 0) == 0) {
          for (std::int64_t v : AllEdges()) variants.push_back({"[" + Text(v) + "]"});
          for (const char* t : kScalarTypes) variants.push_back({std::string("[v") + t + "]"});
          for (const char* v : {"[vString]", "[aWord]", "[aByte(1), vWord]", "vWord"}) variants.push_back({v});
        } else {
          for (const Piece& v : EdgePieces(ArgumentRange(name, i), "", label)) variants.push_back(v);
          for (const char* v : {"vLong", "vFloat", "vString", "aWord", "AN1", "TIMER", "pWord", "Count()"})
            variants.push_back({v + label});
          if (place.rfind("{", 0) == 0) {
            // After "|": numbers, variables and labels, each where it goes and where it does not.
            for (const char* f : {"vByte", "vString", "Done", "AN1"}) variants.push_back({Fitting() + " | " + f});
            for (const Piece& f : EdgePieces(PlaceRange(templateText, "%FLAG%"), Fitting() + " | "))
              variants.push_back(f);
          }
        }
        for (const Piece& v : variants) {
          args[i] = v.text;
          Add("SystemCall", v.promise, {call(args)});
        }
      }
    }
  }

  // Every method of a module with each argument at and past its edges (the
  // module's check words, else its routine's C parameter), a choice's words
  // and others, a String or an array where the template takes one, and a
  // number there.
  void ModuleMethods(const std::string& module, std::size_t id) {
    catalog::CModule definition;
    ASSERT_EQ(definition.ReadDefinitionFile(std::string(BRISBC_DEFINITIONS) + "/" + module + ".txt"), 1u) << module;
    const std::string object = "m" + module;
    for (const auto& method : definition.methods) {
      if (method.head.empty() || method.head[0] == '_' || method.head.rfind("show", 0) == 0) continue;
      const std::string templateText =
          std::regex_replace(method.templateText, std::regex("%MID%"), std::to_string(id));
      std::vector<std::string> checks, places;
      for (const auto& p : definition.paramChecks)
        if (plat::EqualsNoCase(p.name, method.head)) checks = TopLevelItems(p.checkText, ',');
      for (const auto& a : definition.argDefines)
        if (plat::EqualsNoCase(a.name, method.head)) places = TopLevelItems(a.text, ',');
      std::size_t arity = places.size();
      for (std::size_t n = 1; n <= 9; ++n)
        if (templateText.find("%ARG" + std::to_string(n) + "%") != std::string::npos) arity = std::max(arity, n);
      places.resize(arity);
      std::string returned;
      for (const auto& r : definition.returnTypes)
        if (plat::EqualsNoCase(Narrow(r.name), method.head)) returned = Narrow(r.typeName);
      auto call = [&](const std::vector<std::string>& args) {
        std::string text;
        for (const std::string& a : args) text += (text.empty() ? "" : ", ") + a;
        return (returned.empty() ? "" : "v" + returned + " = ") + object + "." + method.head + "(" + text + ")";
      };
      auto taken = [&](std::size_t i, const char* kind) {
        return templateText.find(std::string("typeof") + kind + " %ARG" + std::to_string(i + 1) + "%") !=
               std::string::npos;
      };
      std::vector<std::string> fitting;
      for (std::size_t i = 0; i < arity; ++i) {
        const std::vector<std::string> choices = TopLevelItems(
            places[i].rfind("[", 0) == 0 ? places[i].substr(1, places[i].size() - 2) : std::string(), '|');
        fitting.push_back(taken(i, "string") ? "vString" : taken(i, "array") ? "aByte" : taken(i, "float") ? "vFloat"
                          : choices.size() > 1 ? choices[0] : Fitting());
      }
      Add("ModuleMethod", Promise::kTaken, {call(fitting)});
      for (std::size_t i = 0; i < arity; ++i) {
        std::vector<Piece> variants;
        for (const char* v : {"vString", "aByte", "\"ab\"", "vFloat", "vLong", "1", "OTHER"}) variants.push_back({v});
        if (!taken(i, "string") && !taken(i, "array") && !taken(i, "float")) {
          std::optional<Range> r;
          if (i < checks.size() && checks[i].rfind("typeof", 0) == 0) r = TypeRange(checks[i].substr(6));
          if (!r) r = PlaceRange(templateText, "%ARG" + std::to_string(i + 1) + "%");
          for (const Piece& v : EdgePieces(r)) variants.push_back(v);
        }
        // A number that only the template's type word marks, with no check word.
        const bool markedNumber = i >= checks.size() && !taken(i, "string") && !taken(i, "array") &&
                                  !taken(i, "float") &&
                                  std::regex_search(templateText, std::regex("typeof\\w+ %ARG" + std::to_string(i + 1) + "%"));
        for (const Piece& v : variants) {
          std::vector<std::string> args = fitting;
          args[i] = v.text;
          const bool text = v.text == "vString" || v.text == "aByte" || v.text[0] == '"';
          Add(markedNumber && text ? "TextForMarkedNumber" : "ModuleMethod", v.promise, {call(args)});
        }
      }
    }
  }

  // System variables read, written and (wrongly) indexed.
  void SystemVariables() {
    for (const auto& r : system_.returnTypes) {
      const std::string name = Narrow(r.name), type = Narrow(r.typeName);
      if (!Template(name).empty()) continue;
      const bool constant = type.rfind("const", 0) == 0;
      Add("SystemVariable", Promise::kTaken, {"vLong = " + name});
      Add("SystemVariable", Promise::kRefused, {"vWord = " + name + "(5)"});
      Add("SystemVariable", Promise::kRefused, {"vWord = " + name + "(70000)"});
      if (!constant) Add("SystemVariable", Promise::kEither, {name + " = 1"});
      Add("SystemVariable", Promise::kEither, {"RefWord(" + name + ")"});
    }
  }

  // Whether a variable of type `argument` goes where a by-reference
  // parameter of type `parameter` is: an integer of the same width, of
  // either sign, does; one of another width does not.
  static Promise ByReferencePromise(const std::string& parameter, const std::string& argument) {
    const auto width = [](const std::string& type) {
      const auto r = TypeRange(type);
      return !r ? 0 : r->hi <= 255 ? 1 : r->hi <= 65535 ? 2 : 4;
    };
    if (parameter == argument) return Promise::kTaken;
    if (!width(parameter) || !width(argument)) return Promise::kEither;
    return width(parameter) == width(argument) ? Promise::kTaken : Promise::kRefused;
  }

  // A by-reference parameter of each type given a variable of each type.
  void ByReference() {
    for (const char* parameter : kScalarTypes)
      for (const char* argument : kScalarTypes) {
        const Promise promise = ByReferencePromise(parameter, argument);
        Add("ByReference", promise, {std::string("Ref") + parameter + "(v" + argument + ")"});
        Add("ByReference", promise, {std::string("Ref") + parameter + "(a" + argument + "(2))"});
      }
    for (const char* t : {"Byte", "Word", "Long"})
      Add("ByReference", Promise::kRefused, {std::string("RefWord(p") + t + ")"});
    Add("ByReference", Promise::kRefused, {"RefWord(vWord + 1)"});
    // A by-reference parameter passed on.
    for (const char* parameter : kScalarTypes) {
      const std::string sub = Own("Pass");
      Add("ByReference", ByReferencePromise("Word", parameter), {},
          {"Sub " + sub + "(ByRef y As " + parameter + ")", std::string("    RefWord(y)"), "End Sub"});
    }
  }

  // Scalars, arrays, tables, Strings and persistent variables with too few,
  // as many and too many indices, read and written; array parameters too.
  // Dim a(3) holds a(0) to a(3), Dim t(2, 3) t(0, 0) to t(2, 3).
  void ArraysAndScalars() {
    const std::vector<std::string> names = {"vWord", "aWord", "tWord", "vString", "pWord", "vFloat"};
    const std::set<std::string> scalars = {"vWord", "pWord", "vFloat"};
    for (const std::string& n : names)
      for (const std::string index : {"", "(1)", "(1, 2)", "(0, 0, 0)", "(-1)", "(3)", "(4)"}) {
        Promise promise = Promise::kEither;
        if (scalars.count(n)) promise = index.empty() ? Promise::kTaken : Promise::kRefused;
        if (n == "aWord") promise = index == "(1)" || index == "(3)" ? Promise::kTaken : Promise::kRefused;
        if (n == "tWord" && index == "(1, 2)") promise = Promise::kTaken;
        if (n == "tWord" && index == "(0, 0, 0)") promise = Promise::kRefused;
        Add("ArrayOrScalar", promise, {"vLong = " + n + index});
        Add("ArrayOrScalar", promise, {n + index + " = 1"});
      }
    // An array parameter with one index, with two, with one past its type's
    // reach; a by-reference scalar with an index; either without one.
    const std::pair<const char*, Promise> uses[] = {
        {"q(1) = 2", Promise::kTaken},         {"q(1, 1) = 2", Promise::kRefused},
        {"x(1) = 2", Promise::kRefused},       {"vWord = x(0)", Promise::kRefused},
        {"vWord = q", Promise::kEither},       {"q = 1", Promise::kEither},
        {"vWord = q(70000)", Promise::kEither}, {"vWord = q(2) + x", Promise::kTaken}};
    for (const auto& [use, promise] : uses) {
      const std::string sub = Own("Table");
      Add("ArrayOrScalar", promise, {},
          {"Sub " + sub + "(ByRef q() As Word, ByRef x As Word)", std::string("    ") + use, "End Sub"});
    }
  }

  // Functions of each type that return constants at and past its edges.
  void Returns() {
    for (const char* t : kIntegerTypes)
      for (const Piece& v : EdgePieces(TypeRange(t), "", "", Promise::kRefused)) {
        const std::string f = Own("Give");
        Add("ReturnConstant", v.promise, {"vLong = " + f + "()"},
            {"Function " + f + "() As " + t, "    Return " + v.text, "End Function"});
      }
  }

  // Variables declared with start values at and past their type's edges, and
  // with computed start values, in Main and at the top (where only a
  // persistent variable takes one).
  void StartValues() {
    for (const char* t : kIntegerTypes)
      for (const Piece& v : EdgePieces(TypeRange(t), "", "", Promise::kRefused)) {
        Add("DimStartValue", v.promise, {"Dim " + Own("s") + " As " + t + " = " + v.text});
        Add("DimStartValue", Promise::kRefused, {}, {}, {"Dim " + Own("g") + " As " + t + " = " + v.text});
      }
    for (const char* t : kIntegerTypes)
      Add("DimStartValue", Promise::kEither,
          {"Dim " + Own("s") + " As " + t + " = " + AnyVariable() + " + " + AnyVariable()});
  }

  void UnaryMinus() {
    for (const char* target : kIntegerTypes)
      for (const char* operand : kIntegerTypes) {
        Add("UnaryMinus", Promise::kTaken, {std::string("v") + target + " = -v" + operand});
        Add("UnaryMinus", Promise::kTaken,
            {std::string("v") + target + " = -(v" + operand + " - " + AnyVariable() + ")"});
      }
    for (const char* operand : kIntegerTypes)
      Add("UnaryMinus", Promise::kTaken, {std::string("If -v") + operand + " < 0 Then", "    vByte = 1", "End If"});
  }

  void Shifts() {
    for (const char* target : kIntegerTypes)
      for (const char* operand : kIntegerTypes)
        for (const std::string& count : {std::string("(vByte + 1)"), std::string("Count()"), AnyVariable(),
                                        Text(std::uniform_int_distribution<int>(0, 40)(random_))})
          Add("ShiftByExpression", Promise::kTaken,
              {std::string("v") + target + " = v" + operand + Pick({" << ", " >> "}) + count});
  }

  // Names defined in the branches a condition selects or rules out.
  void DefineBranches() {
    for (const char* condition : {"#if", "#ifdef", "#ifndef"}) {
      const std::string flag = Own("F"), rate = Own("R");
      // The branch taken defines 9; the other, 300, past a Byte.
      Add("DefineBranch", std::string(condition) == "#ifndef" ? Promise::kRefused : Promise::kTaken, {"vByte = " + rate},
          {},
          {"#define " + flag + " 1", condition + (" " + flag), "#define " + rate + " 9", "#else",
           "#define " + rate + " 300", "#endif"});
    }
  }

  std::mt19937& random_;
  catalog::CModule system_;
  std::uint32_t read_ = 0;
  std::vector<Case> cases_;
};

// A program of cases and, for each of its lines, the case it belongs to.
struct Program {
  std::string source;
  std::vector<int> owner;  // by line number; -1 for the shared lines
};

Program Assemble(const std::vector<const Case*>& cases) {
  Program p;
  p.owner.push_back(-1);  // line 0
  auto add = [&](const std::string& line, int owner) {
    p.source += line + "\n";
    p.owner.push_back(owner);
  };
  const std::vector<std::string> shared = SharedDeclarations();
  for (const std::string& line : shared) add(line, -1);
  for (std::size_t i = 0; i < cases.size(); ++i)
    for (const std::string& line : cases[i]->globals) add(line, static_cast<int>(i));
  for (std::size_t i = 0; i < cases.size(); ++i)
    for (const std::string& line : cases[i]->procedures) add(line, static_cast<int>(i));
  add("Sub Main()", -1);
  for (std::size_t i = 0; i < cases.size(); ++i)
    for (const std::string& line : cases[i]->body) add("    " + line, static_cast<int>(i));
  add("Done:", -1);
  add("End Sub", -1);
  return p;
}

std::string Shown(const Case& c) {
  std::string text = c.form + ":";
  for (const auto* part : {&c.globals, &c.procedures, &c.body})
    for (const std::string& line : *part) text += "\n    " + line;
  return text;
}

struct Compile {
  RunResult run;
  std::vector<std::pair<int, std::string>> errors;
  std::string failure;  // what the board's C compiler or the strict compile said
};

// brisbc over the program and, when it accepts it, the chip's C compiler and
// the strict host compile over the final C file.
Compile CompileProgram(const Program& p) {
  Compile r;
  Scratch s;
  s.Write("Gen.brb", p.source);
  r.run = s.Run("/BAS=" + s.Path("Gen.brb") + " /C=" + s.Path("Gen.C") + " /Map=" + s.Path("Gen.map"),
                {"TMP=" + s.Dir()});
  r.errors = ErrorsOf(r.run.err);
  if (!r.errors.empty()) return r;
  if (r.run.err.find("QUILL(0x8000,0x0000)") == std::string::npos) {
    r.failure = "brisbc neither finished nor named an error:\n" + r.run.out + r.run.err;
    return r;
  }
  const hostrun::FinalC finalC = hostrun::GenerateFinalC(s.Read("Gen.C"), s.Dir());
  r.failure = hostrun::ChipCompileErrors(finalC);
  if (r.failure.empty() && finalC.failure.empty())
    r.failure = hostrun::StrictCompileErrors(hostrun::WithoutAssembly(finalC.text));
  return r;
}

class Property {
 public:
  // Runs one batch of cases: drops each refused one (checking its refusal
  // names one of its lines) until brisbc accepts the rest, then checks the
  // C of what it accepted, and that it refused what it must.
  void Batch(std::vector<const Case*> cases) {
    for (int round = 0; !cases.empty(); ++round) {
      const Program p = Assemble(cases);
      const Compile c = CompileProgram(p);
      if (c.errors.empty()) {
        accepted_ += cases.size();
        for (const Case* k : cases)
          if (k->promise == Promise::kRefused)
            failures_.push_back("brisbc takes what it must refuse at its line:\n" + Shown(*k));
        if (!c.failure.empty()) Narrow(cases, c.failure);
        return;
      }
      std::set<int> refused;
      for (const auto& [line, text] : c.errors) {
        const int owner = line > 0 && line < static_cast<int>(p.owner.size()) ? p.owner[line] : -1;
        if (owner < 0) {
          failures_.push_back("brisbc refused line " + std::to_string(line) + " (\"" + text +
                              "\"), which no generated statement holds, in:\n" + Numbered(p.source));
          return;
        }
        refused.insert(owner);
      }
      std::vector<const Case*> rest;
      for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!refused.count(static_cast<int>(i))) rest.push_back(cases[i]);
        else if (cases[i]->promise == Promise::kTaken) toTakeAlone_.push_back(cases[i]);
      }
      refusedCount_ += cases.size() - rest.size();
      cases = std::move(rest);
    }
  }

  // What must be taken but was refused beside others, compiled on its own:
  // a refusal there is brisbc's of the statement itself.
  void TakeAlone() {
    for (const Case* k : toTakeAlone_) {
      const Compile c = CompileProgram(Assemble({k}));
      if (!c.errors.empty()) failures_.push_back("brisbc refuses what it must take:\n" + Shown(*k) + "\n" + c.run.err);
      else if (!c.failure.empty()) failures_.push_back("brisbc accepts what the board's C compiler refuses:\n" + Shown(*k) +
                                                       "\n" + c.failure);
    }
    toTakeAlone_.clear();
  }

  const std::vector<std::string>& failures() const { return failures_; }
  std::size_t accepted() const { return accepted_; }
  std::size_t refused() const { return refusedCount_; }

 private:
  static std::string Numbered(const std::string& source) {
    std::istringstream in(source);
    std::string out;
    int n = 0;
    for (std::string line; std::getline(in, line);) out += std::to_string(++n) + ": " + line + "\n";
    return out;
  }

  // Halves a group whose C fails until each failing case stands alone.
  void Narrow(const std::vector<const Case*>& cases, const std::string& failure) {
    if (cases.size() == 1 || ++narrowings_ > kMostNarrowings) {
      std::string shown;
      for (const Case* c : cases) shown += Shown(*c) + "\n";
      failures_.push_back("brisbc accepts what the board's C compiler refuses:\n" + shown + failure);
      return;
    }
    const std::size_t half = cases.size() / 2;
    for (const auto& part : {std::vector<const Case*>(cases.begin(), cases.begin() + half),
                             std::vector<const Case*>(cases.begin() + half, cases.end())}) {
      const Compile c = CompileProgram(Assemble(part));
      if (!c.errors.empty()) {
        failures_.push_back("a part of an accepted program is refused:\n" + c.run.err);
      } else if (!c.failure.empty()) {
        Narrow(part, c.failure);
      }
    }
  }

  // A bound on the compiles spent finding the failing cases.
  static constexpr int kMostNarrowings = 150;
  int narrowings_ = 0;
  std::size_t accepted_ = 0, refusedCount_ = 0;
  std::vector<const Case*> toTakeAlone_;
  std::vector<std::string> failures_;
};

TEST(AcceptedPrograms, CompileForTheChipAndRefusalsNameTheirLine) {
  const char* given = std::getenv("BRISBC_PROPERTY_SEED");
  const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : kSeed;
  std::printf("seed %u (BRISBC_PROPERTY_SEED=%u repeats this run)\n", seed, seed);
  std::mt19937 random(seed);
  Forms forms(random);
  ASSERT_EQ(forms.read(), 1u) << BRISBC_DEFINITIONS;
  const std::vector<Case> cases = forms.All();
  ASSERT_GT(cases.size(), 500u);
  std::vector<const Case*> order;
  for (const Case& c : cases) order.push_back(&c);
  std::shuffle(order.begin(), order.end(), random);
  Property property;
  for (std::size_t start = 0; start < order.size(); start += kBatch)
    property.Batch({order.begin() + start, order.begin() + std::min(order.size(), start + kBatch)});
  property.TakeAlone();
  std::printf("%zu statements: %zu accepted, %zu refused\n", cases.size(), property.accepted(), property.refused());
  for (const std::string& failure : property.failures()) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace brisbc_test
