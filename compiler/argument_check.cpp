#include "argument_check.h"

#include <vector>

#include "argcheck/argcheck.h"

namespace brisbc {

std::uint8_t CheckArguments(const std::string& typeText, const std::string& definition, std::string& pattern) {
  std::vector<char> output(argcheck::kCheckOutputSize, '\0');
  const std::uint8_t r = CheckParameter(typeText.c_str(), definition.c_str(), output.data());
  output.back() = '\0';
  pattern = r == 0 ? std::string(output.data()) : std::string();
  return r;
}

}  // namespace brisbc
