// CParser: the state every grammar production shares, the token machinery
// (Get, Expect, start sets, the error distance) and the productions.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "catalog_bridge.h"
#include "codegen.h"
#include "declarator.h"
#include "errors.h"
#include "header_macros.h"
#include "name_hash.h"
#include "prescan.h"
#include "scanner.h"
#include "symbols.h"
#include "types.h"

namespace brisbc {

// The grammar's start sets: a byte a token, so the parser's most frequent
// question is one load.
extern const std::array<std::array<bool, kMaxTerminal + 2>, 19> kStartSets;

// What an expression level delivers: type code, signedness (negative when
// signed), expression kind and C text.
struct Operand {
  int type = 0;
  int sign = 0;
  int kind = 0;
  std::string text;
  int stringLength = 0;  // characters of a string literal, as just read
  int group = 0;         // a group's number: its concatenation is built in _tmpS<group>
  // Of a kTypeMixed value whose whole value the run-time's routines reach:
  // the arguments of its _MX(...). Empty for one of which only the 32 bits
  // in `text` are known.
  std::string mixed;
  // Of an integer value the operations made: the values it may hold
  // (IntegerValue); low > high where its type or constant says them.
  std::int64_t low = 1, high = 0;
  // Computed from a difference of values of 0 to 65535 with a Word among
  // them: it stays in the board's 16 unsigned bits up to its consumer.
  bool wrapped = false;
  // Holds an And, Or or Xor with a constant, whose bits the chip's C compiler
  // folds: it refuses to narrow them implicitly.
  bool constantBits = false;
  // Of a value a wide place keeps the carry of (a sum, product or left shift
  // of 16-bit values, and what is computed from it): the value as a narrow
  // place computes it, which an operation beside a wrapped value takes.
  std::shared_ptr<const Operand> narrow{};
};

struct Place;  // integer_operations.h: where a value goes

// What the consumer of an expression does with a kTypeMixed value: refuses
// it, saying what it would do with it, or takes it and handles the kind.
struct MixedUse {
  std::string_view refusedAs;  // empty: taken
  static constexpr MixedUse Refused(std::string_view what) { return {what}; }
  static constexpr MixedUse Taken() { return {}; }
};

// The kinds of block blockKinds_ holds: the procedure's first, then the loops inside it.
enum BlockKind : int { kBlockSub = 1, kBlockFunction = 2, kBlockDo = 3, kBlockFor = 4, kBlockEvent = 5 };

// Expression kinds.
enum ExprKind : int {
  kExprCompound = 0, kExprConstant = 1, kExprVariable = 2, kExprCall = 3, kExprGroup = 4,
  kExprLabel = 5, kExprNamedConstant = 6,
};

// One level of a brace initializer: its values and its nested levels.
struct InitializerGroup {
  std::vector<std::int64_t> values;
  std::vector<double> floatValues;
  std::vector<InitializerGroup> groups;
};

// What a call passes for one argument: its type, expression kind and byte size.
struct ArgumentRecord {
  int type = 0;
  int kind = 0;
  int size = 0;
};

// A declared peripheral object.
struct PeripheralRecord {
  bool used = false;
  bool hasEventProcedures = false;
  std::string moduleType;
  std::string name;
  std::vector<std::string> eventNames;
  int id = 0;
};

// Argument type lists hold this many codes; unused entries are 255.
constexpr std::size_t kArgumentListSize = 15;

// An argument that is a String or array function's result: where its C text
// starts in the call's arguments, and the group whose buffer can keep it.
struct PassedResult {
  std::size_t offset = 0;
  std::string text;
  int group = 0;
  bool array = false;
};

// Function results that arguments pass to a procedure that calls the
// Function again: the statement copies them first into buffers of its own.
struct KeptResults {
  bool open = false;     // the statement being compiled can copy before itself
  std::string buffers;   // their declarations
  std::string copies;    // the statements that fill them
  int count = 0;
};

// An array Function's value: its elements' C type and count, as its returns
// copy it; count 0 where a return hands back another array as it is.
struct ResultArray {
  std::string element;
  std::int64_t count = 0;
};

// An item of an EEWRITE or EEREAD list that the catalog's list expansion
// cannot write as it should: it reaches the catalog as a placeholder name,
// whose statement is then replaced by the item's own.
struct OptionItem {
  std::string placeholder;
  std::string text;   // the item's C text
  std::string sent;   // the catalog's statement that sends the placeholder
  std::string write;  // the statement that sends the item
  std::string read;   // the statement that fills it; empty for a value that is no variable
};

// The arguments of a call as ParseActualParameters gives them: the C
// arguments, and for a System function with an argument definition one type
// tag per argument and one sign letter ("S" or "U") per bracketed item.
// What the values after "|" give: the counts of a list item, the flag of
// an argument (a byte) or the label a time-out goes to.
enum class BackslashPlace { kCount, kFlag, kLabel };

struct CallArguments {
  std::string args;
  std::string types;
  std::string signs;
  bool ok = true;
  // A string expression given as an argument is built before the call into
  // a buffer of its group; the call passes the buffer.
  std::string built;         // the statements that build them
  std::vector<int> buffers;  // the group numbers of the buffers they fill
  // Arguments that pass a String or array function's result, which lives in
  // the function's one buffer, and how many arguments call a user function.
  std::vector<PassedResult> results;
  int argumentsWithCalls = 0;
  std::string keptResult;  // the first result copied into a buffer of the call
  bool optionList = false;  // while the items of an EEWRITE or EEREAD list are read
  std::vector<OptionItem> optionItems;
};

// A peripheral method call with its arguments told apart, as the catalog takes it.
struct MethodCall {
  std::string method;
  std::vector<std::string> arguments;
  // The call as one text, for the C file's comment lines.
  std::string Text() const;
};

// The peripheral object a method call goes to.
struct PeripheralTarget {
  std::string moduleType;
  std::string objectName;
  int id = 0;
};

// One debug statement while its items are compiled.
struct DebugStatement {
  int id = 0;  // 0: no id was left for it
  int kind = 0;
  std::string command;
  std::string types;
  bool itemError = false;
};

// The display words that may stand where an identifier is expected.
bool IsDisplayIdentifier(const std::string& text);

// Thrown when a program nests deeper than the compiler follows; the error
// line is already sent, the compile ends without output.
struct NestingStop {};

struct NamedConstant {
  std::string name;
  std::string sourceText;
  std::int64_t value = 0;
};

// A name that a #define or #undef line leaves defined or not for #ifdef and
// #ifndef: the last of a name tells.
struct MacroState {
  std::string name;
  bool defined = false;
};

// An open #if, #ifdef or #ifndef block as the C preprocessor selects its
// branches. A branch is read in the names in force where the block began, and
// only the compiled branch leaves its definitions in force after #endif.
struct ConditionalBlock {
  // kUnknown: the selection depends on a condition that is no constant.
  enum Branch { kCompiled, kDropped, kUnknown };
  Branch branch = kCompiled;
  bool taken = false;       // a branch so far is compiled
  bool maybeTaken = false;  // a branch so far may be
  bool elseSeen = false;
  // Why an #ifdef or #ifndef test is undecided, for what its branches refuse.
  std::string undecidedWhy;
  // Where the branch began: the symbol table's record, the named constants, the macros.
  std::size_t symbols = 0, constants = 0, macros = 0;
  // The compiled branch's changes, made again at #endif.
  std::vector<CSymbolTable::Change> keptSymbols;
  std::vector<NamedConstant> keptConstants;
  std::vector<MacroState> keptMacros;
};

class CParser {
  friend struct ParserProbe;  // tests drive single productions

