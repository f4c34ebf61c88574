/*
 * Keeps only letters and digits and capitalises each word's first one; an apostrophe is dropped
 * without starting a new word.
 */
#include "case_name.h"

#include <cctype>

namespace hostrun {

std::string CaseName(const std::string& text) {
  std::string name;
  bool wordStart = true;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      name += wordStart ? static_cast<char>(std::toupper(u)) : c;
      wordStart = false;
    } else if (c != '\'') {
      wordStart = true;
    }
  }
  return name;
}

}  // namespace hostrun
