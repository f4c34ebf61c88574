// Where a Mixed value (kTypeMixed) ends: the consumers that take one.
#include "integer_operations.h"
#include "parser.h"
#include "types.h"

namespace brisbc {

void CParser::RefuseMixed(std::string_view what) { ReportSemanticError(MixedRefusal(what)); }

// A Mixed value that goes into a variable, a parameter or a Function's value
// of type `target`: a whole-number type takes its 32 bits, as C stores them;
// a Float its whole value where the routines reach it (`mixed`); a truth
// value or any other type refuses it. `type` becomes the C value's own.
void CParser::TakeMixedValue(int target, const std::string& mixed, int& type, std::string& text) {
  const int t = NormaliseType(target);
  type = kTypeDword;
  if (IsFloatType(t)) {
    if (mixed.empty()) return RefuseMixed("made a Float");
    text = "_MX_FLOAT(" + mixed + ")";
    type = kTypeFloat;
    return;
  }
  if (t == kTypeBoolean || t == kTypeBit) return RefuseMixed("taken as a truth value");
  switch (t) {
    case kTypeByte: case kTypeShort: case kTypeInteger: case kTypeWord: case kTypeLong: case kTypeDword:
    case kTypePersistentByte: case kTypePersistentShort: case kTypePersistentInteger: case kTypePersistentWord:
    case kTypePersistentLong: case kTypePersistentDword:
      return;
    default:
      return RefuseMixed("stored in that type");
  }
}

}  // namespace brisbc
