/*
 * Expands an I2C or serial bus call into C text from the template of the matching System method.
 * ExpandBusCall loads the System archive, reads the bus call definitions, finds the method and
 * feeds its template statements in order to one BusCall, whose fields carry state from one
 * statement to the next: where a bracketed argument was met, and the shifts that SERIN's optional
 * timeout causes. Plain statements are appended, "%ARG" statements are substituted and
 * "?ARG"/"?MARG" statements depend on one argument. A failure before the first statement gives
 * empty text, one during them gives no text.
 */
#include <optional>

#include "call_frame.h"
#include "catalog/call_definitions.h"
#include "catalog/expand_call.h"
#include "catalog/expand_template.h"
#include "catalog/expansion_support.h"
#include "catalog/formatter_bus_list.h"
#include "catalog/result_codes.h"
#include "catalog/wide_text.h"
#include "expansion_text.h"

namespace catalog {
namespace {

constexpr std::u16string_view kSendAck = u"_I2C_INTERN_SEND_ACK();";
constexpr std::u16string_view kSendNoAck = u"_I2C_INTERN_SEND_NO_ACK();";

CallText Fail(std::uint32_t code) { return {static_cast<std::int32_t>(code), std::nullopt}; }
CallText FailEmpty(std::uint32_t code) { return {static_cast<std::int32_t>(code), u""}; }

// A plain statement; a "no acknowledge" takes the place of the acknowledge
// that ends the text before it.
void AppendPlain(std::u16string& text, std::u16string_view statement) {
  // Example: text ending in "_I2C_INTERN_SEND_ACK();" followed by the no-acknowledge statement
  // loses that ending first, so only "_I2C_INTERN_SEND_NO_ACK();" follows; both matches use
  // EqualsNoCase.
  if (EqualsNoCase(statement, kSendNoAck) && text.size() >= kSendAck.size() &&
      EqualsNoCase(std::u16string_view(text).substr(text.size() - kSendAck.size()), kSendAck))
    text.resize(text.size() - kSendAck.size());
  text += statement;
}

// A conditional statement "?ARGn rest" or "?MARGn rest".
struct Conditional {
  bool formatterList = false;  // "?MARG": the argument is a formatter list
  std::int32_t n = 0;          // the argument number, from 0
  std::u16string rest;         // from the first space on
};

// Example: "?ARG3 x=%ARG3%;" gives n 2 and rest " x=%ARG3%;" with its space kept; "?MARG2 y" skips
// five characters and gives n 1. Without a space n is -1 and rest is the whole statement.
Conditional ReadConditional(std::u16string_view statement) {
  Conditional c;
  c.formatterList = statement.find(u"?MARG") != std::u16string_view::npos;
  const auto space = statement.find(u' ');
  const bool spaced = space != std::u16string_view::npos;
  const std::u16string_view head = spaced ? statement.substr(0, space) : std::u16string_view();
  c.rest = std::u16string(spaced ? statement.substr(space) : statement);
  const std::size_t skip = c.formatterList ? 5 : 4;
  c.n = (head.size() > skip ? DecimalValue(head.substr(skip)) : 0) - 1;
  return c;
}

// The state of one bus call's expansion.
class BusCall {
 public:
  // system_ and defs_ refer to the caller's objects and must outlive the BusCall, as they do in
  // ExpandBusCall.
  BusCall(BusFamily family, const CModule& system, std::u16string name, std::vector<std::u16string> arguments,
          const std::vector<BusCallDef>& defs, const std::int32_t* typeList)
      : family_(family), system_(system), name_(std::move(name)), arguments_(std::move(arguments)), defs_(defs),
        typeList_(typeList), serin_(EqualsNoCase(name_, u"SERIN")) {}

  // 1, or the code that ends the call.
  std::uint32_t Statement(std::u16string_view statement) {
    const bool conditional =
        statement.find(u"?ARG") != std::u16string_view::npos || statement.find(u"?MARG") != std::u16string_view::npos;
    if (!conditional && statement.find(u"%ARG") == std::u16string_view::npos) {
      AppendPlain(text, statement);
      return kResultOk;
    }
    if (!conditional) return Append(Arguments(statement));
    return family_ == BusFamily::kI2C ? I2CConditional(ReadConditional(statement))
                                      : SerialConditional(ReadConditional(statement));
  }

  std::u16string text;

 private:
  // text grows only when MarkerToCode gives kResultOk; any other code is returned and ends the
  // call.
  std::uint32_t Append(const std::u16string& expansion) {
    const std::uint32_t code = MarkerToCode(expansion);
    if (code == kResultOk) text += expansion;
    return code;
  }

  std::u16string Arguments(std::u16string_view statement) {
    if (family_ == BusFamily::kI2C) return ExpandI2CArguments(system_, name_, statement, arguments_, defs_, typeList_);
    return ExpandSerialArguments(indexShiftFlag_, system_, name_, statement, arguments_, defs_, typeList_);
  }

  std::u16string Formatters(std::int32_t index, std::u16string_view argument) {
    if (family_ == BusFamily::kI2C) return ExpandI2CFormatters(defs_, system_, index, name_, argument, typeList_);
    return ExpandSerialFormatters(defs_, system_, index, name_, argument, typeList_);
  }