 public:
  CParser(CScanner& scanner, CErrorReporter& errors, PreScan& preScan)
      : scanner_(scanner), errors_(errors), preScan_(preScan) {}
  void Attach(CSymbolTable& symbols, CCodeGenerator& codeGenerator) {
    symbols_ = &symbols;
    code_ = &codeGenerator;
  }

  // The whole source: the program production, then the end of the file.
  void Parse();
  // Only the directives of the source, and the Consts in front of its
  // procedures, before its parse: the branches the conditions leave out drop
  // the procedure heads in them from the pre-scan.
  void ReadDirectivesAhead();

  // A Not where an operand should start is told where Not stands.
  void ReportSyntaxError(int n);
  void ReportSemanticError(const std::string& text);

 private:
  void TakeFirstToken();
  // The note of syntax error `n` at the lookahead; empty for most.
  std::string MisplacedNotNote(int n);

  // program.cpp
  void ParseProgram();
  void InitParserConstants();

  // directives.cpp
  void ParseDirective(bool programLevel);
  // directives.cpp: the branches of the conditional blocks.
  ConditionalBlock::Branch BranchOf(bool constant, bool value, const ConditionalBlock* block) const;
  void OpenConditional(ConditionalBlock::Branch branch);
  void EndBranch(ConditionalBlock& block);
  void StartBranch(ConditionalBlock& block, ConditionalBlock::Branch branch);
  void CloseConditional();
  // Whether `name` is defined at this line: by the program's own #define or
  // #undef in force, else as the build's headers leave it.
  // `why` tells an undecided name's refusal.
  HeaderMacros::State MacroDefined(const std::string& name, const std::string& source, std::string& why);
  // A #define or #undef here changes names whose definition in force the compiler cannot tell.
  bool RefuseDefinitionUnderUnknownBranch();  // true when refused
  // Whether `what` (a declaration or a procedure) is in the program depends
  // on a branch only the board's C compiler selects: refused at its line.
  void RefuseUnderUndecidedBranch(const std::string& what);
  // The same for a procedure's head; one that differs from a head of its name
  // above it is told that it does.
  void RefuseProcedureUnderUndecidedBranch(const std::string& sourceText);
  // The innermost open block's first undecided branch, or none.
  const ConditionalBlock* UndecidedBlock() const;
  // A branch the conditions leave out is passed over up to its block's next
  // #else, #elif or #endif, as the C preprocessor skips it; so are the heads in it.
  void SkipDroppedBranch(int directiveLine);
  // A call above typed by the head at `dropped` (a place in the pre-scan's
  // heads), which the parse has just left out, where its name keeps a head
  // that differs: refused at the later of the two heads.
  void RefuseCallsTypedByDroppedHead(std::size_t dropped);

