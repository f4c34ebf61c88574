// Both languages are read by a shift-reduce parser with an explicit stack:
// the dependency grammar is
//   expr: NAME op NUMBER | expr AND expr | expr OR expr   (AND above OR, left)
// and the value grammar  expr: NUMBER | NUMBER op NUMBER.
#include "expressions.h"

#include <optional>
#include <vector>

#include "texts.h"

namespace options {
namespace {

// kExpr is a reduced result and kEnd marks the end of input; any token the grammar does not accept
// becomes kBad.
enum class Sym { kBody, kMisc, kNumber, kEq, kNe, kLt, kGt, kAnd, kOr, kPlus, kMinus, kTimes, kDivide, kExpr, kEnd, kBad };

// value holds a number literal or a reduced result. body and misc point at the named option only
// for kBody and kMisc entries.
struct Entry {
  Sym sym;
  std::uint32_t value = 0;
  const BodyOption* body = nullptr;
  const MiscItem* misc = nullptr;
};

// Push throws this once kExprStackDepth entries are held; EvalDependency and EvalValue catch it
// and report a different message.
struct Overflow {};

class Stack {
 public:
  void Push(Entry e) {
    if (entries_.size() == kExprStackDepth) throw Overflow{};
    entries_.push_back(e);
  }
  std::size_t Size() const { return entries_.size(); }
  // back counts down from the top, so the caller must know Size() > back.
  const Entry& Top(std::size_t back = 0) const { return entries_[entries_.size() - 1 - back]; }
  // The syms are matched in order against the top entries, read from bottom to top.
  bool EndsWith(std::initializer_list<Sym> syms) const {
    if (entries_.size() < syms.size()) return false;
    std::size_t i = entries_.size() - syms.size();
    for (Sym s : syms)
      if (entries_[i++].sym != s) return false;
    return true;
  }
  void Pop(std::size_t n) { entries_.resize(entries_.size() - n); }

