// What a declaration statement collects for each name before declaring it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace brisbc {

// One array dimension: the bound's C text followed by "+1", and its size
// (bound + 1, so a bound n gives the elements 0 to n).
struct DimensionRecord {
  std::string text;
  std::int64_t size = 0;
};

// How an initializer was given.
enum InitializerKind : int {
  kInitOther = 0,          // not a constant
  kInitConstant = 1,       // a literal or a folded constant
  kInitNamedConstant = 2,  // a named constant that stays a name in C
};

struct DeclaratorItem {
  std::string name;        // as C spells it
  std::string sourceText;  // as written
  std::string initText;
  std::int64_t initValue = 0;
  int initType = 0;  // 12 for a brace list, 0 without an initializer
  int dimensionCount = 0;
  int initKind = kInitOther;
  std::int64_t elementCount = 1;
  std::vector<DimensionRecord> dimensions;
};

}  // namespace brisbc