  // constants.cpp
  void ParseIntegerConstant(std::int64_t& value, std::string& cText, bool& notInteger);
  void ParseCharConstant(std::string& cText);
  void ParseStringConstant(std::string& cText);

  // expressions.cpp
  enum class Level { kLogic, kEquality, kRelation, kShift, kSum, kTerm };
  // An expression's value: its text, type and marks (Operand). A kTypeMixed
  // value is refused unless `mixed` takes it; taken, its arguments are in
  // the value's `mixed`. The value is read as the place around it reads it.
  Operand ParseExpression(int inArguments, MixedUse mixed = MixedUse::Refused("used"));
  // The same, for a consumer that takes only its type and sign.
  void ParseExpression(int& signedness, int& type, int inArguments,
                       MixedUse mixed = MixedUse::Refused("used"));
  // The value of an expression that goes into `place`: read whole where the
  // place is wide, its text as it goes into the place (IntoPlace).
  Operand ParseValue(const Place& place, int inArguments = 0, MixedUse mixed = MixedUse::Taken());
  Operand ParseLevel(Level level, int inArguments);
  // Whether the operand that starts at the lookahead is compared: a
  // comparison follows it before an And, Or or Xor ends it.
  bool ComparisonAhead();
  Operand ParseOperandOf(Level level, int inArguments);
  void ContinueLevel(Level level, Operand& result, int inArguments);
  Operand ParseUnary(int inArguments);
  void ApplyIntegerRules(Level level, std::string_view op, std::string_view logicalOp, const Operand& left,
                         const Operand& right, Operand& result, int inArguments);
  void ApplyMixedRules(Level level, std::string_view op, const Operand& left, const Operand& right, Operand& result);
  bool ApplyFloatRules(Level level, std::string_view op, const Operand& left, const Operand& right,
                       Operand& result);
  void ConcatenateStrings(std::string_view op, Operand left, Operand right, bool firstOperation,
                          Operand& result);
  void CompareStrings(std::string_view op, const Operand& left, const Operand& right, Operand& result);

  // mixed_values.cpp
  void RefuseMixed(std::string_view what);
  void TakeMixedValue(int target, const std::string& mixed, int& type, std::string& text);

  // primaries.cpp
  Operand ParsePrimary(int inArguments);
  Operand ParseLiteral();
  Operand ParseMemberAccess();
  Operand ParseMethodOperand(const CSymbol& object, const std::string& objectName);
  Operand ParseIdentifierOperand(int inArguments);
  Operand NamedValue(const CSymbol& symbol, const std::string& name);
  bool FitsByRefParameter(const std::string& calledName, std::size_t position, int parameter, int type,
                          const std::string& text);
  void RefuseExtraIndices(const CSymbol& symbol, int count);
  void RefuseParameterIndices(const CSymbol& symbol);
  Operand ParseVariableOperand(const CSymbol& symbol, const std::string& name);
  Operand ParseGroup(int inArguments);
  void ParseSubscripts(std::string& out, int& count, const CSymbol& symbol, bool read,
                       std::vector<std::string>* indexTexts = nullptr);