  // Once a "?ARG" statement met the formatter list, later conditional
  // statements read that argument, and argument 6 reads the fifth.
  std::uint32_t I2CConditional(Conditional c) {
    std::int32_t index = c.n;
    // Example: with arguments "0x50" and "[buf]", "?ARG2 ..." meets the bracket and sets
    // bracketIndex_ to 1 without output; a later "?MARG3" then formats argument 1, and "?ARG6"
    // reads index 4 with "%ARG6%" rewritten to "%ARG5%".
    if (bracketIndex_ != 0) {
      if (c.n == 5) {
        index = 4;
        shift_ = true;
      } else {
        index = bracketIndex_;
      }
    }
    const std::u16string* found = ArgumentAt(arguments_, index);
    // A condition on an argument the call does not have adds nothing and succeeds.
    if (!found) return kResultOk;
    const std::u16string argument = Trim(*found);
    if (Holds(argument, u'[') || Holds(argument, u']')) {
      if (c.formatterList) return Append(Formatters(index, argument));
      bracketIndex_ = c.n;
      return kResultOk;
    }
    if (c.formatterList) return Append(Formatters(index, argument));
    if (shift_) ReplaceAll(c.rest, u"%ARG6%", u"%ARG5%");
    return Append(Arguments(c.rest));
  }

  // SERIN takes an optional timeout as its third argument: until one was
  // substituted, the third and fourth conditional read one argument earlier.
  std::uint32_t SerialConditional(Conditional c) {
    std::int32_t index = c.n;
    if (serin_) {
      // Example: for SERIN while indexShiftFlag_ is 0, "?ARG4" (n 3) reads index 2.
      if ((c.n == 3 || c.n == 4) && indexShiftFlag_ == 0) index = c.n - 1;
      if (extraArgument_) {
        if (index == 4) return kResultOk;
        if (index == 5) {
          index = 4;
          ReplaceAll(c.rest, u"%ARG6%", u"%ARG5%");
        }
      }
    }
    const std::u16string* found = ArgumentAt(arguments_, index);
    // A missing fourth argument falls back to the third.
    if (!found && index == 3) {
      index = 2;
      found = ArgumentAt(arguments_, index);
    }
    // SERIN with both a fourth and a fifth argument is refused while indexShiftFlag_ is 0;
    // otherwise extraArgument_ records that no sixth one follows, and later the fifth condition is
    // skipped and the sixth reads the fifth.
    if (serin_ && index == 3 && ArgumentAt(arguments_, index + 1)) {
      if (indexShiftFlag_ == 0) return kSerialExtraArgument;
      extraArgument_ = ArgumentAt(arguments_, 5) == nullptr;
    }
    if (!found) return kResultOk;
    const std::u16string argument = Trim(*found);
    // A bracketed argument only feeds a "?MARG" formatter list; unlike the I2C path, nothing is
    // remembered.
    if (Holds(argument, u'[') || Holds(argument, u']')) {
      if (c.formatterList) return Append(Formatters(index, argument));
      return kResultOk;
    }
    if (c.formatterList) return Append(Formatters(index, argument));
    return Append(Arguments(c.rest));
  }

  BusFamily family_;
  const CModule& system_;
  std::u16string name_;
  std::vector<std::u16string> arguments_;
  const std::vector<BusCallDef>& defs_;
  const std::int32_t* typeList_;
  bool serin_;
  std::int32_t indexShiftFlag_ = 0;
  bool extraArgument_ = false;
  std::int32_t bracketIndex_ = 0;
  // Once set, stays set for the rest of the call.
  bool shift_ = false;
};

CallText ExpandBusCall(BusFamily family, const std::int32_t* typeList, std::int32_t* returnType, CModule& module,
                       std::u16string_view call, std::u16string_view target) {
  if (LoadModuleArchive("System", module) != kResultOk) return FailEmpty(kArchiveMissing);
  CallParts parts = CutCall(call);
  if (!parts.cut) parts.name = Trim(parts.name);

  std::vector<BusCallDef> defs;
  if (const auto code = ParseBusCallDefs(module, family, defs); code != kResultOk) return FailEmpty(code);
  const MethodRecord* method = FindSystemMethod(module, parts.name);
  if (!method) return FailEmpty(kNoSystemMethod);
  // The return type is reported before any statement is expanded, so it is set even when the call
  // then fails.
  if (returnType) *returnType = method->returnTypeId;

  BusCall expansion(family, module, parts.name, CallArguments(StripArgumentText(parts.arguments)), defs, typeList);
  for (const std::u16string& statement : TemplateStatements(*method))
    if (const auto code = expansion.Statement(TrimEnds(statement, u" \t", u"")); code != kResultOk) return Fail(code);
  return FinishCall(std::move(expansion.text), target);
}

}  // namespace

CallText ExpandI2CCall(const std::int32_t* typeList, std::int32_t* returnType, CModule& module,
                       std::u16string_view call, std::u16string_view target) {
  return ExpandBusCall(BusFamily::kI2C, typeList, returnType, module, call, target);
}

CallText ExpandSerialCall(const std::int32_t* typeList, std::int32_t* returnType, CModule& module,
                          std::u16string_view call, std::u16string_view target) {
  return ExpandBusCall(BusFamily::kSerial, typeList, returnType, module, call, target);
}

}  // namespace catalog
