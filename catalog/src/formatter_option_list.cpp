#include "catalog/formatter_option_list.h"

#include "catalog/expand_template.h"
#include "catalog/expansion_support.h"
#include "catalog/wide_text.h"
#include "expansion_text.h"

namespace catalog {
namespace {

constexpr std::u16string_view kSendAck = u"_I2C_SEND_ACK();";
constexpr std::u16string_view kSendNoAck = u"_I2C_SEND_NO_ACK();";

// An input function reads from the device: "System" closes it with an
// "End Function" entry in the other-function section of its name.
bool IsInputFunction(const CModule& system, std::u16string_view function) {
  for (const OtherFunctionRecord& r : system.otherFunctions)
    if (EqualsNoCase(FieldToWide(r.kind), function) && EqualsNoCase(FieldToWide(r.name), u"End Function")) return true;
  return false;
}

// A value and its size in bytes; a character of a text is one byte.
std::u16string WriteValue(std::u16string_view value, std::u16string_view size = u"1") {
  return u"_I2C_WRITE_VALUE(" + std::u16string(value) + u", " + std::u16string(size) + u");";
}

std::u16string ReadValue(std::u16string_view name) {
  return u"_I2C_READ_VALUE(&" + std::u16string(name) + u", sizeof(" + std::u16string(name) + u"));";
}

bool IsLiteral(std::u16string_view item) {
  return !item.empty() && item.front() == u'"' && item.back() == u'"';
}

// A formatter item such as "DEC4 x" only has its count and operand checked.
std::u16string CheckFormatterItem(std::u16string_view item) {
  const auto space = item.find(u' ');
  const std::u16string_view name = item.substr(0, space);
  const std::u16string_view operand = item.substr(space + 1);
  if (StartsWithNoCase(name, u"REP") && name.size() > 3) return std::u16string(kMarkIncorrectFormatter);
  std::u16string count;
  if (EqualsNoCase(name, u"REP")) {
    const auto backslash = operand.find(u'\\');
    if (backslash == std::u16string_view::npos) return std::u16string(kMarkIncorrectRepArg);
    count = operand.substr(backslash + 1);
  } else {
    count = TrailingNumericText(name);
  }
  if (count == u"0") return std::u16string(kMarkFormatterCountZero);
  const std::u16string parts = Trim(operand, u" ");
  const std::u16string_view last = std::u16string_view(parts).substr(parts.rfind(u'\\') + 1);
  if (Holds(last, u'?') && !Holds(last, u' ')) return std::u16string(kMarkIncorrectArg);
  return {};
}

}  // namespace

std::u16string ExpandOptionFormatters(std::size_t argumentIndex, const std::vector<std::u16string>& arguments,
                                      const CModule& system, std::u16string_view function,
                                      const std::vector<SystemParamDef>& params) {
  const bool input = IsInputFunction(system, function);
  // The option list must stand where the called function's own definition
  // has a choice item.
  std::vector<const SystemParamDef*> own;
  for (const SystemParamDef& p : params)
    if (EqualsNoCase(p.function, function)) own.push_back(&p);
  if (argumentIndex >= own.size()) return std::u16string(kMarkIncorrectDef);
  if (own[argumentIndex]->fromChoice == 0) return {};
  if (argumentIndex >= arguments.size()) return std::u16string(kMarkIncorrectArg);
  // The list is read item by item; its brackets may be left out.
  std::u16string argument = Trim(arguments[argumentIndex]);
  if (argument.size() >= 2 && argument.front() == u'[' && argument.back() == u']')
    argument = Trim(std::u16string_view(argument).substr(1, argument.size() - 2));

  const auto items = SplitItems(argument, u',', u'"', true);
  // An empty list, or a comma with nothing after it, would write no value.
  if (items.empty() || argument.back() == u',') return std::u16string(kMarkIncorrectArg);
  if (input) {
    for (const std::u16string& raw : items) {
      const std::u16string each = Trim(raw);
      if ((!each.empty() && each.front() == u'"') || IsDecimalText(each))
        return std::u16string(kMarkConstantNotAccepted);
      if ((each.empty() || each.front() != u'%') && !IsIdentifierText(each, true, false, false))
        return std::u16string(kMarkIncorrectArg);
      if (Holds(each, u'?')) return std::u16string(kMarkIncorrectArg);
    }
  }

  std::u16string out;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const bool lastItem = k + 1 == items.size();
    std::u16string item = TrimEnds(items[k], u" \t%", u" \t");

    // A quoted literal is a literal, also when it holds a space.
    if (IsLiteral(item)) {
      const std::u16string text = LiteralCharacters(item);
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (!input) {
          out += WriteValue(CharConstant(text[i]));
          continue;
        }
        // The device's byte at a character of the text is passed over.
        out += u"_I2C_SKIP(1);";
        out += lastItem && i + 1 == text.size() ? kSendNoAck : kSendAck;
      }
      continue;
    }
    if (!item.empty() && Holds(item, u' ') && item.front() != u'?') {
      if (std::u16string marker = CheckFormatterItem(item); !marker.empty()) return marker;
      continue;
    }
    // An empty item would write no value: refused like any malformed item.
    if (item.empty()) return std::u16string(kMarkIncorrectArg);
    if (IsDecimalText(item)) {
      out += WriteValue(item);
      continue;
    }
    if (item.front() == u'?') {
      // Writes "name=" to the device, then reads the value into name.
      const auto space = item.find(u' ');
      if (space == std::u16string::npos) return std::u16string(kMarkIncorrectArg);
      const std::u16string name = item.substr(space + 1);
      for (char16_t c : name) out += WriteValue(CharConstant(c));
      out += WriteValue(u"'='");
      out += ReadValue(name);
      continue;
    }
    std::u16string size = u"sizeof(" + item + u")";
    if (const auto backslash = item.find(u'\\'); backslash != std::u16string::npos) {
      const std::u16string_view suffix = std::u16string_view(item).substr(backslash + 1);
      if (EqualsNoCase(suffix, u"b")) size = u"1";
      else if (EqualsNoCase(suffix, u"w")) size = u"2";
      else return std::u16string(kMarkIncorrectArg);
      item.resize(backslash);
    }
    if (!input) {
      if (!IsIdentifierText(item, false, false, true)) return std::u16string(kMarkIncorrectArg);
      out += WriteValue(item, size);
      continue;
    }
    if (!IsIdentifierText(item, false, false, false)) return std::u16string(kMarkConstantToVariable);
    out += ReadValue(item);
    out += lastItem ? kSendNoAck : kSendAck;
  }
  return out;
}

}  // namespace catalog
