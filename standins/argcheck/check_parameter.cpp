/*
 * Checks a call's argument type text against a System function's argument definition and, when
 * every argument fits, writes the merge pattern the compiler uses to keep its argument texts.
 * CheckParameter reads the type text first, so a badly formed type text gives 0xFF before any
 * misfit is counted. FirstMisfit then reads the definition and pairs arguments with items in
 * order. MergePattern builds the output only after every argument has fitted.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "argcheck/argcheck.h"
#include "definition.h"
#include "fit.h"
#include "type_text.h"

namespace argcheck {
namespace {

constexpr std::uint8_t kWrongFormat = 0xFF;
constexpr std::size_t kHighestArgumentNumber = 254;

// 0, or the number of the first argument that does not fit.
std::size_t FirstMisfit(const std::vector<Argument>& arguments, std::string_view definitionText) {
  const auto definition = ReadDefinition(definitionText);
  // An unreadable definition refuses every call at argument 1, even a call without arguments.
  if (!definition) return 1;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // An argument beyond the last item misfits. Items beyond the last argument are never looked
    // at, so trailing items may be left out.
    if (i >= definition->size() || !ArgumentFits(arguments[i], (*definition)[i])) return i + 1;
  }
  return 0;
}

// One item per piece that the compiler cuts its argument texts into.
std::string MergePattern(const std::vector<Argument>& arguments) {
  std::string pattern;
  for (const Argument& argument : arguments) {
    // Each item of a group is its own piece. For example "INT ,INT ,[INT* ,STRING ]" has two plain
    // items and two group items, giving "a,a,a,a".
    for (std::size_t i = 0; i < argument.items.size(); ++i) pattern += pattern.empty() ? "a" : ",a";
  }
  return pattern;
}

}  // namespace
}  // namespace argcheck

extern "C" std::uint8_t CheckParameter(const char* typeText, const char* definition, char* output) {
  using namespace argcheck;
  if (!typeText || !definition || !output) return kWrongFormat;
  // The output is cleared before any other step, so every refusal after this point leaves it
  // empty.
  output[0] = '\0';
  const auto arguments = ReadTypeText(typeText);
  if (!arguments) return kWrongFormat;
  if (const std::size_t misfit = FirstMisfit(*arguments, definition)) {
    // A misfit at argument 300 still reports 254, so a result never collides with kWrongFormat.
    return static_cast<std::uint8_t>(std::min(misfit, kHighestArgumentNumber));
  }
  const std::string pattern = MergePattern(*arguments);
  // The pattern needs one more byte for its zero. 2048 pieces give 2048 a's and 2047 commas, 4095
  // characters, the longest that fits.
  if (pattern.size() >= kCheckOutputSize) return kWrongFormat;
  std::memcpy(output, pattern.c_str(), pattern.size() + 1);
  return 0;
}
