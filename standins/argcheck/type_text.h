// The argument type text that the compiler builds for a checked System call.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace argcheck {

enum class Tag { kInt, kFloat, kString, kArray, kLabel };

struct TypeItem {
  std::string formatter;  // the formatter word without its "?"; empty when none
  bool question = false;  // "?" alone or after the formatter word
  Tag tag = Tag::kInt;
  bool constant = false;  // the tag has no "*"
  int backslashCount = 0;
};

struct Argument {
  bool bracketed = false;
  std::vector<TypeItem> items;  // one for a plain argument
};

// The arguments in order; nothing when the text has the wrong format.
std::optional<std::vector<Argument>> ReadTypeText(std::string_view text);

}  // namespace argcheck
