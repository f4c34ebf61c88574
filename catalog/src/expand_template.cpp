/*
 * Expands the call templates of serial, I2C and System functions by putting a call's arguments in
 * place of the template's "%...%" tokens, checked against the definition records passed in. When
 * an expansion cannot be made, the text returned is one of the marker strings instead, and
 * MarkerToCode turns that text into a result code. CharConstant and LiteralCharacters turn the
 * text of a string literal into C character constants for the output formatters. The serial and
 * I2C expansions share one routine; a serial caller keeps indexShiftFlag between calls.
 */
#include "catalog/expand_template.h"

#include <algorithm>
#include <utility>

#include "catalog/expansion_support.h"
#include "catalog/result_codes.h"
#include "catalog/wide_text.h"
#include "expansion_text.h"

namespace catalog {
namespace {

// The tokens of a template in order of appearance: each run from one "%" to
// the next, both included.
std::vector<std::u16string> TemplateTokens(std::u16string_view text) {
  std::vector<std::u16string> tokens;
  std::size_t open = std::u16string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A final "%" with no partner opens no token: "a%X%b%" gives only "%X%".
    if (text[i] != u'%') continue;
    if (open == std::u16string_view::npos) {
      open = i;
    } else {
      tokens.emplace_back(text.substr(open, i - open + 1));
      open = std::u16string_view::npos;
    }
  }
  return tokens;
}

// The tokens to handle, each once: a repeated token was replaced everywhere
// the first time.
std::vector<std::u16string> DistinctTokens(std::u16string_view text) {
  std::vector<std::u16string> distinct;
  // Linear search keeps each token's first position, so later tokens see the text the earlier ones
  // left.
  for (auto& token : TemplateTokens(text))
    if (std::find(distinct.begin(), distinct.end(), token) == distinct.end()) distinct.push_back(std::move(token));
  return distinct;
}

// The number after a token's first four characters ("%ARG5%" gives 5).
std::int32_t TokenNumber(std::u16string_view token) {
  // A token of four characters or fewer gives 0, which the callers turn into position -1:
  // ArgumentAt then returns null and the expansion ends with the incorrect-argument marker.
  return token.size() > 4 ? DecimalValue(token.substr(4)) : 0;
}

// Trimmed, then one leading "[" and, in that case only, one final "]" removed.
std::u16string Unbracketed(std::u16string_view argument) {
  std::u16string text = Trim(argument);
  if (!text.empty() && text.front() == u'[') {
    text.erase(0, 1);
    if (!text.empty() && text.back() == u']') text.pop_back();
  }
  return text;
}

// With no name matching, the first definition is used, so the caller must pass a non-empty list.
std::size_t DefinitionIndex(const std::vector<BusCallDef>& defs, std::u16string_view statement) {
  for (std::size_t i = 0; i < defs.size(); ++i)
    if (EqualsNoCase(defs[i].name, statement)) return i;
  return 0;
}

std::u16string Marker(std::u16string_view marker) { return std::u16string(marker); }

// The serial and I2C argument expansion differ only where `serial` is tested.
std::u16string ExpandBusArguments(bool serial, std::int32_t& indexShiftFlag, const CModule& system,
                                  std::u16string_view statement, std::u16string_view callTemplate,
                                  const std::vector<std::u16string>& arguments,
                                  const std::vector<BusCallDef>& defs, const std::int32_t* typeList) {
  // A template without "(" is not a call.
  if (!Holds(callTemplate, u'(')) return Marker(kMarkIncorrectDef);
  // No definition to read the parameter slots from.
  if (defs.empty()) return Marker(kMarkIncorrectDef);
  const BusCallDef& def = defs[DefinitionIndex(defs, statement)];

  std::u16string out(callTemplate);
  std::size_t usedCount = 0;
  bool defMatched = false;
  for (const std::u16string& token : DistinctTokens(callTemplate)) {
    if (token == u"%FUNC%") continue;
    // Serial skips every "%FLAG..." token, such as "%FLAG1%"; I2C skips only "%FLAG%" itself.
    if (serial ? token.starts_with(u"%FLAG") : token == u"%FLAG%") continue;

    const std::int64_t n = TokenNumber(token);
    std::int64_t index = n - 1;
    // Until the third argument has been taken, serial tokens past the fourth read one argument
    // earlier: "%ARG5%" gives n 5, index 4, shifted to 3.
    if (serial && indexShiftFlag == 0 && index > 3) index = n - 2;
    const std::u16string* argument = ArgumentAt(arguments, index);
    if (!argument) return Marker(kMarkIncorrectArg);

    // A formatter list stands in the call as its own statement.
    if (IsBracketed(*argument)) {
      // The bracketed argument counts toward usedCount no more than a skipped token does.
      ReplaceAll(out, token, u"0");
      ReplaceAll(out, u"%FLAG%", u"0");
      continue;
    }
    // The flag lives in the caller, so the shift stays off for every later token and every later
    // call.
    if (serial && index == 2) indexShiftFlag = 1;

    // Positions past the record's slots are positions the definition does not list.
    static const BusParamSlot kUnlisted;
    const bool inRecord = index < static_cast<std::int64_t>(kCallDefSlots);
    // The index test keeps the read within def.params; a default-constructed slot stands for any
    // later position.
    const BusParamSlot& slot = inRecord ? def.params[static_cast<std::size_t>(index)] : kUnlisted;
    if (slot.isDefined == 0) {
      const std::u16string value = Unbracketed(*argument);
      std::int32_t checked = 0;
      // The check reads item usedCount of the statement's parameter-check record and compares it
      // with the caller's type at the same position; no record or no typeList means no check.
      if (typeList && ParamCheckType(static_cast<int>(usedCount), system, statement, checked) &&
          checked != ArgumentType(typeList, static_cast<int>(usedCount)))
        return Marker(kMarkIncorrectArg);
      ReplaceAll(out, token, value);
      ++usedCount;
    } else if (slot.flagSpec.empty()) {
      ReplaceAll(out, token, *argument);
      // An unbracketed third serial argument sets the flag to "2".
      if (serial && index == 2 && !Holds(*argument, u'[') && !Holds(*argument, u']')) ReplaceAll(out, u"%FLAG%", u"2");
    } else {
      // "[adr\3]" trims to "adr\3", giving value "adr" and flag "3"; "adr\" has nothing after the
      // backslash and gets the address-flag marker; with no backslash the flag is "0".
      const std::u16string text = Trim(*argument, u"[ \t]");
      const auto backslash = text.find(u'\\');
      std::u16string value = text;
      std::u16string flag = u"0";
      if (backslash != std::u16string::npos) {
        value = text.substr(0, backslash);
        flag = text.substr(backslash + 1);
        if (flag.empty()) return Marker(kMarkAddressFlag);
      }
      ReplaceAll(out, token, value);
      ReplaceAll(out, u"%FLAG%", flag);
    }
    // True only when the statement named a definition, not when the first one was taken by
    // default.
    if (EqualsNoCase(def.name, statement)) defMatched = true;
  }
  // Text still holding "%" is rejected only if no definition matched and the undefined-slot
  // arguments did not use up the call's arguments.
  if (Holds(out, u'%') && !defMatched && usedCount != arguments.size()) return Marker(kMarkIncorrectArg);
  return out;
}

// "%SIZE%" of an address argument written as "adr\W" or "adr\B": false when
// the letter is missing, not accepted by the record, or no size letter.
bool SizeSuffix(std::u16string_view suffix, const SystemParamDef& rec, std::u16string& size) {
  if (suffix.size() != 1) return false;
  char16_t letter = suffix[0];
  // "adr\w" folds to "W" and gives size "2"; an accepted letter other than W or B still fails.
  if (letter >= u'a' && letter <= u'z') letter = static_cast<char16_t>(letter - u'a' + u'A');
  if (letter == 0 || letter > 0x7F ||
      std::find(rec.sizeLetters.begin(), rec.sizeLetters.end(), static_cast<char>(letter)) == rec.sizeLetters.end())
    return false;
  if (letter == u'W') size = u"2";
  else if (letter == u'B') size = u"1";
  else return false;
  return true;
}

}  // namespace

