/*
 * Turns a peripheral's display methods into calls of per-type primitive methods. The kPrimitives
 * table gives each integer type its primitive names and its type-list entry. ParseDisplayMethod
 * checks the parsed arguments, picks a primitive by method name and argument type, and fills a
 * TypeList of codes. For each primitive call it emits a comment line holding the call's text, then
 * passes the call to WritePeripheralCall. Character runs and string constants are split into
 * show8B calls of eight and showChar calls for the remainder, and integer constants are first
 * narrowed to the smallest type that holds them.
 */
#include "parser.h"
#include "platform/text.h"
#include "types.h"

namespace brisbc {

namespace {

// Characters per show8B call; a run shorter than this goes out through showChar.
constexpr std::size_t kShow8 = 8;
// The entry passed for a character argument; it equals the entry of the Short row in kPrimitives.
constexpr std::int32_t kCharacterEntry = 1;

// The primitives of one value type: display, hex, binary, left, right, and
// the type-list entry.
struct Primitive {
  int type;
  const char* show;
  const char* hex;
  const char* bin;
  const char* left;
  const char* right;
  // The code put into the type list for an argument of this type.
  std::int32_t entry;
};

// Only integer types have a row, so PrimitiveOf returns nullptr for floats, strings and every
// other type, and callers must handle that.
constexpr Primitive kPrimitives[] = {
    {kTypeByte, "showByte", "showHexByte", "showBinByte", "showByteLeft", "showByteRight", 0},
    {kTypeShort, "showShort", "showHexShort", "showBinShort", "showShortLeft", "showShortRight", 1},
    {kTypeWord, "showWord", "showHexWord", "showBinWord", "showWordLeft", "showWordRight", 2},
    {kTypeInteger, "showInteger", "showHexInteger", "showBinInteger", "showIntegerLeft", "showIntegerRight", 3},
    {kTypeDword, "showDword", "showHexDword", "showBinDword", "showDwordLeft", "showDwordRight", 4},
    {kTypeLong, "showLong", "showHexLong", "showBinLong", "showLongLeft", "showLongRight", 5},
};

// Linear search that returns the first row whose type matches.
const Primitive* PrimitiveOf(int type) {
  for (const Primitive& p : kPrimitives)
    if (p.type == type) return &p;
  return nullptr;
}

// Accepts the character literal and every integer type in kPrimitives; floats, strings and all
// other types are refused.
bool IsCharacterType(int type) {
  switch (type) {
    case kTypeShort: case kTypeCharLiteral: case kTypeByte: case kTypeWord: case kTypeDword: case kTypeLong:
    case kTypeInteger:
      return true;
    default:
      return false;
  }
}

struct TypeList {
  std::int32_t codes[kArgumentListSize];
  // Every slot the caller does not set keeps 255.
  TypeList() {
    for (std::int32_t& c : codes) c = 255;
  }
};

}  // namespace

// The display methods of a peripheral: each becomes calls of the object's
// primitive display methods, chosen by the argument's type.
void CParser::ParseDisplayMethod(const PeripheralTarget& target, const std::string& method, const CallArguments& call,
                                 const std::int32_t (&types)[kArgumentListSize]) {
  // Emits the primitive's text as a C line comment just before the call, so the generated code
  // shows each source call.
  const auto write = [&](const MethodCall& primitive, const TypeList& list) {
    code_->EmitLine("//" + primitive.Text(), true, lastToken_->line);
    WritePeripheralCall(target, primitive, list.codes);
  };
  // Characters go eight at a time, the rest one by one.
  const auto writeCharacters = [&](const std::vector<std::string>& texts, const std::vector<std::int32_t>& entries) {
    std::size_t i = 0;
    // For example, 19 texts give two show8B calls (0 to 7 and 8 to 15), then showChar for 16, 17
    // and 18; the `<=` test keeps a group from reading past the end.
    for (; i + kShow8 <= texts.size(); i += kShow8) {
      TypeList list;
      MethodCall show8{"show8B", {}};
      for (std::size_t j = 0; j < kShow8; ++j) {
        show8.arguments.push_back(texts[i + j]);
        list.codes[j] = entries[i + j];
      }
      write(show8, list);
    }
    for (; i < texts.size(); ++i) {
      TypeList list;
      list.codes[0] = entries[i];
      write({"showChar", {texts[i]}}, list);
    }
  };

  if (plat::EqualsNoCase(method, "displayChar")) {
    std::vector<std::int32_t> entries;
    for (std::size_t i = 0; i < arguments_.size(); ++i) {
      // The first argument that is not a character type ends the whole call with an error naming
      // its 1-based position.
      if (!IsCharacterType(NormaliseType(arguments_[i].type)))
        return ReportSemanticError("invalid " + std::to_string(i + 1) + "th parameter");
      entries.push_back(i < kArgumentListSize ? types[i] : 255);
    }
    // The call's type list describes 15 arguments; a further one has no entry to pass.
    if (arguments_.size() > kArgumentListSize)
      return ReportSemanticError("displayChar takes at most " + std::to_string(kArgumentListSize) + " characters");
    return writeCharacters(argumentTexts_, entries);
  }

  // The left and right forms take exactly two arguments; every other method takes one.
  const bool leftOrRight = plat::EqualsNoCase(method, "displayleft") || plat::EqualsNoCase(method, "displayright");
  if (arguments_.size() != (leftOrRight ? 2u : 1u)) return ReportSemanticError("invalid parameter");
  const ArgumentRecord& a = arguments_[0];
  const std::string& argument = argumentTexts_[0];
  const bool display = plat::EqualsNoCase(method, "display");
  const bool constant = a.kind == kExprConstant || a.kind == kExprNamedConstant;
  int type = NormaliseType(a.type);

  if (display && constant && type == kTypeCharLiteral) {
    // The quotes are stripped, so "'A'" (3 chars) gives body "A"; text shorter than 3 gives an
    // empty body.
    const std::string body = argument.size() >= 3 ? argument.substr(1, argument.size() - 2) : std::string();
    TypeList list;
    list.codes[0] = kCharacterEntry;
    write({"showChar", {QuotedCharacter(body)}}, list);
    return;
  }
  if (display && constant && type == kTypeString) {
    int length;
    // A named constant is resolved to its literal text first; a plain literal is used as written.
    const std::string literal = a.kind == kExprNamedConstant ? ConstantStringLength(argument, length) : argument;
    std::vector<std::string> characters;
    for (std::string& c : LiteralCharacters(literal)) {
      // An empty element is reported and dropped, and the remaining characters are still emitted.
      if (c.empty()) ReportSemanticError("double byte character is not supported yet");
      else characters.push_back(std::move(c));
    }
    return writeCharacters(characters, std::vector<std::int32_t>(characters.size(), kCharacterEntry));
  }

  // An integer constant takes the smallest type that holds it.
  if (constant && type == kTypeInteger) {
    bool fits = false;
    // Candidates are tried from smallest to largest, and the first that holds the constant becomes
    // the type.
    for (int candidate : {kTypeByte, kTypeShort, kTypeWord, kTypeInteger, kTypeDword, kTypeLong})
      if (ConstantFitsType(candidate, argument)) {
        type = candidate;
        fits = true;
        break;
      }
    // When nothing fits, the error is reported but the Integer type stays and the call is still
    // emitted.
    if (!fits) ReportSemanticError("Out of range");
  } else if (constant && !display) {
    // Any other constant, such as a float or string, is refused for the hex, binary, left and
    // right forms.
    return ReportSemanticError("invalid prarmeter");
  }

  TypeList list;
  MethodCall primitive;
  const Primitive* p = PrimitiveOf(type);
  if (display) {
    if (type == kTypeString) {
      primitive = {"showString", {argument}};
      list.codes[0] = 6;
    } else if (IsFloatType(type)) {
      // Floats always go to showReal with a second argument of "5".
      primitive = {"showReal", {argument, "5"}};
      list.codes[0] = 4;
      list.codes[1] = 0;  // the digits: a byte, so that it is passed on at all
    } else if (p) {
      primitive = {p->show, {argument}};
      list.codes[0] = p->entry;
    } else {
      return ReportSemanticError("invalid parameter");
    }
  } else {
    if (!p) return ReportSemanticError("invalid parameter");
    // Any method name that reaches here and is not hex, bin or left gets the right-alignment
    // primitive.
    const char* name = plat::EqualsNoCase(method, "displayhex")   ? p->hex
                       : plat::EqualsNoCase(method, "displaybin") ? p->bin
                       : plat::EqualsNoCase(method, "displayleft") ? p->left
                                                                   : p->right;
    // Left and right pass every argument text; hex and bin pass only the first.
    primitive = {name, leftOrRight ? argumentTexts_ : std::vector<std::string>{argument}};
    list.codes[0] = p->entry;
    // Left and right alignment pass both arguments on.
    if (leftOrRight) list.codes[1] = types[1];
  }
  write(primitive, list);
}

}  // namespace brisbc
