#include <algorithm>
#include <utility>

#include "c_prototypes.h"
#include "catalog_bridge.h"
#include "integer_operations.h"
#include "parser.h"
#include "platform/text.h"
#include "types.h"

namespace brisbc {

namespace {

constexpr int kSetExpressionStart = 3;
// The parameter type of a routine that names none: a Long or a DWord.
constexpr int kWholeNumber = -2;

// Tokens that can neither start nor follow an argument list.
bool EndsNoArgumentList(int kind) {
  switch (kind) {
    case kEof: case kNoSymbol: case kDebugWord: case kQuestion: case kLBracket: case kByval:
    case kByref: case kAs: case kDot: case kSub: case kEvent: case kFunction: case kWhile:
    case kUntil: case kLBrace: case kEnum: case kPeripheral: case kAt: case kConst: case kDim:
      return true;
    default:
      return (kind >= kPlusAssign && kind <= kBackslashAssign) || (kind >= kShort && kind <= kString);
  }
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
bool IsConstantKind(int kind) { return kind == kExprConstant || kind == kExprNamedConstant; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The words of a choice item "[A|B|C]"; none for any other item.
std::vector<std::string> ChoiceWords(std::string_view item) {
  item = TrimBlanks(item);
  if (item.size() < 2 || item.front() != '[' || item.back() != ']' || item.find('|') == std::string_view::npos)
    return {};
  std::vector<std::string> words;
  item = item.substr(1, item.size() - 2);
  for (std::size_t start = 0;;) {
    const std::size_t bar = item.find('|', start);
    const std::string_view word = TrimBlanks(item.substr(start, bar - start));
    if (!word.empty()) words.emplace_back(word);
    if (bar == std::string_view::npos) return words;
    start = bar + 1;
  }
}

// The definition's item at `position`; items are separated by commas
// outside brackets and braces.
std::string_view DefinitionItemAt(std::string_view definition, std::size_t position) {
  int depth = 0;
  std::size_t index = 0, start = 0;
  for (std::size_t i = 0; i <= definition.size(); ++i) {
    const char c = i < definition.size() ? definition[i] : ',';
    if (c == '[' || c == '{') {
      ++depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    } else if (c == ',' && depth == 0) {
      if (index++ == position) return definition.substr(start, i - start);
      start = i + 1;
    }
  }
  return {};
}

std::vector<std::string> ChoiceWordsAt(std::string_view definition, std::size_t position) {
  return ChoiceWords(DefinitionItemAt(definition, position));
}

// An argument whose definition reads "{TIMEOUT{LABEL}}" goes to a label after "|".
BackslashPlace FlagPlaceAt(std::string_view definition, std::size_t position) {
  return DefinitionItemAt(definition, position).find("{LABEL}") != std::string_view::npos ? BackslashPlace::kLabel
                                                                                         : BackslashPlace::kFlag;
}

bool Receives(const std::string& statement) {
  return plat::EqualsNoCase(statement, "SERIN") || plat::EqualsNoCase(statement, "I2CIN") ||
         plat::EqualsNoCase(statement, "EEREAD");
}

bool IsChoice(const std::vector<std::string>& choices, const std::string& word) {
  return std::any_of(choices.begin(), choices.end(),
                     [&](const std::string& choice) { return plat::EqualsNoCase(choice, word); });
}

}  // namespace

// ActualParameters = [Expression {"," Expression}]
// The arguments of a user procedure or a peripheral method; by-reference
// positions of a pre-scanned procedure pass the variable's address. A System
// function with an argument definition takes the described form instead.
void CParser::ParseActualParameters(const std::string& calledName, CallArguments& call, bool hasArgumentDefinition,
                                    std::string_view definition, std::span<const int> routineTypes) {
  call = CallArguments();
  const bool statement = std::exchange(procedureStatementNext_, false);
  groupCounter_ = 0;
  arguments_.clear();
  argumentTexts_.clear();
  if (hasArgumentDefinition) return ParseDescribedArguments(calledName, call, definition, routineTypes);
  if (EndsNoArgumentList(lookahead_->kind)) {
    ReportSyntaxError(137);
    return;
  }
  if (!InTokenSet(kSetExpressionStart)) return;
  // A peripheral method (no name) or a System function: not a procedure of the program.
  const bool routine = calledName.empty() || preScan_.SignatureIndex(calledName) == PreScan::kNone;
  for (std::size_t i = 0;; ++i) {
    // A peripheral method's definition may make a position a choice of
    // words; a declared name there is still a value.
    if (const std::vector<std::string> choices = ChoiceWordsAt(definition, i);
        !choices.empty() && LookaheadIs(kIdentifier) &&
        (IsChoice(choices, lookahead_->text) ||
         symbols_->Find(plat::ToLowerAscii(lookahead_->text), false) == symbols_->Undefined())) {
      CallArguments word;
      ParseChoiceWord(word, choices);
      if (!word.ok) call.ok = false;
      call.args += argumentTexts_.back();
      if (!LookaheadIs(kComma)) break;
      Get();
      call.args += ",";
      continue;
    }
    int sign, type;
    const int group = OpenArgumentGroup();
    const int callsBefore = userFunctionCalls_;
    const int parameter = calledName.empty() ? kUndefined : preScan_.ParameterType(calledName, i);
    const int declared = routine ? RoutineArgumentType(calledName, definition, routineTypes, i) : parameter;
    // A run-time routine takes a whole number up to a long, but where it
    // shows the digits of its operands' width.
    const Place place{!routine ? Place::kStored : digitsOfOwnWidth_ ? Place::kOwnWidth : Place::kRoutine, parameter};
    ParseArgumentExpression(sign, type, 0, place, declared);
    if (!calledName.empty() && type == kTypeString && lastExprKind_ == kExprVariable &&
        !FitsStringParameter(calledName, i, lastExprText_, SizeOfLastVariable(kTypeString)))
      call.ok = false;
    // A call statement passes a copy of a Function's result; an expression
    // passes the Function's own buffer.
    if (!calledName.empty() && !statement && type == kTypeString && lastExprKind_ == kExprCall &&
        !FitsStringParameter(calledName, i, lastExprText_, kDefaultStringLength))
      call.ok = false;
    std::string text = TakeStringArgument(call, group, type, lastExprText_);
    if (!calledName.empty() && type == kTypeArray && lastExprKind_ == kExprVariable) text = ArrayArgumentText(text);
    if (!calledName.empty() && type == kTypeString && IsConstantKind(lastExprKind_))
      text = ConstantInStringParameter(call, calledName, i, text);
    if (!calledName.empty() && preScan_.IsByRefParameter(calledName, i) && type != kTypeString &&
        type != kTypeArray) {
      if (lastExprKind_ != kExprVariable || symbols_->Find(lastVarName_, false)->systemConstant) {
        ReportSemanticError("'" + text + "' Parameters called by reference cannot be a constant or an expression");
        call.ok = false;
      } else if (IsPersistent(type)) {
        ReportSemanticError("'" + lastVarName_ + "' is kept in the EEPROM and has no address to pass by reference: "
                            "copy it into a variable, pass that and store it back");
        call.ok = false;
      } else if (!FitsByRefParameter(calledName, i, parameter, type, text)) {
        call.ok = false;
      }
      call.args += "&";
    } else if ((declared == kTypeBoolean || declared == kTypeBit) && IsIntegerType(type)) {
      // A Boolean or Bit parameter, a procedure's or a routine's, receives 0
      // or 1, as an assignment stores: a routine's byte would keep 256's low 0.
      text = TruthValue(text, lastExprKind_);
    }
    NoteArgument(call, group, type, text, userFunctionCalls_ != callsBefore);
    call.args += text;
    RecordArgument(type, text);
    if (!LookaheadIs(kComma)) break;
    Get();
    call.args += ",";
  }
  if (routine) RefuseTextArguments(calledName, call, definition, routineTypes);
  KeepFunctionResultsApart(call, statement, calledName);
}

namespace {

// What C's pointer to a variable of the type points at, its sign aside: the
// board's C compiler refuses a pointer to another width or to a Float for an
// integer.
int PointedWidth(int code) { return IsFloatType(code) ? -1 : std::max(ElementSize(code), 1); }

}  // namespace

// A by-reference argument is its variable's address: the procedure reads
// and writes the parameter's type there, so the variable must be of that width.
bool CParser::FitsByRefParameter(const std::string& calledName, std::size_t position, int parameter, int type,
                                 const std::string& text) {
  const int argument = NormaliseType(type);
  if (parameter == kUndefined || PointedWidth(argument) == PointedWidth(parameter)) return true;
  ReportSemanticError("'" + text + "' is " + TypeWord(argument) + " and parameter " + std::to_string(position + 1) +
                      " of " + calledName + " " + TypeWord(parameter) + " by reference: pass " +
                      TypeWord(parameter) + " variable");
  return false;
}

// A table given for an array parameter: the parameter is a pointer to one
// element, which C's table of rows does not convert to; its first element's
// address is.
std::string CParser::ArrayArgumentText(const std::string& text) const {
  const CSymbol* symbol = symbols_->Find(lastVarName_, false);
  if (symbol == symbols_->Undefined() || symbol->dimensions.size() < static_cast<std::size_t>(lastVarIndexCount_) + 2)
    return text;
  std::string first = "&" + text;
  for (std::size_t i = static_cast<std::size_t>(lastVarIndexCount_); i < symbol->dimensions.size(); ++i) first += "[0]";
  return first;
}

// The characters a String parameter holds; 0 for a position without one.
// Its size is the one its head declares; a call above the head takes the
// definitions in force at the call, which the head checks.
std::int64_t CParser::StringParameterChars(const std::string& calledName, std::size_t position) {
  const std::size_t index = preScan_.SignatureIndex(calledName);
  CalledProcedures* callee = index < callees_.size() ? &callees_[index] : nullptr;
  if (callee && callee->compiled) return position < callee->stringChars.size() ? callee->stringChars[position] : 0;
  const std::string size = preScan_.StringParameterSize(calledName, position);
  if (size.empty()) return 0;
  std::int64_t chars;
  if (std::all_of(size.begin(), size.end(), [](char c) { return c >= '0' && c <= '9'; }))
    chars = size.size() < 4 ? std::stoi(size) : kMaxStringLength + 1;
  else
    chars = ConstantValueOf(plat::ToLowerAscii(size));
  if (callee) callee->stringCharsAbove.emplace(position, chars);
  return chars;
}

// A String variable or Function result given for a String parameter: the
// procedure may fill the parameter's whole size, so the argument must hold
// as many characters.
bool CParser::FitsStringParameter(const std::string& calledName, std::size_t position, const std::string& text,
                                  int held) {
  const std::int64_t wanted = StringParameterChars(calledName, position);
  if (wanted == 0 || held <= 0 || wanted <= held) return true;
  const std::string fix = lastExprKind_ == kExprCall ? ": copy it into a String * " + std::to_string(wanted) +
                                                          " variable and pass that"
                                                    : ": declare it String * " + std::to_string(wanted);
  ReportSemanticError("'" + text + "' holds " + std::to_string(held) + " characters and " + calledName +
                      " fills up to " + std::to_string(wanted) + fix);
  return false;
}

// One argument's expression, for a parameter of the place's type (0 where
// the callee's parameters are not known, which refuses a Mixed value). A
// run-time routine (a peripheral method's, a System function's or a System
// statement's) takes a whole number in a type of its own, up to a long: a
// sum or product goes to it whole, and one that needs a long is passed as a
// Long. A call inside it parses arguments of its own; the records of this
// list so far are kept aside meanwhile.
void CParser::ParseArgumentExpression(int& sign, int& type, int inArguments, const Place& place, int declared) {
  std::vector<ArgumentRecord> records = std::move(arguments_);
  std::vector<std::string> texts = std::move(argumentTexts_);
  const int parameter = place.type;
  // An argument's value goes into its parameter, not into the statement's target.
  const Operand value =
      ParseValue(place, inArguments, parameter == kUndefined ? MixedUse::Refused("passed") : MixedUse::Taken());
  type = value.type;
  sign = value.sign;
  // A constant goes into its parameter as into a variable of its type,
  // whatever the callee: a procedure, a method or a System function.
  if (declared != kUndefined && lastExprKind_ == kExprConstant && IsIntegerType(type)) {
    // A parameter of no type named takes at most a Long or a DWord.
    const int received = declared != kWholeNumber                     ? declared
                         : ConstantFitsType(kTypeLong, lastExprText_) ? kTypeLong
                                                                       : kTypeDword;
    // A truth value's parameter stores it as a Boolean or Bit variable does: 256 is on, not its low byte.
    if (const int t = NormaliseType(received); t == kTypeBoolean || t == kTypeBit) {
      lastExprText_ = TruthValue(lastExprText_, lastExprKind_);
    } else {
      ReportIfOutOfRange("the argument", received, lastExprText_);
    }
  }
  if (type == kTypeMixed) TakeMixedValue(parameter, value.mixed, type, lastExprText_);
  arguments_ = std::move(records);
  argumentTexts_ = std::move(texts);
}

void CParser::RecordArgument(int type, const std::string& text) {
  arguments_.push_back({type, lastExprKind_, SizeOfLastVariable(type)});
  argumentTexts_.push_back(text);
}

// DescribedArguments = Argument {"," Argument}
// Argument = Expression BackslashParameters | "[" Item {"," Item} "]"
// The C arguments, one type tag per argument and one sign letter per
// bracketed item, for the argument check of the call statement.
void CParser::ParseDescribedArguments(const std::string& name, CallArguments& call, std::string_view definition,
                                      std::span<const int> routineTypes) {
  for (std::size_t position = 0;; ++position) {
    if (position > 0) {
      call.args += ",";
      call.types += ",";
    }
    // At an option list the definition's words only name what the list holds.
    const bool optionList = catalog::IsOptionListArgument(name, position);
    const std::vector<std::string> choices =
        optionList ? std::vector<std::string>() : ChoiceWordsAt(definition, position);
    const std::size_t firstItem = arguments_.size();
    call.optionList = optionList;
    if (LookaheadIs(kLBracket)) {
      ParseBracketedArgument(call, name);
      CheckBusItems(name, position, firstItem, call);
    } else if (!choices.empty() && LookaheadIs(kIdentifier)) {
      ParseChoiceWord(call, choices);
    } else if (InTokenSet(kSetExpressionStart)) {
      int sign, type;
      const int group = OpenArgumentGroup();
      // A statement's argument goes to its run-time routine as a method's or
      // a System function's does; an option list's item is written in the
      // bytes of its type, as a bracketed item is.
      ParseArgumentExpression(sign, type, 1, {optionList ? Place::kStored : Place::kRoutine},
                              position < routineTypes.size() ? routineTypes[position] : kUndefined);
      AppendDescribedItem(call, type, TakeStringArgument(call, group, type, lastExprText_),
                          FlagPlaceAt(definition, position));
      if (optionList) CheckBusItems(name, position, firstItem, call);
    } else {
      ReportSyntaxError(138);
    }
    call.optionList = false;
    if (!LookaheadIs(kComma)) return;
    Get();
  }
}

// The items of a bus statement's list: the catalog reads one type per
// argument and item, 15 in all; a statement that receives fills each item
// with a byte, which a Boolean or Bit cannot hold as it is.
void CParser::CheckBusItems(const std::string& name, std::size_t position, std::size_t firstItem,
                            CallArguments& call) {
  const std::string upper = plat::ToUpperAscii(name);
  const std::size_t items = arguments_.size() - firstItem;
  const bool bus = upper.rfind("SER", 0) == 0 || upper.rfind("I2C", 0) == 0;
  if (bus && position < kArgumentListSize && items > kArgumentListSize - position) {
    ReportSemanticError(upper + " takes at most " + std::to_string(kArgumentListSize - position) +
                        " items in its list: put the rest in a second " + upper);
    call.ok = false;
    return;
  }
  if (upper != "SERIN" && upper != "I2CIN" && upper != "EEREAD") return;
  for (std::size_t i = firstItem; i < arguments_.size(); ++i) {
    const int t = NormaliseType(arguments_[i].type);
    if (t != kTypeBoolean && t != kTypeBit) continue;
    ReportSemanticError("a Boolean or Bit cannot receive a byte: " + upper + " into a Byte, then set '" +
                        argumentTexts_[i] + "' from it");
    call.ok = false;
    return;
  }
}

// ChoiceWord = Identifier
// Where the definition has a choice, a bare word is that choice, written as
// every name reaches C; a word that is not among the choices is refused
// rather than read as a variable.
void CParser::ParseChoiceWord(CallArguments& call, const std::vector<std::string>& choices) {
  std::string word, source;
  ParseIdentifier(word, source);
  if (!IsChoice(choices, source)) {
    std::string list;
    for (const std::string& choice : choices) list += (list.empty() ? "" : ", ") + choice;
    ReportSemanticError("'" + source + "' is not one of " + list);
    call.ok = false;
  }
  lastExprKind_ = kExprConstant;
  AppendDescribedItem(call, kTypeInteger, word, BackslashPlace::kFlag);
}

// Item = [DebugFormatter] Expression BackslashParameters
void CParser::ParseBracketedArgument(CallArguments& call, const std::string& statement) {
  Get();
  call.args += "[";
  call.types += "[";
  for (bool first = true;; first = false) {
    if (!first) {
      call.args += ",";
      call.types += ",";
    }
    std::string formatter;
    int formatterType = kUndefined;
    if (LookaheadIs(kDebugWord) || LookaheadIs(kQuestion)) {
      DebugFormatter(formatter, formatterType, true, true);
      call.args += formatter + " ";
      call.types += formatter + " ";
    }
    int sign, type;
    const int group = OpenArgumentGroup();
    // SEROUT and I2COUT send a number's low byte.
    const bool busByte =
        formatter.empty() && (plat::EqualsNoCase(statement, "SEROUT") || plat::EqualsNoCase(statement, "I2COUT"));
    ParseArgumentExpression(sign, type, 1, {busByte ? Place::kBusByte : Place::kStored});
    const std::string text = TakeStringArgument(call, group, type, lastExprText_);
    const int t = NormaliseType(type);
    if (formatterType != kUndefined && !TypesCompatible(formatterType, t)) {
      ReportSemanticError("'" + formatter + " " + text + "' type mismatched");
      call.ok = false;
    } else if (t >= kTypePersistentByte && t <= kTypePersistentDword) {
      ReportSemanticError("EE-ROM data not supported");
      call.ok = false;
    } else if (Has(formatter, "?") && IsConstantKind(lastExprKind_)) {
      ReportSemanticError(formatter + " cannot be followed by a constant");
      call.ok = false;
    } else if (Has(formatter, "%REP") && IsConstantKind(lastExprKind_) && t == kTypeString) {
      ReportSemanticError(formatter + " cannot be followed by a constant string");
      call.ok = false;
    } else if (Has(formatter, "%REP") && lastExprKind_ == kExprConstant && IsIntegerType(t) &&
               t != kTypeCharLiteral && !ConstantFitsType(kTypeByte, text)) {
      ReportSemanticError(formatter + " " + text + " repeats one byte: give it a value of 0 to 255");
      call.ok = false;
    } else if (formatter.empty() && lastExprKind_ == kExprConstant && IsIntegerType(t) &&
               !ConstantFitsType(kTypeLong, text) && !ConstantFitsType(kTypeDword, text)) {
      ReportSemanticError("the item is out of range (" + text + "): no variable holds it");
      call.ok = false;
    } else if (Has(formatter, "%SKIP") && lastExprKind_ == kExprConstant && IsIntegerType(t) &&
               !ConstantFitsType(kTypeWord, text)) {
      ReportSemanticError("the count is out of range (" + text + "): it takes 0 to 65535");
      call.ok = false;
    } else if (formatter.empty() && Receives(statement) &&
               (lastExprKind_ != kExprVariable || symbols_->Find(lastVarName_, false)->systemConstant)) {
      ReportSemanticError("'" + text + "' cannot receive a byte: " + plat::ToUpperAscii(statement) +
                          " into a variable");
      call.ok = false;
    }
    call.signs += sign < 0 ? "S" : "U";
    const std::string whole = formatter.empty() ? WholeItemCount(statement, type) : std::string();
    const std::int64_t value = lastConstValue_;
    const bool number = formatter.empty() && lastExprKind_ == kExprConstant && IsIntegerType(t) && t != kTypeCharLiteral;
    AppendDescribedItem(call, type, text, BackslashPlace::kCount, whole);
    if (number) NoteWideByteConstant(call, statement, text, value);
    if (!LookaheadIs(kComma)) break;
    Get();
  }
  Expect(kRBracket);
  call.args += "]";
  call.types += "]";
}

// A bus list item without a count is the whole item: every byte of an array,
// every character of a String that is filled (a String sent goes up to its
// end mark, the catalog's count 0). Empty when the item takes no count, "?"
// when its size is not known here (an array parameter, a Function's result).
std::string CParser::WholeItemCount(const std::string& statement, int type) {
  const std::string upper = plat::ToUpperAscii(statement);
  const bool input = upper == "SERIN" || upper == "I2CIN";
  if (!input && upper != "SEROUT" && upper != "I2COUT") return {};
  const int t = NormaliseType(type);
  if (t != kTypeArray && !(t == kTypeString && input)) return {};
  if (lastExprKind_ != kExprVariable) return "?";
  const CSymbol* symbol = symbols_->Find(lastVarName_, false);
  // An array parameter's size is its caller's.
  if (t == kTypeArray && symbol->dimensions.size() <= static_cast<std::size_t>(lastVarIndexCount_)) return "?";
  const int size = SizeOfLastVariable(t);
  return size > 0 ? std::to_string(size) : "?";
}

// One described argument or item: its C text and tag, then its backslash
// parameters; an item without them takes the whole count given.
void CParser::AppendDescribedItem(CallArguments& call, int type, const std::string& text, BackslashPlace place,
                                  const std::string& wholeCount) {
  const int kind = lastExprKind_;
  RecordArgument(type, text);
  call.args += call.optionList ? OptionItemText(call, type, kind, text) : text;
  call.types += ArgumentTypeTag(type) + (IsConstantKind(kind) ? "" : "*");
  std::string tail, pattern;
  bool resolved;
  ParseBackslashParameters(tail, pattern, resolved, place);
  if (tail.empty() && wholeCount == "?") {
    ReportSemanticError("'" + text + "' has no size known here: give its count after |, e.g. " + text + " | 4");
    call.ok = false;
  } else if (tail.empty() && !wholeCount.empty()) {
    tail = "\\" + wholeCount;
    pattern = "\\%n1%";
  }
  call.args += " " + tail;
  call.types += " " + pattern;
  if (!resolved) call.ok = false;
}

// BackslashParameters = ["|" Value ["|" Value]]   Value = Identifier | IntegerConstant
// A count reaches the run-time as a Word, a flag as a Byte; a time-out's
// value is the label C jumps to.
void CParser::ParseBackslashParameters(std::string& tail, std::string& pattern, bool& ok, BackslashPlace place) {
  tail.clear();
  pattern.clear();
  ok = true;
  for (int n = 1; n <= 2 && LookaheadIs(kBar); ++n) {
    Get();
    std::string value;
    if (LookaheadIs(kIdentifier)) {
      std::string source;
      ParseIdentifier(value, source);
      // A label may stand before its definition; the pre-scan knows it. A count
      // or flag that names a declared variable is the variable, as in an
      // expression: the pre-scan takes any word before a colon, a comment's too.
      const CSymbol* declared = symbols_->Find(value, false);
      const bool variable = declared != symbols_->Undefined() && declared->kind == kKindVariable;
      const bool label = !(variable && place != BackslashPlace::kLabel) && preScan_.IsLabelName(value);
      const CSymbol* symbol = symbols_->Find(value, !label);
      // C takes a number where a count or flag goes: no text, array or label.
      const bool number = !label && symbol->kind == kKindVariable && NormaliseType(symbol->type) != kTypeString &&
                          symbol->dimensions.empty() && !symbol->byReference;
      if (!label && symbol->type == kUndefined) {
        ok = false;
      } else if (place == BackslashPlace::kLabel ? !label : !number) {
        RefuseBackslashValue(source, place);
        ok = false;
      }
      // A count or index names its value as any use of the name does.
      if (!label && symbol->kind == kKindVariable) {
        const int t = NormaliseType(symbol->type);
        if (t >= kTypePersistentByte && t <= kTypePersistentDword) {
          // A persistent count is read from data memory, as in an expression.
          int count;
          ParseSubscripts(value, count, *symbol, true);
        } else {
          value = NamedValue(*symbol, value).text;
        }
      }
    } else if (InTokenSet(1)) {
      std::int64_t v;
      bool notInteger;
      ParseIntegerConstant(v, value, notInteger);
      const int type = place == BackslashPlace::kCount ? kTypeWord : kTypeByte;
      if (place == BackslashPlace::kLabel) {
        RefuseBackslashValue(value, place);
        ok = false;
      } else if (!notInteger && !ConstantFitsType(type, value)) {
        ReportSemanticError(std::string(place == BackslashPlace::kCount ? "the count" : "the flag") +
                            " is out of range (" + value + "): it takes 0 to " +
                            (type == kTypeWord ? "65535" : "255"));
        ok = false;
      }
    } else {
      ReportSyntaxError(133 + n);
      return;
    }
    pattern += "\\%n" + std::to_string(n) + "%";
    tail += "\\" + value;
  }
}

// Something else where a number goes, or where a label goes.
void CParser::RefuseBackslashValue(const std::string& value, BackslashPlace place) {
  if (place == BackslashPlace::kLabel)
    ReportSemanticError("'" + value + "' is no label: the time-out goes to a label, as in 100 | Retry");
  else
    ReportSemanticError("'" + value + "' is no number: after | give a number or a variable that holds one");
}

std::span<const int> CParser::RoutineParameterTypes(const std::string& moduleType, const std::string& routine) {
  const auto [it, added] = routineParameterTypes_.try_emplace(plat::ToLowerAscii(moduleType + "." + routine));
  if (added) {
    constexpr std::string_view kTypeOf = "typeof";
    for (const std::string& word : catalog::GetParamCheck(moduleType, routine)) {
      const bool typeOf = word.size() > kTypeOf.size() && plat::EqualsNoCase(word.substr(0, kTypeOf.size()), kTypeOf);
      it->second.push_back(typeOf ? TypeCodeOfName(word.substr(kTypeOf.size())) : kUndefined);
    }
  }
  return it->second;
}

// ["("] ActualParameters [")"]: each parenthesis is optional; whether it was there.
CParser::Parentheses CParser::ParseParenthesisedArguments(const std::string& calledName, CallArguments& call,
                                                          bool hasArgumentDefinition, std::string_view definition,
                                                          std::span<const int> routineTypes) {
  Parentheses p;
  p.open = LookaheadIs(kLParen);
  if (p.open) Get();
  ParseActualParameters(calledName, call, hasArgumentDefinition, definition, routineTypes);
  p.close = LookaheadIs(kRParen);
  if (p.close) Get();
  return p;
}

namespace {
// A System function's value is what its run-time routine gives in C, by the
// routine's prototype, whatever narrower or other-signed type the catalog
// names; ABS's is no greater than its argument's type holds.
void RuntimeValue(Operand& call, const std::string& name, const std::vector<ArgumentRecord>& arguments) {
  if (call.type == kCallWithoutValue || call.type == kCallFailed) return;
  const int cType = RuntimeCallType(call.text);
  if (cType == kUndefined) return;
  call.type = cType;
  if (!plat::EqualsNoCase(name, "abs") || arguments.size() != 1 || !IsIntegerType(cType) ||
      !IsIntegerType(arguments[0].type))
    return;
  const IntegerValue v = AbsoluteValues(arguments[0].type, cType);
  call.low = v.low, call.high = v.high;
}
}  // namespace

// The type a routine's argument is checked against: its check word's (a
// Boolean or a Bit takes a constant as its truth value), and a choice's number is a byte;
// a System function's or method's parameter of no type named is a whole
// number (a display method checks its own).
int CParser::RoutineArgumentType(const std::string& systemName, std::string_view definition,
                                 std::span<const int> routineTypes, std::size_t i) {
  const int declared = i < routineTypes.size() ? routineTypes[i] : kUndefined;
  if (declared == kUndefined && !ChoiceWordsAt(definition, i).empty()) return kTypeByte;
  if (declared == kUndefined && (!systemName.empty() || unnamedWholeNumbers_)) return kWholeNumber;
  return declared;
}

// A run-time routine's parameter that is a number takes no String or array:
// C would pass the address as the number. A number is what the check words
// name, a choice, and a System function's parameter that names no type.
void CParser::RefuseTextArguments(const std::string& systemName, CallArguments& call, std::string_view definition,
                                  std::span<const int> parameterTypes) {
  for (std::size_t i = 0; i < arguments_.size(); ++i) {
    const int t = NormaliseType(arguments_[i].type);
    if (t != kTypeString && t != kTypeArray) continue;
    const int declared = i < parameterTypes.size() ? parameterTypes[i] : kUndefined;
    const bool number = declared != kUndefined
                            ? IsIntegerType(declared) || declared == kTypeBoolean || declared == kTypeBit
                            : !systemName.empty() || !ChoiceWordsAt(definition, i).empty();
    if (!number) continue;
    const std::string what = systemName.empty() ? "argument " + std::to_string(i + 1) + " is"
                                                : plat::ToUpperAscii(systemName) + " takes";
    ReportSemanticError(what + " a number: '" + argumentTexts_[i] + "' is " +
                        (t == kTypeString ? "a String" : "an array"));
    call.ok = false;
  }
}

// Call = [ "(" ActualParameters ")" ]
Operand CParser::ParseCallOperand(const std::string& name, int type, bool quietLookup) {
  Operand r;
  r.type = type;
  r.kind = kExprCall;
  const SystemAnswer& system = SystemFunction(name);
  const std::string& definition = system.definition;
  const bool systemDefinition = system.known && !definition.empty();
  CallArguments call;
  const std::span<const int> parameterTypes =
      system.known ? RoutineParameterTypes("System", name) : std::span<const int>();
  const Parentheses p = ParseParenthesisedArguments(name, call, systemDefinition, definition, parameterTypes);
  if (p.open != p.close) ReportSemanticError("syntax error; '(' and ')' expected");
  RefuseBuiltArguments(call);
  if (preScan_.IsFunctionName(name)) {
    ++userFunctionCalls_;
    NoteProcedureCall(name);
    r.text = name + "(" + call.args + ")";
  } else if (quietLookup && call.ok && plat::EqualsNoCase(name, "abs") && arguments_.size() == 1 &&
             NormaliseType(arguments_[0].type) == kTypeDword) {
    // A DWord is its own absolute value; the run-time's long would take one
    // past 2147483647 for a negative number.
    r.text = "(" + argumentTexts_[0] + ")";
    r.type = kTypeDword;
    r.kind = kExprCompound;
  } else if (quietLookup && call.ok) {
    r.text = name + "(" + call.args + ")";
    if (systemDefinition) {
      ReportSemanticError("Complex System command not supported yet");
    } else {
      std::int32_t types[kArgumentListSize];
      BuildArgumentTypeList(types);
      std::string cText;
      r.type = TranslatePeripheralCall(nullptr, r.text, types, -1, nullptr, cText, 0);
      r.text = cText;
      RuntimeValue(r, name, arguments_);
      // Without the run-time's header the value's C type would be guessed.
      if (r.type != kCallWithoutValue && r.type != kCallFailed && !RuntimeHeaderRead() &&
          !std::exchange(runtimeHeaderRefused_, true))
        ReportSemanticError(RuntimeHeaderPath() + " cannot be read: the type of " + plat::ToUpperAscii(name) +
                            "'s value is not known here");
    }
  }
  return r;
}

}  // namespace brisbc
