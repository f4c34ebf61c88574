// The argument definition of a System function, as the catalog holds it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace argcheck {

// One "#" entry of a formatter list: "INT", "STRING {\LEN}", "%REP INT".
struct FormatterEntry {
  std::string name;
  std::string operand;  // the operand type of a %-formatter; empty otherwise
  int backslashLimit = 0;
};

struct DefinitionItem {
  enum class Kind { kValue, kChoice, kFormatterList };
  Kind kind = Kind::kValue;
  int backslashLimit = 0;               // a value's
  std::vector<FormatterEntry> entries;  // a formatter list's
};

// The items in order; nothing when the definition cannot be read.
std::optional<std::vector<DefinitionItem>> ReadDefinition(std::string_view text);

}  // namespace argcheck
