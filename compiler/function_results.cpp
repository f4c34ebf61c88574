// The value of a Function that returns a String or an array: C hands back a
// pointer, so the value lives in a buffer of the Function's own that outlives
// the call. The caller copies it out (an assignment) or uses it before the
// Function is called again (see KeepFunctionResultsApart).
#include "parser.h"
#include "types.h"

namespace brisbc {

bool CParser::ReturnsStoredResult() const {
  return !blockKinds_.empty() && blockKinds_.front() == kBlockFunction &&
         (currentReturnType_ == kTypeString || currentReturnType_ == kTypeArray);
}

// "return" and the value, for a String or array Function: the value is copied
// into the Function's static buffer, whose address goes back. A result that
// already lives beyond the call (an array parameter, another function's
// result) goes back as it is.
std::string CParser::StoredReturnText(const std::string& text, int type, int kind) {
  const int value = NormaliseType(type);
  if (currentReturnType_ == kTypeString && value == kTypeString && kind != kExprCompound && kind != kExprGroup) {
    const std::string size = std::to_string(kDefaultStringLength + 1);
    return "{ static unsigned char _result[" + size + "]; _COPY_S(" + text + ",_result," + size +
           "); return _result; }";
  }
  if (currentReturnType_ == kTypeArray && value == kTypeArray && kind == kExprVariable) {
    const CSymbol* array = symbols_->Find(lastVarName_, false);
    const auto given = static_cast<std::size_t>(lastVarIndexCount_);
    if (array->dimensions.size() > given) {
      if (CTypeName(array->type) != currentReturnElement_) ReportSemanticError("type mismatched");
      std::int64_t count = 1;
      for (std::size_t d = given; d < array->dimensions.size(); ++d) count *= array->dimensions[d];
      return "{ static " + currentReturnElement_ + " _result[" + std::to_string(count) +
             "]; _COPY_A((const unsigned char *)" + text + ",(unsigned char *)_result,sizeof _result); return _result; }";
    }
  }
  return "return " + text + ";";
}

}  // namespace brisbc
