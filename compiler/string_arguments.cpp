// A string concatenation given as a call's argument is a run of statements,
// not a C value: the call statement builds it first in a buffer of its own
// and passes the buffer. A String function's result that another argument's
// call could change is copied into such a buffer the same way.
#include <string>
#include <utility>
#include <vector>

#include "parser.h"
#include "types.h"

namespace brisbc {

namespace {

// The longest string a program holds, with its end mark: the concatenation
// stops there (each _CONCATE is bounded by its buffer's size).
const std::string kBufferSize = std::to_string(kMaxStringLength + 1);

std::string BufferName(int group) { return "_tmpS" + std::to_string(group); }

// The buffer the concatenation ends in: the target of its last _CONCATE,
// whatever groups it went through.
std::string ResultBuffer(const std::string& text) {
  const std::size_t last = text.rfind("_CONCATE(");
  if (last == std::string::npos) return {};
  const std::size_t from = last + 9;
  return text.substr(from, text.find(',', from) - from);
}

}  // namespace

// Each argument builds a concatenation in a group of its own, so that two
// string arguments of one call never share a buffer.
int CParser::OpenArgumentGroup() {
  openGroups_.push_back(++groupCounter_);
  return groupCounter_;
}

// The argument's C text as the call passes it; a concatenation is kept aside
// for the statement, with the groups it fills, and the call passes its result.
std::string CParser::TakeStringArgument(CallArguments& call, int firstGroup, int type, const std::string& text) {
  if (!openGroups_.empty()) openGroups_.pop_back();
  const bool compound = lastExprKind_ == kExprCompound || lastExprKind_ == kExprGroup;
  if (NormaliseType(type) != kTypeString || !compound) return text;
  const std::string result = ResultBuffer(text);
  if (result.empty()) return text;
  call.built += text;
  for (int group = firstGroup; group <= groupCounter_; ++group) call.buffers.push_back(group);
  return result;
}

// Before the call: a block with the buffers, empty, and the statements that fill them.
void CParser::OpenBuiltArguments(const CallArguments& call) {
  if (call.built.empty()) return;
  std::string buffers = "unsigned char ", clears;
  for (std::size_t i = 0; i < call.buffers.size(); ++i) {
    buffers += (i ? "," : "") + BufferName(call.buffers[i]) + "[" + kBufferSize + "]";
    clears += BufferName(call.buffers[i]) + "[0]=0;";
  }
  code_->EmitLine("{", true, lastToken_->line);
  code_->EmitLine(buffers + ";", true, lastToken_->line);
  code_->EmitLine(clears, true, lastToken_->line);
  code_->EmitLine("_EIDI(); " + call.built, true, lastToken_->line);
}

void CParser::CloseBuiltArguments(const CallArguments& call) {
  if (!call.built.empty()) code_->EmitLine("}", true, lastToken_->line);
}

// Inside an expression there is no statement to build the string before.
void CParser::RefuseBuiltArguments(const CallArguments& call) {
  if (call.built.empty()) return;
  if (!call.keptResult.empty())
    ReportSemanticError("'" + call.keptResult +
                        "' function result beside another function call is supported in a call statement only");
  else
    ReportSemanticError("string expression as an argument is supported in a call statement only");
}

// A String or array function's result is a pointer to the function's own
// buffer. An argument that passes one is noted, and so is every argument that
// calls a function of the program.
void CParser::NoteArgument(CallArguments& call, int group, int type, const std::string& text, bool callsFunction) {
  if (callsFunction) ++call.argumentsWithCalls;
  // Only the program's functions give these codes with the call kind: the
  // catalog's calls carry negative ones.
  if (lastExprKind_ == kExprCall && (type == kTypeString || type == kTypeArray))
    call.results.push_back({call.args.size(), text, group, type == kTypeArray});
}

// C evaluates the arguments in no fixed order, so another call among them may
// run the function again and change a result passed beside it; and a
// procedure that calls the function itself would change its own parameter.
// The call statement copies each String result into the buffer of its
// argument's group first; an array result has no size to copy by, and is
// refused beside another call. A result passed alone to a procedure that
// calls its function again is kept apart before the statement (KeepResult).
void CParser::KeepFunctionResultsApart(CallArguments& call, bool statement, const std::string& calledName) {
  if (call.results.empty()) return;
  if (call.argumentsWithCalls < 2 && (!statement || call.results.front().array)) {
    if (calledName.empty() || !preScan_.IsFunctionName(calledName)) return;
    std::vector<std::pair<const PassedResult*, std::string>> kept;
    for (const PassedResult& r : call.results) {
      const std::string function = r.text.substr(0, r.text.find('('));
      if (!CallsAgain(calledName, function)) continue;
      if (std::string buffer = KeepResult(call, r, function, calledName); !buffer.empty()) kept.emplace_back(&r, buffer);
    }
    for (auto k = kept.rbegin(); k != kept.rend(); ++k)
      call.args.replace(k->first->offset, k->first->text.size(), k->second);
    return;
  }
  for (const PassedResult& r : call.results) {
    if (r.array) {
      ReportSemanticError("'" + r.text + "' array function result beside another function call is not supported");
      call.ok = false;
      return;
    }
  }
  for (const PassedResult& r : call.results) {
    call.built += "_COPY_S(" + r.text + "," + BufferName(r.group) + "," + kBufferSize + ");";
    call.buffers.push_back(r.group);
  }
  call.keptResult = call.results.front().text;
  // From the last, so that the offsets of the earlier ones stay right.
  for (auto r = call.results.rbegin(); r != call.results.rend(); ++r)
    call.args.replace(r->offset, r->text.size(), BufferName(r->group));
}

// A String parameter may be filled to its size, which a constant's text has
// no room for: the statement copies the text first into a buffer of that
// size and the call passes the buffer. Where no statement can copy first, the
// constant is refused.
std::string CParser::ConstantInStringParameter(CallArguments& call, const std::string& calledName,
                                               std::size_t position, const std::string& text) {
  const std::int64_t chars = StringParameterChars(calledName, position);
  if (chars <= 0) return text;
  if (!keptResults_.open) {
    call.ok = false;
    ReportSemanticError("'" + text + "' is a constant and " + calledName + " may fill up to " + std::to_string(chars) +
                        " characters: copy it into a String * " + std::to_string(chars) + " variable and pass that");
    return text;
  }
  const std::string buffer = "_kept" + std::to_string(++keptResults_.count);
  const std::string size = std::to_string(chars + 1);
  keptResults_.buffers += "unsigned char " + buffer + "[" + size + "];";
  keptResults_.copies += "_COPY_S(" + text + "," + buffer + "," + size + ");";
  return buffer;
}

}  // namespace brisbc