std::uint32_t MarkerToCode(std::u16string_view text) {
  static constexpr std::pair<std::u16string_view, std::uint32_t> kMarkers[] = {
      {kMarkAddressFlag, kAddressFlag},
      {kMarkIncorrectFormatter, kIncorrectFormatter},
      {kMarkIncorrectRepArg, kIncorrectRepArg},
      {kMarkIncorrectSkipArg, kIncorrectSkipArg},
      {kMarkIncorrectDef, kNoPeripheralName},
      {kMarkIncorrectArg, kIncorrectArg},
      {kMarkConstantToVariable, kConstantToVariable},
      {kMarkConstantNotAccepted, kConstantNotAccepted},
      {kMarkFormatterCountZero, kFormatterCountZero},
  };
  // Empty text gets its own code; any text matching no marker, case ignored, is a real expansion.
  if (text.empty()) return kEmptyExpansion;
  for (const auto& [marker, code] : kMarkers)
    if (EqualsNoCase(text, marker)) return code;
  return kResultOk;
}

std::u16string CharConstant(char16_t c) {
  std::u16string text = u"'";
  // Only the low byte is written, so U+0141 comes out as 'A'.
  const unsigned byte = c & 0xFFu;
  if (byte < 0x20 || byte >= 0x7F) {
    // A byte without a printable ASCII form goes by its code: the C file stays plain text.
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    // A newline becomes '\x0A'.
    return text + u"\\x" + kHex[byte >> 4] + kHex[byte & 15] + u"'";
  }
  // The test reads the full character: only a true quote or backslash gets the escape, as in '\''.
  if (c == u'\'' || c == u'\\') text.push_back(u'\\');
  text.push_back(static_cast<char16_t>(byte));
  text.push_back(u'\'');
  return text;
}