 private:
  std::vector<Entry> entries_;
};

// The selected misc value as comparisons see it: thousandths either way.
std::uint32_t MiscCompareValue(const MiscItem& item) {
  // A type-in value is already in thousandths; a selection index is scaled, so selection 2
  // compares as 2000.
  if (item.mode == kTypeInMode) return static_cast<std::uint32_t>(item.value);
  return static_cast<std::uint32_t>(item.selected) * 1000u;
}

std::uint32_t MiscNumberValue(const MiscItem& item) {
  // Arithmetic uses the unscaled type-in value or selection index.
  return static_cast<std::uint32_t>(item.mode == kTypeInMode ? item.value : item.selected);
}

Sym OperatorSym(const Token& t) {
  if (t.Is("=")) return Sym::kEq;
  if (t.Is("!=")) return Sym::kNe;
  if (t.Is("<")) return Sym::kLt;
  if (t.Is(">")) return Sym::kGt;
  if (t.Is("+")) return Sym::kPlus;
  if (t.Is("-")) return Sym::kMinus;
  if (t.Is("*")) return Sym::kTimes;
  if (t.Is("/")) return Sym::kDivide;
  return Sym::kBad;
}

// ---- dependency

Entry DependencyTerminal(OptionModel& model, const Token& t) {
  // Body options are looked up before misc items, so a name both use resolves as a body option.
  // Each lookup also records the name in model.currentBody or currentMisc, even when the parse
  // then fails. Decimals are truncated by the cast.
  switch (t.kind) {
    case TokenKind::kInteger:
    case TokenKind::kDecimal:
      return {Sym::kNumber, static_cast<std::uint32_t>(t.value)};
    case TokenKind::kString:
      if (const BodyOption* body = FindBodyOption(model, t.text)) {
        model.currentBody = body;
        return {Sym::kBody, 0, body};
      }
      if (const MiscItem* misc = FindMiscItem(model, t.text)) {
        model.currentMisc = misc;
        return {Sym::kMisc, 0, nullptr, misc};
      }
      return {Sym::kBad};
    case TokenKind::kAndOp:
      return {Sym::kAnd};
    case TokenKind::kOrOp:
      return {Sym::kOr};
    case TokenKind::kSymbol: {
      const Sym s = OperatorSym(t);
      // Only comparison symbols count here; arithmetic symbols are syntax errors in a dependency.
      return s == Sym::kEq || s == Sym::kNe || s == Sym::kLt || s == Sym::kGt ? Entry{s} : Entry{Sym::kBad};
    }
    default:
      return {Sym::kBad};
  }
}

// The result is 1 or 0. Any operator other than =, != or < is treated as >.
std::uint32_t Compare(std::uint32_t left, Sym op, std::uint32_t right) {
  switch (op) {
    case Sym::kEq: return left == right;
    case Sym::kNe: return left != right;
    case Sym::kLt: return left < right;
    default: return left > right;
  }
}

// Reduces "E AND E" (and "E OR E" too when `orToo`) at the top.
void ReduceLogic(Stack& stack, bool orToo) {
  // This folds repeatedly from the top. Before an AND is pushed, orToo is false, so a pending OR
  // stays unfolded and AND binds tighter. For "a=1 OR b=1 AND c=0", b AND c is folded first.
  for (;;) {
    if (stack.EndsWith({Sym::kExpr, Sym::kAnd, Sym::kExpr})) {
      const std::uint32_t v = (stack.Top(2).value != 0 && stack.Top().value != 0) ? 1 : 0;
      stack.Pop(3);
      stack.Push({Sym::kExpr, v});
    } else if (orToo && stack.EndsWith({Sym::kExpr, Sym::kOr, Sym::kExpr})) {
      const std::uint32_t v = (stack.Top(2).value != 0 || stack.Top().value != 0) ? 1 : 0;
      stack.Pop(3);
      stack.Push({Sym::kExpr, v});
    } else {
      return;
    }
  }
}

// The value of the parse, or nothing on a syntax error.
std::optional<std::uint32_t> ParseDependency(OptionModel& model, const TokenList& tokens) {
  Stack stack;
  // The extra pass at i == size feeds kEnd.
  for (std::size_t i = 0; i <= tokens.size(); ++i) {
    const Entry next = i < tokens.size() ? DependencyTerminal(model, tokens[i]) : Entry{Sym::kEnd};
    // A name may start the input or follow AND or OR, and nowhere else.
    const bool expectName = stack.Size() == 0 || stack.Top().sym == Sym::kAnd || stack.Top().sym == Sym::kOr;
    switch (next.sym) {
      case Sym::kBody:
      case Sym::kMisc:
        if (!expectName) return std::nullopt;
        stack.Push(next);
        break;
      case Sym::kEq:
      case Sym::kNe:
      case Sym::kLt:
      case Sym::kGt:
        if (stack.Size() == 0 || (stack.Top().sym != Sym::kBody && stack.Top().sym != Sym::kMisc))
          return std::nullopt;
        stack.Push(next);
        break;
      case Sym::kNumber: {
        // A number is accepted only right after a name and its operator, so "5 = a" fails.
        if (!stack.EndsWith({Sym::kBody, Sym::kEq}) && !stack.EndsWith({Sym::kBody, Sym::kNe}) &&
            !stack.EndsWith({Sym::kBody, Sym::kLt}) && !stack.EndsWith({Sym::kBody, Sym::kGt}) &&
            !stack.EndsWith({Sym::kMisc, Sym::kEq}) && !stack.EndsWith({Sym::kMisc, Sym::kNe}) &&
            !stack.EndsWith({Sym::kMisc, Sym::kLt}) && !stack.EndsWith({Sym::kMisc, Sym::kGt}))
          return std::nullopt;
        stack.Push(next);
        // Reduce the comparison at once.
        const Entry name = stack.Top(2);
        const Sym op = stack.Top(1).sym;
        std::uint32_t v;
        if (name.sym == Sym::kBody) {
          const std::uint32_t code = OptionValue(*name.body);
          // = and != compare only the low 16 bits of the number with the 16-bit code, while < and
          // > use all 32 bits. With code 5, the number 0x10005 passes "=" yet also passes "<".
          v = (op == Sym::kEq || op == Sym::kNe) ? Compare(code, op, next.value & 0xFFFFu) : Compare(code, op, next.value);
        } else {
          v = Compare(MiscCompareValue(*name.misc), op, next.value);
        }
        stack.Pop(3);
        stack.Push({Sym::kExpr, v});
        break;
      }
      case Sym::kAnd:
      case Sym::kOr:
        if (stack.Size() == 0 || stack.Top().sym != Sym::kExpr) return std::nullopt;
        // Folding before the push keeps the stack short and evaluates operators from left to
        // right.
        ReduceLogic(stack, next.sym == Sym::kOr);
        stack.Push(next);
        break;
      case Sym::kEnd:
        // Empty input, or input ending on an operator, fails here.
        if (stack.Size() == 0 || stack.Top().sym != Sym::kExpr) return std::nullopt;
        ReduceLogic(stack, true);
        // After a full fold, a well-formed parse leaves exactly one result.
        if (stack.Size() != 1) return std::nullopt;
        return stack.Top().value;
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

// ---- value expression

std::optional<std::uint32_t> ValueOperand(const OptionModel& model, const Token& t) {
  switch (t.kind) {
    case TokenKind::kInteger:
    case TokenKind::kDecimal:
      return static_cast<std::uint32_t>(t.value);
    case TokenKind::kString:
      if (const BodyOption* body = FindBodyOption(model, t.text)) {
        const OptionSelection* s = SelectedSelection(*body);
        // An operand reads the selection's computed field, not the value field dependencies
        // compare with; with nothing selected it gives 0.
        return s ? static_cast<std::uint32_t>(s->computed) : 0u;
      }
      if (const MiscItem* misc = FindMiscItem(model, t.text)) return MiscNumberValue(*misc);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<std::uint32_t> ParseValue(const OptionModel& model, const TokenList& tokens) {
  Stack stack;
  for (std::size_t i = 0; i <= tokens.size(); ++i) {
    if (i == tokens.size()) {
      // Input must end as one bare number or one folded result.
      if (stack.Size() != 1 || (stack.Top().sym != Sym::kNumber && stack.Top().sym != Sym::kExpr)) return std::nullopt;
      return stack.Top().value;
    }
    const Token& t = tokens[i];
    if (const auto operand = ValueOperand(model, t)) {
      if (stack.Size() == 0) {
        stack.Push({Sym::kNumber, *operand});
        continue;
      }
      // The only valid second operand arrives on [number, operator]. Once folded, the stack holds
      // one kExpr, and any further operand or operator is rejected.
      if (stack.Size() != 2) return std::nullopt;
      const std::uint32_t left = stack.Top(1).value;
      const Sym op = stack.Top().sym;
      const std::uint32_t right = *operand;
      std::uint32_t v = 0;
      switch (op) {
        // Arithmetic is unsigned and wraps: 3 - 5 gives 4294967294, which EvalValue returns as -2.
        case Sym::kPlus: v = left + right; break;
        case Sym::kMinus: v = left - right; break;
        case Sym::kTimes: v = left * right; break;
        default:
          // Division by zero fails like a syntax error, so EvalValue reports it and gives 1.
          if (right == 0) return std::nullopt;
          v = left / right;
          break;
      }
      stack.Pop(2);
      // One operator at most: the result is an expression, not a number to go on with.
      stack.Push({Sym::kExpr, v});
      continue;
    }
    const Sym op = t.kind == TokenKind::kSymbol ? OperatorSym(t) : Sym::kBad;
    if (op != Sym::kPlus && op != Sym::kMinus && op != Sym::kTimes && op != Sym::kDivide) return std::nullopt;
    // An operator must follow a lone number, never a folded result.
    if (stack.Size() != 1 || stack.Top().sym != Sym::kNumber) return std::nullopt;
    stack.Push({op});
  }
  return std::nullopt;
}

}  // namespace

std::uint16_t OptionValue(const BodyOption& option) {
  const OptionSelection* s = SelectedSelection(option);
  // With nothing selected, the code is 0.
  return s ? s->value : 0;
}

int EvalDependency(OptionModel& model, const TokenList& tokens) {
  try {
    // Any nonzero result counts as true. A failure shows a line-numbered message and falls through
    // to 1.
    if (const auto v = ParseDependency(model, tokens)) return *v != 0 ? 1 : 0;
    ShowMessage(LineMessage(model.lineNumber, Text(kTxtDependenceEval)));
  } catch (const Overflow&) {
    ShowMessage(Text(kTxtStackTorF));
  }
  return 1;
}

std::int32_t EvalValue(OptionModel& model, const TokenList& tokens) {
  try {
    // The unsigned result is returned as a signed value; failures fall through to 1.
    if (const auto v = ParseValue(model, tokens)) return static_cast<std::int32_t>(*v);
    ShowMessage(LineMessage(model.lineNumber, Text(kTxtExpressionEval)));
  } catch (const Overflow&) {
    ShowMessage(Text(kTxtStackValueIt));
  }
  return 1;
}

}  // namespace options