  // calls.cpp
  struct Parentheses {
    bool open = false;
    bool close = false;
  };
  // `routineTypes`: the parameter types of a called method or System function
  // (RoutineParameterTypes); a procedure of the program declares its own.
  Parentheses ParseParenthesisedArguments(const std::string& calledName, CallArguments& call,
                                          bool hasArgumentDefinition, std::string_view definition = {},
                                          std::span<const int> routineTypes = {});
  void ParseActualParameters(const std::string& calledName, CallArguments& call, bool hasArgumentDefinition,
                             std::string_view definition, std::span<const int> routineTypes);
  void RecordArgument(int type, const std::string& text);
  std::int64_t StringParameterChars(const std::string& calledName, std::size_t position);
  std::string ConstantInStringParameter(CallArguments& call, const std::string& calledName, std::size_t position,
                                        const std::string& text);
  std::string ArrayArgumentText(const std::string& text) const;
  bool FitsStringParameter(const std::string& calledName, std::size_t position, const std::string& text, int held);
  void ParseDescribedArguments(const std::string& name, CallArguments& call, std::string_view definition,
                               std::span<const int> routineTypes);
  // `place`: where the value goes, of a procedure's parameter type, which
  // the value is converted to; `declared`: the type the callee gives the
  // parameter, a procedure's or a routine's, past whose range a constant
  // argument is refused.
  void ParseArgumentExpression(int& sign, int& type, int inArguments, const Place& place,
                               int declared = kUndefined);
  // The type of each parameter of a module's method or a System function
  // (module "System") as the catalog's parameter check names it, kUndefined
  // where it names none; asked of the catalog once per routine.
  std::span<const int> RoutineParameterTypes(const std::string& moduleType, const std::string& routine);
  void CheckBusItems(const std::string& name, std::size_t position, std::size_t firstItem, CallArguments& call);
  void ParseChoiceWord(CallArguments& call, const std::vector<std::string>& choices);
  void ParseBracketedArgument(CallArguments& call, const std::string& statement);
  void AppendDescribedItem(CallArguments& call, int type, const std::string& text, BackslashPlace place,
                           const std::string& wholeCount = {});
  std::string WholeItemCount(const std::string& statement, int type);
  int RoutineArgumentType(const std::string& systemName, std::string_view definition,
                                 std::span<const int> routineTypes, std::size_t i);
  void RefuseTextArguments(const std::string& systemName, CallArguments& call, std::string_view definition,
                           std::span<const int> parameterTypes);
  void RefuseBackslashValue(const std::string& value, BackslashPlace place);
  void ParseBackslashParameters(std::string& tail, std::string& pattern, bool& ok, BackslashPlace place);
  Operand ParseCallOperand(const std::string& name, int type, bool quietLookup);

  // string_arguments.cpp
  int OpenArgumentGroup();
  std::string TakeStringArgument(CallArguments& call, int firstGroup, int type, const std::string& text);
  void OpenBuiltArguments(const CallArguments& call);
  void CloseBuiltArguments(const CallArguments& call);
  // Closes the block of the built arguments after the call statement, on every way out.
  struct BuiltArgumentsScope {
    CParser& parser;
    const CallArguments& call;
    ~BuiltArgumentsScope() { parser.CloseBuiltArguments(call); }
  };
  void RefuseBuiltArguments(const CallArguments& call);

  // function_results.cpp
  bool ReturnsStoredResult() const;
  std::string StoredReturnText(const std::string& text, int type, int kind);
  void NoteArgument(CallArguments& call, int group, int type, const std::string& text, bool callsFunction);
  void KeepFunctionResultsApart(CallArguments& call, bool statement, const std::string& calledName);
  void NoteResultArray(std::int64_t count);
  void NoteProcedureCall(const std::string& name);
  bool CallsAgain(const std::string& procedure, const std::string& function) const;
  // `function`: the one whose result it is.
  std::string KeepResult(CallArguments& call, const PassedResult& result, const std::string& function,
                         const std::string& calledName);
  bool OpenKeptResults();
  void CloseKeptResults(bool opened);
  // A statement whose expressions may keep results: they are copied in a
  // block around it, opened by Copy once its expressions are read.
  class KeptResultsScope {
   public:
    explicit KeptResultsScope(CParser& parser)
        : parser_(parser), outer_(std::exchange(parser.keptResults_, KeptResults())) {
      parser_.keptResults_.open = true;
    }
    ~KeptResultsScope() {
      parser_.CloseKeptResults(copied_);
      parser_.keptResults_ = std::move(outer_);
    }
    KeptResultsScope(const KeptResultsScope&) = delete;
    KeptResultsScope& operator=(const KeptResultsScope&) = delete;
    void Copy() {
      if (!copied_) copied_ = parser_.OpenKeptResults();
    }

   private:
    CParser& parser_;
    KeptResults outer_;
    bool copied_ = false;
  };

