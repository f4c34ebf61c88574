// The value of a Function that returns a String or an array: C hands back a
// pointer, so the value lives in a buffer of the Function's own that outlives
// the call. The caller copies it out (an assignment) or uses it before the
// Function is called again (see KeepFunctionResultsApart); a result passed to
// a procedure that calls the Function again is copied before the statement.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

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
      NoteResultArray(count);
      return "{ static " + currentReturnElement_ + " _result[" + std::to_string(count) +
             "]; _COPY_A((const unsigned char *)" + text + ",(unsigned char *)_result,sizeof _result); return _result; }";
    }
  }
  if (currentReturnType_ == kTypeArray) NoteResultArray(0);
  return "return " + text + ";";
}

// What an array Function's returns copy: one count for all of them, or 0
// when they differ or one hands back another array as it is.
void CParser::NoteResultArray(std::int64_t count) {
  const auto [it, first] = resultArrays_.try_emplace(currentProcedure_, ResultArray{currentReturnElement_, count});
  if (!first && it->second.count != count) it->second.count = 0;
}

void CParser::NoteProcedureCall(const std::string& name) {
  const std::size_t callee = preScan_.SignatureIndex(name);
  if (callee != PreScan::kNone) {
    if (callees_.size() <= callee) callees_.resize(preScan_.Signatures().size());
    if (callees_[callee].firstCallLine == 0) callees_[callee].firstCallLine = lastToken_->line;
  }
  if (currentProcedureIndex_ == PreScan::kNone) return;
  CalledProcedures& caller = callees_[currentProcedureIndex_];
  if (callee == PreScan::kNone) {
    caller.callsUnknown = true;
    return;
  }
  const auto place = static_cast<std::uint32_t>(callee);
  if (std::find(caller.callees.begin(), caller.callees.end(), place) == caller.callees.end())
    caller.callees.push_back(place);
}

// Whether the procedure may run the function, itself or through the
// procedures it calls. One not compiled yet may.
bool CParser::CallsAgain(const std::string& procedure, const std::string& function) const {
  const std::size_t start = preScan_.SignatureIndex(procedure);
  const std::size_t target = preScan_.SignatureIndex(function);
  if (start == PreScan::kNone || start >= callees_.size()) return true;
  std::vector<std::size_t> pending{start};
  std::vector<bool> seen(callees_.size());
  seen[start] = true;
  while (!pending.empty()) {
    const CalledProcedures& next = callees_[pending.back()];
    pending.pop_back();
    if (!next.compiled || next.callsUnknown) return true;
    for (const std::uint32_t callee : next.callees) {
      if (callee == target) return true;
      if (!seen[callee]) {
        seen[callee] = true;
        pending.push_back(callee);
      }
    }
  }
  return false;
}

// The result is copied before the statement into a buffer of its own, which
// the call is to pass instead; where no statement can copy first, or an
// array's size is not known, it is refused (no buffer).
std::string CParser::KeepResult(CallArguments& call, const PassedResult& result, const std::string& function,
                                const std::string& calledName) {
  const std::string buffer = "_kept" + std::to_string(++keptResults_.count);
  const auto refuse = [&] {
    call.ok = false;
    ReportSemanticError("'" + result.text + "' is kept in " + function + "'s one buffer, and " + calledName +
                        " calls " + function + " again: copy it into " + (result.array ? "an array" : "a String") +
                        " variable and pass that");
    return std::string();
  };
  if (!keptResults_.open) return refuse();
  if (!result.array) {
    const std::string size = std::to_string(kDefaultStringLength + 1);
    keptResults_.buffers += "unsigned char " + buffer + "[" + size + "];";
    keptResults_.copies += "_COPY_S(" + result.text + "," + buffer + "," + size + ");";
  } else {
    const auto array = resultArrays_.find(function);
    if (array == resultArrays_.end() || array->second.count == 0) return refuse();
    keptResults_.buffers += array->second.element + " " + buffer + "[" + std::to_string(array->second.count) + "];";
    keptResults_.copies += "_COPY_A((const unsigned char *)" + result.text + ",(unsigned char *)" + buffer +
                           ",sizeof " + buffer + ");";
  }
  return buffer;
}

// Before the statement: a block with the buffers and the copies.
bool CParser::OpenKeptResults() {
  keptResults_.open = false;
  if (keptResults_.copies.empty()) return false;
  code_->EmitLine("{", true, lastToken_->line);
  code_->EmitLine(keptResults_.buffers, true, lastToken_->line);
  code_->EmitLine("_EIDI(); " + keptResults_.copies, true, lastToken_->line);
  return true;
}

void CParser::CloseKeptResults(bool opened) {
  if (opened) code_->EmitLine("}", true, lastToken_->line);
}

}  // namespace brisbc
