// Drives single productions of the parser on a small source.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler_process.h"
#include "parser.h"
#include "types.h"

namespace brisbc {

// Members are built in declaration order, so channel exists before errors takes it; the scanner,
// parser and symbol table are made in the constructor because each needs the one before it.
struct ParserProbe {
  brisbc_test::Scratch scratch;
  IdeChannel channel;
  CErrorReporter errors{channel, "/P.BRB"};
  PreScan preScan;
  CCodeGenerator code;
  std::unique_ptr<CScanner> scanner;
  std::unique_ptr<CParser> parser;
  std::unique_ptr<CSymbolTable> symbols;

  // The source goes to a scratch file that the scanner reads, and the parser is tied to the
  // scanner, errors and preScan, so PreScanSource and PreScanLabels fill the same PreScan the
  // parser consults.
  explicit ParserProbe(const std::string& source) {
    scratch.Write("p.brb", source);
    scanner = std::make_unique<CScanner>(scratch.Path("p.brb"));
    parser = std::make_unique<CParser>(*scanner, errors, preScan);
    symbols = std::make_unique<CSymbolTable>(*parser);
    // The parser and the code generator are both tied to this one symbol table, so names declared
    // through the probe are the ones the productions look up.
    parser->Attach(*symbols, code);
    code.SetSymbolTable(symbols.get());
    // A scope is opened before anything is parsed, so Declare, DeclareKind and the productions
    // enter their symbols into it.
    symbols->OpenScope();
    parser->Get();  // the first token becomes the lookahead
  }
  // Reads the heads of subs and functions from the probe's own source.
  void PreScanSource() { preScan.ScanFunctions(scratch.Path("p.brb")); }
  // Declares a variable of the given type code in the open scope; DeclareKind below gives a kind
  // instead, with type 0.
  CSymbol* Declare(const std::string& name, int type) { return symbols->NewObj(name, kKindVariable, type); }
  void Formatter(std::string& text, int& type, bool question, bool validate) {
    parser->DebugFormatter(text, type, question, validate);
  }
  void DisplayWord(std::string& item, std::string& types) { parser->DisplayWordItem(item, types); }
  void ExpectIdentifier() { parser->Expect(kIdentifier); }
  // This is valid only because the constructor already fetched the first token.
  int LookaheadKind() const { return parser->lookahead_->kind; }
  // Parses one expression: its C text, type and kind.
  std::string Expression(int& type, int& kind) {
    // The sign is not returned; the kind and C text are read from the parser's last-expression
    // fields, which the next parse overwrites.
    int sign;
    parser->ParseExpression(sign, type, 0);
    kind = parser->lastExprKind_;
    return parser->lastExprText_;
  }
  // Runs one operator production; returns its C text ("?" when it gave none).
  std::string Operator(int production) {
    // Both strings start as "?", so a production that does not set its output shows as "?".
    // Production 0 returns the operator and its logical form joined by a blank, and any number
    // past 6 runs the assignment production.
    std::string_view op = "?", logical = "?";
    switch (production) {
      case 0: parser->ParseLogicOperator(op, logical); return std::string(op) + " " + std::string(logical);
      case 1: parser->ParseEqualityOperator(op); break;
      case 2: parser->ParseRelationalOperator(op); break;
      case 3: parser->ParseShiftOperator(op); break;
      case 4: parser->ParseAddOperator(op); break;
      case 5: parser->ParseMulOperator(op); break;
      case 6: parser->ParseMulOperator2(op); break;
      default: parser->ParseAssignOperator(op); break;
    }
    return std::string(op);
  }
  std::int64_t LastConstant() const { return parser->lastConstValue_; }
  // Parses one expression and keeps only its signedness, dropping the type.
  int Signedness() {
    int sign, type;
    parser->ParseExpression(sign, type, 0);
    return sign;
  }
  std::string Tag(int code) { return parser->ArgumentTypeTag(code); }
  void CheckRange(const std::string& name, const CSymbol& s, const std::string& literal) {
    parser->ReportIfOutOfRange(name, s, literal);
  }
  void PreScanLabels() { preScan.ScanLabels(scratch.Path("p.brb")); }
  CSymbol* DeclareKind(const std::string& name, int kind) { return symbols->NewObj(name, kind, 0); }
  const std::string& LastVarAccess() const { return parser->lastVarAccess_; }
  int SizeOfLastVariable(int code) const { return parser->SizeOfLastVariable(code); }
  bool CheckCounts(const std::vector<InitializerGroup>& groups, const CSymbol& symbol) {
    // The third argument is always 0 here.
    return parser->CheckInitializerCounts(groups, symbol, 0);
  }
  // Replaces the parser's argument records and texts wholesale, the input that TypeList and
  // KindList read.
  void SetArguments(std::vector<ArgumentRecord> records, std::vector<std::string> texts) {
    parser->arguments_ = std::move(records);
    parser->argumentTexts_ = std::move(texts);
  }
  void SetBitVariables(std::vector<std::string> names) { parser->bitVariables_ = std::move(names); }
  void TypeList(std::int32_t (&out)[kArgumentListSize]) { parser->BuildArgumentTypeList(out); }
  void KindList(std::int32_t (&out)[kArgumentListSize]) const { parser->BuildArgumentKindList(out); }
  int BitIndexOf(const std::string& name) const { return parser->BitIndexOf(name); }
  std::string SizeSuffix(std::size_t first, const CSymbol& s) const { return parser->PersistentSizeSuffix(first, s); }
  void AddPeripheral(const std::string& type, const std::string& name, int id) {
    parser->AddPeripheralRecord(type, name, id);
  }
  bool AddEvent(const std::string& object, const std::string& event) { return parser->AddEventName(object, event); }
  void MarkUsed(const std::string& name) { parser->MarkPeripheralUsed(name); }
  const std::vector<PeripheralRecord>& Peripherals() const { return parser->peripheralRecords_; }
  // The name is taken by value, rewritten in place by ByRefName with its flag false, and that
  // rewritten copy is returned.
  std::string ByRef(std::string name) {
    parser->ByRefName(name, false);
    return name;
  }
  // Compiles statements while the lookahead starts one, as a block body does.
  void Statements() { parser->ParseBlockBody(false); }
  bool Statement() {
    bool ended;
    parser->Statement(ended);
    return ended;
  }
  void SetReturnType(int code) { parser->currentReturnType_ = code; }
  void PushBlockKind(int kind) { parser->blockKinds_.push_back(kind); }
  // The sum of the open block kinds, construct marks, For variables and Select depth; it is 0 only
  // when every construct is closed.
  std::size_t OpenConstructs() const {
    return parser->blockKinds_.size() + parser->constructMarks_.size() + parser->forVariables_.size() +
           static_cast<std::size_t>(parser->selectDepth_);
  }
  std::string FormalParameters() {
    // Only the C parameter list is returned; the second output is dropped.
    std::string out, truths;
    parser->ParseFormalParameters(out, truths);
    return out;
  }
  CSymbol* Find(const std::string& name) { return symbols->Find(name, false); }
  // Copies the text of every generated output line, in order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const COutputLine& l : code.Lines()) lines.push_back(l.text);
    return lines;
  }
};

}  // namespace brisbc