  // peripheral_calls.cpp
  int TranslatePeripheralCall(const std::string* moduleType, const std::string& callText,
                              const std::int32_t (&argumentTypes)[kArgumentListSize], int peripheralId,
                              const std::string* signText, std::string& cText, int flag);
  int TranslateMethodCall(const std::string& moduleType, const MethodCall& call,
                          const std::int32_t (&argumentTypes)[kArgumentListSize], int peripheralId, std::string& cText);
  MethodCall WholeNumbersOfFloats(const std::string& moduleType, const MethodCall& call,
                                  std::int32_t (&types)[kArgumentListSize], int peripheralId);
  int FinishCallTranslation(const std::string* moduleType, const std::string& callText, int peripheralId,
                            const catalog::MethodText& m, const std::string* signText, std::string& cText);

  // call_statements.cpp
  void ParseProcedureCall(const std::string& name, bool callStatement, bool systemFunction);
  void WriteSystemCall(const std::string& callText, const std::string& cText);
  void WriteCheckedSystemCall(const std::string& name, const std::string& definition, const CallArguments& call);
  void CheckAndWriteCall(const std::string& name, const std::string& definition, const std::string& types,
                         std::string& args, const std::int32_t (&list)[kArgumentListSize], const std::string& signs,
                         const std::vector<OptionItem>& optionItems = {});

  // option_items.cpp
  std::string OptionItemText(CallArguments& call, int type, int kind, const std::string& text);
  void NoteWideByteConstant(CallArguments& call, const std::string& statement, const std::string& text,
                            std::int64_t value) const;
  void ParseMethodCallStatement(const std::string& objectName, bool callStatement);
  std::string MethodDefinition(const std::string& moduleType, const std::string& method);
  void WritePeripheralCall(const PeripheralTarget& target, const MethodCall& call,
                           const std::int32_t (&types)[kArgumentListSize]);

  // display_methods.cpp
  void ParseDisplayMethod(const PeripheralTarget& target, const std::string& method, const CallArguments& call,
                          const std::int32_t (&types)[kArgumentListSize]);

  // debug_statements.cpp
  void ParseDebugStatement(bool callStatement);
  void ParseDebugItem(DebugStatement& s);

  // debug_items.cpp
  void DebugFormatter(std::string& formatterText, int& expectedType, bool questionAllowed, bool validate);
  void DisplayWordItem(std::string& itemText, std::string& typeText);
  void DisplayWordArgument(std::string& itemText, std::string& typeText, bool first);

  // semantic.cpp
  // The named constant of that name in force here: the last one defined so
  // far, as the C preprocessor reads the lines; null when there is none.
  const NamedConstant* NamedConstantInForce(const std::string& name) const;
  std::int64_t ConstantValueOf(const std::string& name) const;
  std::string DebugByteCount(const std::string& operand) const;
  std::string ConstantStringLength(const std::string& name, int& length) const;
  std::string PersistentSizeSuffix(std::size_t firstDimension, const CSymbol& symbol) const;
  void ConvertFloatLiteral(const std::string& literal, std::uint8_t* out);
  void ReportIfOutOfRange(const std::string& name, const CSymbol& symbol, const std::string& literal);
  // The same for a place of that type: a Function's value.
  // `note`, when given, follows the message and tells where the value goes.
  void ReportIfOutOfRange(const std::string& name, int declaredType, const std::string& literal,
                          const std::string& note = {});
  // A For loop's Step goes into its counter: the note that names the two.
  static std::string StepRangeNote(const std::string& counter, int counterType);
  void RefuseIndexPastBounds(const CSymbol& symbol, int count, const std::string& literal);
  std::string StringInitializer(const std::string& literal, int size);
  std::string ArgumentTypeTag(int code);
  bool CheckInitializerCounts(const std::vector<InitializerGroup>& groups, const CSymbol& symbol,
                              std::size_t depth);
  void BuildArgumentTypeList(std::int32_t (&out)[kArgumentListSize]);
  void CodeWideConstants(std::int32_t (&codes)[kArgumentListSize]) const;
  void BuildArgumentKindList(std::int32_t (&out)[kArgumentListSize]) const;
  int SizeOfLastVariable(int code) const;
  int BitIndexOf(const std::string& name) const;
  CSymbol* ByRefName(std::string& name, bool report);
  // A by-reference symbol's name is read through its pointer: "(*name)".
  static void DereferenceByRef(std::string& name, const CSymbol& symbol);
  void MarkPeripheralUsed(const std::string& name);
  bool AddEventName(const std::string& objectName, const std::string& eventName);
  void AddPeripheralRecord(const std::string& moduleType, const std::string& objectName, int id);

