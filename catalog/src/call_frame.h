// The parts the bus and System call expansions share: the call's name and
// arguments, its [Method] entry and template, and the finished text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/method_call.h"
#include "catalog/module.h"

namespace catalog {

struct CallParts {
  std::u16string name;
  std::u16string arguments;  // from the cut on
  bool cut = false;          // false: the call is all name
};

// Cut at the first "(", or at the first space when one comes before it or
// there is no "(".
CallParts CutCall(std::u16string_view call);

// The first [Method] entry of "System" of that name, any case.
const MethodRecord* FindSystemMethod(const CModule& system, std::u16string_view name);

// The template split into statements at ";", each ending in ";".
std::vector<std::u16string> TemplateStatements(const MethodRecord& method);

// The argument text without its outer parentheses, split at ",".
std::vector<std::u16string> CallArguments(std::u16string_view argumentText);
// The argument text as the statements see it: trimmed, one "(" and one ")" removed.
std::u16string StripArgumentText(std::u16string_view argumentText);

// "%FUNC%" filled (or "%FUNC%=" removed) and the length checked.
CallText FinishCall(std::u16string text, std::u16string_view target);

}  // namespace catalog
