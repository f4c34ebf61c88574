#include "argument_check.h"

#include <vector>

// The outside library's entry: the argument type text, the argument
// definition, and an output buffer of 4096 bytes for the merge pattern.
extern "C" std::uint8_t CheckParameter(const char* typeText, const char* definition, char* output);

namespace brisbc {

namespace {
constexpr std::size_t kCheckOutputSize = 4096;
}  // namespace

std::uint8_t CheckArguments(const std::string& typeText, const std::string& definition, std::string& pattern) {
  std::vector<char> output(kCheckOutputSize, '\0');
  const std::uint8_t r = CheckParameter(typeText.c_str(), definition.c_str(), output.data());
  output.back() = '\0';
  pattern = r == 0 ? std::string(output.data()) : std::string();
  return r;
}

}  // namespace brisbc
