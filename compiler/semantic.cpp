/*
 * Semantic checks and helpers the parser calls while it turns statements into C text. Named
 * constants are looked up newest first, literals are checked against the ranges of their declared
 * types, and array initializer lists are matched against the declared dimensions. Peripheral calls
 * get their argument type and kind lists from arguments_ and argumentTexts_, which the parser
 * fills for the call being compiled. Peripheral records collect, by object name, whether an object
 * is used and which event names it has. Mistakes are reported through ReportSemanticError, and the
 * code goes on afterwards.
 */
#include <cstdlib>

#include "number_text.h"
#include "parser.h"
#include "platform/text.h"
#include "target_float.h"
#include "types.h"

namespace brisbc {

// Searched from the back, so of several constants with the same name (compared without case) the
// one declared last is in force; nullptr when there is none.
const NamedConstant* CParser::NamedConstantInForce(const std::string& name) const {
  for (auto c = namedConstants_.rbegin(); c != namedConstants_.rend(); ++c)
    if (plat::EqualsNoCase(c->name, name)) return &*c;
  return nullptr;
}

// A name that is no constant gives 0, the same as a constant whose value is 0.
std::int64_t CParser::ConstantValueOf(const std::string& name) const {
  const NamedConstant* c = NamedConstantInForce(name);
  return c ? c->value : 0;
}

// With no constant of that name, the name itself is taken as the quoted text; text shorter than
// two characters gives length 0.
std::string CParser::ConstantStringLength(const std::string& name, int& length) const {
  const NamedConstant* c = NamedConstantInForce(name);
  const std::string text = c ? c->sourceText : name;
  // Between the first and the last character (the quotes).
  length = text.size() >= 2 ? EscapedLength(std::string_view(text).substr(1, text.size() - 2)) : 0;
  return text;
}

// Multiplies the dimensions from firstDimension on, then the element's byte size for persistent
// types, e.g. dimensions {3,5} from 1 of a persistent Integer give "*5*2"; other types add no
// element factor.
std::string CParser::PersistentSizeSuffix(std::size_t firstDimension, const CSymbol& symbol) const {
  std::string s;
  for (std::size_t i = firstDimension; i < symbol.dimensions.size(); ++i)
    s += "*" + std::to_string(symbol.dimensions[i]);
  switch (NormaliseType(symbol.type)) {
    case kTypePersistentInteger:
    case kTypePersistentWord: s += "*2"; break;
    case kTypePersistentDword:
    case kTypePersistentLong: s += "*4"; break;
    case kTypePersistentFloat: s += "*" + std::to_string(g_floatSize); break;
    default: break;
  }
  return s;
}

void CParser::ConvertFloatLiteral(const std::string& literal, std::uint8_t* out) {
  // FloatLiteralToTarget returns an error text or null, and the text becomes a semantic error.
  if (const char* error = FloatLiteralToTarget(literal, g_floatSize, out)) ReportSemanticError(error);
}

void CParser::ReportIfOutOfRange(const std::string& name, const CSymbol& symbol, const std::string& literal) {
  ReportIfOutOfRange(name, symbol.type, literal);
}

// When RangeText has nothing for the counter's type, the "which holds" clause is left out.
std::string CParser::StepRangeNote(const std::string& counter, int counterType) {
  const std::string range = RangeText(counterType);
  return "the Step is added to " + counter + ", " + TypeWord(counterType) + (range.empty() ? "" : ", which holds " + range);
}

void CParser::ReportIfOutOfRange(const std::string& name, int declaredType, const std::string& literal,
                                 const std::string& note) {
  const int type = NormaliseType(declaredType);
  bool report;
  // A float literal worth 0 is never reported; any other must pass FloatInRange. Whole-number
  // types are checked only where ConstantHasRange gives them a range.
  if (IsFloatType(type)) {
    const double v = ParseDoubleText(literal);
    report = v != 0 && !FloatInRange(v);
  } else {
    report = ConstantHasRange(type) && !ConstantFitsType(type, literal);
  }
  if (report) ReportSemanticError(name + " is out of range (" + literal + ")" + (note.empty() ? "" : ": " + note));
}

std::string CParser::StringInitializer(const std::string& literal, int size) {
  bool tooLong;
  std::string text = StringInitializerText(literal, size, tooLong);
  // The error is reported, but the text is still returned, so the parse goes on.
  if (tooLong) ReportSemanticError("String size is unmatched!");
  return text;
}

std::string CParser::ArgumentTypeTag(int code) {
  // A call's value carries its type negated.
  switch (code < 0 ? -code : code) {
    case kTypeFloatConstant:
    case kTypeFloat: return "FLOAT";
    case kTypeInteger: case kTypeShort: case kTypeCharLiteral: case kTypeByte: case kTypeWord:
    case kTypeDword: case kTypeLong:
    case kTypeBoolean: case kTypeBit: return "INT";  // a flag goes as its byte, 0 or 1
    case kTypeString: return "STRING";
    case kTypeArray: return "ARRAY";
    case kTypeLabel: return "LABEL";
    default:
      // An unknown type code gives an empty tag after the report.
      ReportSemanticError("Function not supported!");
      return "";
  }
}

// Recurses one dimension per level. For dimensions {2,3}, the outer group must hold 2 groups of 3
// values each; for {4}, one leaf group of 4 values. Float arrays count floatValues. The walk goes
// on after a mismatch, so each one is reported, and any group nested past the last dimension fails
// too.
bool CParser::CheckInitializerCounts(const std::vector<InitializerGroup>& groups, const CSymbol& symbol,
                                     std::size_t depth) {
  const char* kNotMatched = "number of initializers not matched";
  const std::size_t d = symbol.dimensions.size();
  if (depth >= d) {
    if (groups.empty()) return true;
    ReportSemanticError(kNotMatched);
    return false;
  }
  const auto size = static_cast<std::size_t>(symbol.dimensions[depth]);
  const bool floats = IsFloatType(symbol.type);
  bool ok = true;
  for (const InitializerGroup& g : groups) {
    if (!g.groups.empty()) {
      if (g.groups.size() != size) {
        ReportSemanticError(kNotMatched);
        ok = false;
      }
    } else if (depth + 1 != d || (floats ? g.floatValues.size() : g.values.size()) != size) {
      ReportSemanticError(kNotMatched);
      ok = false;
    }
    if (!CheckInitializerCounts(g.groups, symbol, depth + 1)) ok = false;
  }
  return ok;
}

namespace {
// The code of one argument in a peripheral call's type list.
std::int32_t ArgumentCode(const ArgumentRecord& a, int bitIndex) {
  // A call's value carries its type negated.
  switch (a.type < 0 ? -a.type : a.type) {
    case kTypeShort: case kTypeCharLiteral: case kTypePersistentShort: return 1;
    case kTypeWord: case kTypePersistentWord: return 2;
    case kTypeInteger: case kTypePersistentInteger: return 3;
    case kTypeDword: case kTypePersistentDword: return 4;
    case kTypeLong: case kTypePersistentLong: return 5;
    // A flag's bit index (0 to 7) is added to 8, so codes run from 8 to 15.
    case kTypeBoolean: case kTypeBit: return 8 + (bitIndex < 0 ? 0 : bitIndex);
    case kTypeFloatConstant: case kTypeFloat: case kTypePersistentFloat: return 0x44;
    // Only the low five bits of the size fit; BuildArgumentTypeList reports sizes above 31.
    case kTypeArray: return 0xA0 | (a.size & 0x1F);
    case kTypeString: return 0x60 | (a.size & 0x1F);
    default: return 0;
  }
}
}  // namespace

// Arguments beyond the 15 that a list holds are left out of it.
void CParser::BuildArgumentTypeList(std::int32_t (&out)[kArgumentListSize]) {
  // Slots past the last argument keep 255.
  for (std::int32_t& code : out) code = 255;
  for (std::size_t i = 0; i < arguments_.size() && i < kArgumentListSize; ++i) {
    const ArgumentRecord& a = arguments_[i];
    if ((a.type == kTypeArray || a.type == kTypeString) && a.size > 31)
      ReportSemanticError("array size is greater than 31.");
    int bit = -1;
    // A bit index is looked up only for a flag variable whose source text was kept.
    if ((a.type == kTypeBoolean || a.type == kTypeBit) && a.kind == kExprVariable && i < argumentTexts_.size())
      bit = BitIndexOf(argumentTexts_[i]);
    out[i] = ArgumentCode(a, bit);
  }
}

// A peripheral method's routine reads a whole number by its type code: a
// constant past an Integer's range is coded as the Long or DWord that holds
// its value.
void CParser::CodeWideConstants(std::int32_t (&codes)[kArgumentListSize]) const {
  // Only Integer constants are recoded. The DWord test comes first, since such values also pass
  // the Long test: 3000000000 gets DWord's code 4, while 40000 or -40000 get Long's code 5.
  for (std::size_t i = 0; i < arguments_.size() && i < kArgumentListSize && i < argumentTexts_.size(); ++i) {
    const ArgumentRecord& a = arguments_[i];
    if (a.kind != kExprConstant || NormaliseType(a.type) != kTypeInteger) continue;
    const std::int64_t value = ConstantTextValue(argumentTexts_[i]);
    if (value > 2147483647) codes[i] = ArgumentCode({kTypeDword, a.kind, a.size}, -1);
    else if (value > 32767 || value < -32768) codes[i] = ArgumentCode({kTypeLong, a.kind, a.size}, -1);
  }
}

void CParser::BuildArgumentKindList(std::int32_t (&out)[kArgumentListSize]) const {
  for (std::int32_t& code : out) code = 255;
  for (std::size_t i = 0; i < arguments_.size() && i < kArgumentListSize; ++i) {
    const ArgumentRecord& a = arguments_[i];
    // Array and String are compared as given, while flags match in either sign, as a call's value
    // carries its type negated.
    if (a.type == kTypeArray) out[i] = 10;
    else if (a.type == kTypeString) out[i] = 6;
    else if (std::abs(a.type) == kTypeBoolean || std::abs(a.type) == kTypeBit) out[i] = 0;  // the byte that holds it
    else out[i] = ArgumentCode(a, -1);
  }
}

int CParser::SizeOfLastVariable(int code) const {
  // Anything but a variable counts as size 1.
  if (lastExprKind_ != kExprVariable) return 1;
  const CSymbol* symbol = symbols_->Find(lastVarName_, false);
  if (code == kTypeArray) {
    std::int64_t count = 1;
    // Only the dimensions past the subscripts given count: dimensions {4,5} with one subscript
    // give 5 elements times the element size.
    for (std::size_t i = static_cast<std::size_t>(lastVarIndexCount_); i < symbol->dimensions.size(); ++i)
      count *= symbol->dimensions[i];
    return static_cast<int>(count * ElementSize(symbol->type));
  }
  if (code == kTypeString) return symbol->stringLength;
  return 1;
}

int CParser::BitIndexOf(const std::string& name) const {
  for (std::size_t i = 0; i < bitVariables_.size(); ++i)
    if (plat::EqualsNoCase(bitVariables_[i], name)) return static_cast<int>(i % 8);
  return -1;
}

CSymbol* CParser::ByRefName(std::string& name, bool report) {
  CSymbol* symbol = symbols_->Find(name, report);
  DereferenceByRef(name, *symbol);
  return symbol;
}

void CParser::DereferenceByRef(std::string& name, const CSymbol& symbol) {
  // A type code past ±100 makes the name a C dereference: x becomes (*x).
  if (symbol.type > 100 || symbol.type < -100) name = "(*" + name + ")";
}

void CParser::MarkPeripheralUsed(const std::string& name) {
  // Only the first record of that name is marked; an unknown name changes nothing.
  for (PeripheralRecord& p : peripheralRecords_)
    if (plat::EqualsNoCase(p.name, name)) {
      p.used = true;
      return;
    }
}

// False only for an event name the object already has; an unknown object returns true and records
// nothing.
bool CParser::AddEventName(const std::string& objectName, const std::string& eventName) {
  for (PeripheralRecord& p : peripheralRecords_) {
    if (!plat::EqualsNoCase(p.name, objectName)) continue;
    for (const std::string& e : p.eventNames)
      if (plat::EqualsNoCase(e, eventName)) return false;
    p.eventNames.push_back(eventName);
    p.hasEventProcedures = true;
    return true;
  }
  return true;
}

void CParser::AddPeripheralRecord(const std::string& moduleType, const std::string& objectName, int id) {
  PeripheralRecord p;
  p.moduleType = moduleType;
  p.name = objectName;
  p.id = id;
  // Appended without a check for a record of the same name, so the lookups above find the earlier
  // one first.
  peripheralRecords_.push_back(std::move(p));
}

// The byte count a debug statement sends for a string or array variable: a
// parameter is a pointer in C, so its declared length counts, not its sizeof.
std::string CParser::DebugByteCount(const std::string& operand) const {
  const CSymbol* symbol = symbols_->Find(operand, false);
  // One byte more than the declared length, so a length of 10 sends 11.
  if (symbol && symbol->byReference && symbol->stringLength > 0) return std::to_string(symbol->stringLength + 1);
  return "sizeof(" + operand + ")";
}

}  // namespace brisbc