  // procedures.cpp
  void ParseSub();
  void ParseFunction();
  void ParseEventProcedure();
  void ParseProcedureBody();
  void StartProcedure(const std::string& name);
  void EndProcedure();
  void NoteStringParameterChars(std::size_t position, const std::string& name, std::int64_t chars);
  void RecordFunctionName(const std::string& header);
  // `truths`: the C statements that make each Boolean or Bit value parameter 0 or 1.
  void ParseFormalParameters(std::string& out, std::string& truths);
  void ParseIdentifier(std::string& name, std::string& sourceText);
  // The C spelling of a C word that a name renames: the first one met, the
  // pre-scanned heads and labels first, so that every use names its declaration.
  std::string RenamedCWord(const std::string& lower, const std::string& written);
  void SpellRenamedWordsOfPreScan();
  // The name a declaration introduces: names the C text cannot hold are refused.
  void ParseDeclaredName(std::string& name, std::string& sourceText);
  void RefuseTargetName(const std::string& name, const std::string& sourceText);
  void RefuseLabelName(const std::string& name, const std::string& sourceText);
  void ReportTargetName(const std::string& sourceText);
  bool IsSystemVariable(const std::string& name);

  // statements.cpp
  void Statement(bool& endedByNewline);
  struct BodyResult {
    int statements = 0;
    bool lastEndedByNewline = false;
    bool anyEndedByNewline = false;
  };
  BodyResult ParseBlockBody(bool singleLine);
  void SkipToLineEnd();
  void ParseLocalDeclarations();
  void ParseSimpleStatement();
  void ParseLabel(const std::string& name, const std::string& sourceText, bool callStatement);
  void ParseGoto();
  void ParseExit(bool& endedByNewline);
  void ParseContinue();
  void ParseReturn();
  void CloseBlockLine(const std::string& text);
  // The pieces as one C line, in a buffer that serves every line; no piece may be a view of it.
  const std::string& CLine(std::initializer_list<std::string_view> pieces);
  void ParseCondition(std::string& text, bool checkModuleCall, bool checkType);

  // control_flow.cpp
  void ParseIf(bool& endedByNewline);
  void OpenIfBlock(bool& blockForm);
  void ParseSelect();
  void ParseDirectiveValue(int& sign, int& type);
  bool DirectiveValueIsConstant(int type) const;
  std::string DirectiveCondition(bool& constant, bool evaluated);
  // A name of a condition's line, and whether a "(" follows it.
  struct ConditionWord {
    std::string text;
    bool called = false;
  };
  // The names of the condition that starts at the lookahead, up to its line's end.
  std::vector<ConditionWord> ConditionWords();
  // What the C preprocessor cannot read in the condition ("NAME is a text"); empty when no name tells.
  std::string UnreadConditionItem(const std::vector<ConditionWord>& words) const;
  void RefuseSelectValue(int type);

  // loops.cpp
  void ParseDo(bool& endedByNewline);
  void ParseDoBody(bool& endedByNewline);
  void ParseFor();
  CSymbol* ParseLoopVariable(std::string& cText, std::string& sourceText);
  void CloseForLoop(const std::string& nextName, const std::string& nextSource, bool bodyEmpty);
  Operand ParseForValue(const CSymbol& variable, const std::string& variableSource, int variableType,
                        bool typeCheck, bool namedConstantGetsPoint, bool bound);

  // assignments.cpp
  void ParseAssignment(const std::string& name, const std::string& sourceText, CSymbol& symbol,
                       bool callStatement);
  void WriteStringConstantCopy(const std::string& literal, const std::string& target, int size);
  // declarations.cpp
  void ParseGlobalDeclaration();
  void ParseLocalDeclaration();
  void ParseDeclaration(bool global);
  void ParseConstStatement(bool global);
  void ParseDimStatement(bool global);
  void ParseDeclaratorGroup(std::vector<DeclaratorItem>& items, int& type, std::string_view& cType, int& length);
  void ParseDeclarationInitializer(std::vector<DeclaratorItem>& items, int type, int syntaxError);

  // declare_variable.cpp
  void DeclareVariable(DeclaratorItem& item, int type, std::string_view cType, int length, bool global,
                       bool constant);
  void RecordGlobalDefine(const std::string& text);

  // declared_types.cpp
  // A type's C spelling is a constant text.
  void ParseType(int& type, std::string_view& cType, int& length);
  void ParseTypeOrSkip(int& type, std::string_view& cType, int& length);
  void ParseReturnType(int& type, std::string_view& cType, int& length);
  void ParseDimensions(DeclaratorItem& item);

