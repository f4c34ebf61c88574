#include "types.h"

#include <initializer_list>

#include "platform/text.h"

namespace brisbc {

int TypeCodeOfName(std::string_view name) {
  struct Named {
    const char* name;
    int code;
  };
  static constexpr Named kNames[] = {
      {"integer", kTypeInteger}, {"boolean", kTypeBoolean}, {"bit", kTypeBit},
      {"short", kTypeShort},     {"char", kTypeShort},      {"byte", kTypeByte},
      {"word", kTypeWord},       {"dword", kTypeDword},     {"long", kTypeLong},
      {"float", kTypeFloat},     {"string", kTypeString},
  };
  for (const Named& n : kNames)
    if (plat::EqualsNoCase(name, n.name)) return n.code;
  return kUndefined;
}

}  // namespace brisbc

namespace brisbc {

namespace {
bool IsOneOf(std::string_view name, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (plat::EqualsNoCase(name, w)) return true;
  return false;
}
}  // namespace

bool IsCKeyword(std::string_view name) {
  return IsOneOf(name, {"auto", "default", "int", "short", "signed", "static", "switch", "typedef",
                        "unsigned", "double", "register", "break", "continue"});
}

bool IsRefusedWord(std::string_view name) {
  return IsOneOf(name, {"union", "struct", "extern", "bit", "null"});
}

}  // namespace brisbc