std::u16string LiteralCharacters(std::u16string_view literal) {
  std::u16string text;
  std::size_t i = literal.find(u'"');
  if (i == std::u16string_view::npos) return text;
  // Runs from the first quote to the next unescaped one, or to the end when unclosed.
  for (++i; i < literal.size() && literal[i] != u'"'; ++i) {
    const bool escape =
        literal[i] == u'\\' && i + 1 < literal.size() && (literal[i + 1] == u'\\' || literal[i + 1] == u'"');
    text.push_back(literal[escape ? ++i : i]);
  }
  return text;
}

std::u16string ExpandSerialArguments(std::int32_t& indexShiftFlag, const CModule& system,
                                     std::u16string_view statement, std::u16string_view callTemplate,
                                     const std::vector<std::u16string>& arguments,
                                     const std::vector<BusCallDef>& defs, const std::int32_t* typeList) {
  return ExpandBusArguments(true, indexShiftFlag, system, statement, callTemplate, arguments, defs, typeList);
}

std::u16string ExpandI2CArguments(const CModule& system, std::u16string_view statement,
                                  std::u16string_view callTemplate, const std::vector<std::u16string>& arguments,
                                  const std::vector<BusCallDef>& defs, const std::int32_t* typeList) {
  // The shift flag is a throwaway here and is never read for I2C.
  std::int32_t unused = 0;
  return ExpandBusArguments(false, unused, system, statement, callTemplate, arguments, defs, typeList);
}

std::u16string ExpandSystemArguments(std::u16string_view function, std::u16string_view callTemplate,
                                     const std::vector<std::u16string>& arguments,
                                     const std::vector<SystemParamDef>& params) {
  if (!Holds(callTemplate, u'(')) return Marker(kMarkIncorrectDef);
  // Every token reads the function's first record; a placeholder of a choice
  // item carries no name and cannot serve.
  std::size_t index = 0;
  for (std::size_t i = 0; i < params.size(); ++i) {
    // The first named record matching the function wins; with none, record 0 must itself be named.
    if (!params[i].name.empty() && EqualsNoCase(params[i].name, function)) {
      index = i;
      break;
    }
  }
  if (params.empty() || params[index].name.empty()) return Marker(kMarkIncorrectDef);
  const SystemParamDef& rec = params[index];

  std::u16string out(callTemplate);
  std::size_t usedCount = 0;
  bool defMatched = false;
  for (const std::u16string& token : DistinctTokens(callTemplate)) {
    // Tokens keep their order of first appearance, so the first "%SIZE%" filled sets every one.
    if (token == u"%SIZE%" || token == u"%FUNC%") continue;
    const std::u16string* argument = ArgumentAt(arguments, std::int64_t{TokenNumber(token)} - 1);
    if (!argument) return Marker(kMarkIncorrectArg);

    const auto backslash = argument->find(u'\\');
    // "adr\W" puts "adr" in the token's place and "2" in "%SIZE%"; without a backslash "%SIZE%"
    // becomes "1".
    if (rec.hasSizeSuffix && backslash != std::u16string::npos) {
      std::u16string size;
      if (!SizeSuffix(std::u16string_view(*argument).substr(backslash + 1), rec, size))
        return Marker(kMarkAddressFlag);
      ReplaceAll(out, token, argument->substr(0, backslash));
      ReplaceAll(out, u"%SIZE%", size);
    } else if (rec.hasSizeSuffix) {
      ReplaceAll(out, token, *argument);
      ReplaceAll(out, u"%SIZE%", u"1");
    } else {
      ReplaceAll(out, token, Unbracketed(*argument));
      // Only arguments used without a size suffix count toward usedCount.
      ++usedCount;
    }
    if (EqualsNoCase(rec.name, function)) defMatched = true;
  }
  // This test looks for "%" in the template rather than in the expanded text.
  if (Holds(callTemplate, u'%') && !defMatched && usedCount != arguments.size()) return Marker(kMarkIncorrectArg);
  return out;
}

}  // namespace catalog