  // initializers.cpp
  void ParseInitializerValue(std::string& cText, InitializerGroup& group, int type);
  void ParseInitializerList(std::string& cText, std::vector<InitializerGroup>& groups, int type);

  // enumerations.cpp
  void ParseEnum();

  // peripherals.cpp
  void ParsePeripheralDeclaration();

  // peripheral_events.cpp
  void TranslatePeripheralEvent(const std::string& moduleType, const std::string& instanceName,
                                const std::string* eventName, int peripheralId, std::string& functionName);

  // persistent.cpp
  void DeclarePersistent(const DeclaratorItem& item, CSymbol& symbol);
  void WritePersistentScalar(const DeclaratorItem& item, const CSymbol& symbol);
  void WritePersistentArray(const CSymbol& symbol);
  void EmitRomInitialiser(const std::vector<InitializerGroup>& groups, const CSymbol& symbol, std::size_t level,
                          std::int64_t firstIndex = 0);
  void WriteRomBytes(std::int64_t address, const std::vector<std::uint8_t>& bytes);

  // operators.cpp
  void ParseLogicOperator(std::string_view& bitwise, std::string_view& logical);
  void ParseEqualityOperator(std::string_view& op);
  void ParseRelationalOperator(std::string_view& op);
  void ParseShiftOperator(std::string_view& op);
  void ParseAddOperator(std::string_view& op);
  void ParseMulOperator(std::string_view& op);
  void ParseMulOperator2(std::string_view& op);
  void ParseAssignOperator(std::string_view& op);
  void ParseStatementEnd(bool& sawLineEnd);
  void ParseStatementEnd() {
    bool sawLineEnd;
    ParseStatementEnd(sawLineEnd);
  }

  // parser.cpp
  // Asked for nearly every token: the common ways are inline.
  void Get() {
    lastToken_ = lookahead_;
    lookahead_ = &scanner_.Next();
    if (lookahead_->text.size() == 1 && lookahead_->text[0] == '_') ContinueLine();
    ++tokensSinceError_;
  }
  void ContinueLine();
  void Expect(int kind) {
    if (lookahead_->kind == kind) Get();
    else ExpectOther(kind);
  }
  void ExpectOther(int kind);
  bool InTokenSet(int n) const {
    // Unsigned, a negative number is out of range as well.
    const auto set = static_cast<std::size_t>(n);
    const auto kind = static_cast<std::size_t>(lookahead_->kind);
    return set < kStartSets.size() && kind < kStartSets[set].size() && kStartSets[set][kind];
  }
  // What the System module answers for `name`: whether it knows it, and its
  // argument definition (possibly empty); asked of the catalog once per name.
  struct SystemAnswer {
    bool known = false;
    std::string definition;
  };
  const SystemAnswer& SystemFunction(const std::string& name);
  bool IsSystemFunction(const std::string& name) { return SystemFunction(name).known; }
  bool LookaheadIs(int kind) const { return lookahead_->kind == kind; }
  bool LookaheadIsStatementEnd() const {
    return LookaheadIs(kCr) || LookaheadIs(kLf) || LookaheadIs(kColon);
  }

  CScanner& scanner_;
  CErrorReporter& errors_;
  PreScan& preScan_;
  CSymbolTable* symbols_ = nullptr;
  CCodeGenerator* code_ = nullptr;
  // Every operand and statement that starts with a name asks this: the catalog's
  // answers are fixed for the compile and kept here.
  // By name, the place of a System function's answer in systemAnswers_; most
  // names asked are none, which keep no answer of their own (kNotSystem).
  static constexpr std::uint32_t kNotSystem = static_cast<std::uint32_t>(-1);
  std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> systemFunctions_;
  std::deque<SystemAnswer> systemAnswers_;  // a deque: an answer handed out stays where it is
  std::unordered_map<std::string, std::vector<int>> routineParameterTypes_;  // by "module.routine", lower case
  // Renamed C words by their lower-case name (RenamedCWord).
  std::unordered_map<std::string, std::string> renamedWords_;

  // One level of nesting (expression, initializer list, statement); past
  // kMaxNesting the compile reports the line and ends, so that hostile
  // sources cannot exhaust the stack.
  class NestingLevel {
   public:
    explicit NestingLevel(CParser& parser);
    ~NestingLevel() { --parser_.nesting_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

   private:
    CParser& parser_;
  };
  static constexpr int kMaxNesting = 256;
  int nesting_ = 0;

  // Both stay where the scanner read them; a token it no longer holds is
  // kept in heldLast_.
  static const CToken kNoToken;  // before the first token
  const CToken* lookahead_ = &kNoToken;
  const CToken* lastToken_ = &kNoToken;
  CToken heldLast_;
  int tokensSinceError_ = 1;
  // Every error raised, also those the gate kept quiet: a statement that
  // raised one is skipped to its line end.
  int errorsRaised_ = 0;
  bool runtimeHeaderRefused_ = false;  // said once per compile
  static constexpr int kMinTokensSinceError = 1;

  // Working state of the productions; InitParserConstants sets the start values.
  bool frontPart_ = true;
  bool readingAhead_ = false;  // ReadDirectivesAhead: no parse of the program follows in this parser
  bool inEvent_ = false;
  bool inMain_ = false;
  bool missingReturnValue_ = true;
  bool lastWasLabel_ = false;
  // The labels of the procedure being compiled: C knows one place per name.
  std::unordered_set<std::string> procedureLabels_;
  int currentReturnType_ = 0;
  std::string currentReturnElement_;  // the C type of a Function's value or of its elements
  int userFunctionCalls_ = 0;          // calls of the program's functions compiled so far
  std::string currentProcedure_;
  // The procedures compiled so far, by their place among the pre-scanned
  // heads, each with the places of the ones it calls: small enough for a
  // program of thousands of procedures.
  struct CalledProcedures {
    bool compiled = false;
    bool callsUnknown = false;  // a procedure the pre-scan does not know
    int firstCallLine = 0;      // where the program first calls it, 0 before that
    std::vector<std::uint32_t> callees;
    // Per parameter place: the characters of a String parameter as its
    // compiled head declares it (0 for another type), and those that calls
    // above the head took it for, by the definitions in force there.
    std::vector<std::int64_t> stringChars;
    std::map<std::size_t, std::int64_t> stringCharsAbove;
  };
  std::vector<CalledProcedures> callees_;
  std::size_t currentProcedureIndex_ = PreScan::kNone;
  std::unordered_map<std::string, ResultArray> resultArrays_;
  KeptResults keptResults_;
  // The next argument list is a call statement's of a procedure of the program.
  bool procedureStatementNext_ = false;
  int eepromNext_ = 0;
  int debugId_ = 1;
  int selectDepth_ = 0;
  std::vector<int> blockKinds_;
  std::vector<ConditionalBlock> conditionals_;
  std::vector<MacroState> macros_;
  HeaderMacros headerMacros_;

  // The expression compiler's state.
  // The last expression's text and kind, for the readers of its text; its
  // value with its marks is what ParseExpression returns.
  std::string lastExprText_;
  int lastExprKind_ = 0;
  int lastExprGroup_ = 0;  // the group number of an expression that is one group
  // The value being read goes into a wide place (ReadsWhole of the place
  // ParseValue reads it for, or a comparison): C ints are summed in long,
  // Words keep their carry.
  bool wideTarget_ = false;
  // The arguments being read are shown in the digits of their operands'
  // width (a hexadecimal or binary display): a sum keeps its low bits.
  bool digitsOfOwnWidth_ = false;
  // The value is a preprocessor directive's, whose C takes no cast or call.
  bool directiveValue_ = false;
  std::int64_t lastConstValue_ = 0;
  int lastStringLength_ = 0;
  int groupCounter_ = 0;
  std::vector<int> openGroups_;
  std::string lastVarName_;
  bool unnamedWholeNumbers_ = true;  // false while a display method's arguments are read
  std::string lastVarAccess_;
  int lastVarIndexCount_ = 0;
  bool inDebugStatement_ = false;
  std::vector<NamedConstant> namedConstants_;
  std::vector<std::string> bitVariables_;
  std::vector<PeripheralRecord> peripheralRecords_;
  std::vector<ArgumentRecord> arguments_;
  std::vector<std::string> argumentTexts_;

  // The statement compiler's state.
  struct ForVariable {
    std::string cText;
    std::string sourceText;
    bool guarded;  // the loop's C block is inside one of its end flag's
  };
  std::vector<int> constructMarks_;
  std::vector<ForVariable> forVariables_;
  std::string lineText_;  // CLine's buffer
  // The declarations' state.
  std::string assignTarget_;
  // Where the assigned value begins: only a method call there takes the target.
  int assignedValueStart_ = -1;
  std::vector<InitializerGroup> initializerGroups_;  // of the current declaration statement
  std::vector<DeclaratorItem> declaratorItems_;      // its names, kept for their room
  std::vector<std::int64_t> peripheralIds_;
};

}  // namespace brisbc
