// The option library's texts by number, the messages of its error codes, and
// where its message boxes go.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace options {

// Text numbers used by the code (the table in texts.cpp holds them all).
enum TextId : int {
  kTxtStackTorF = 1,
  kTxtDependenceEval = 2,
  kTxtStackValueIt = 3,
  kTxtExpressionEval = 4,
  kTxtApproxFrequency = 5,
  kTxtOutOfRange = 6,
  kTxtCaption = 7,
  kTxtEngineering = 9,
  kTxtAlpha = 10,
  kTxtBeta = 11,
  kTxtRelease = 12,
  kTxtVersionLine = 13,
  kTxtVersionLineRelease = 14,
  kTxtAll = 15,
  kTxtEvMismatch = 16,
  kTxtOptCodeNoMapSel = 17,
  kTxtOptCodeNoMap = 18,
  kTxtUnrecognizedOption = 19,
  kTxtBadVersion = 20,
  kTxtBadOpnVersion = 21,
  kTxtSelValue = 22,
  kTxtSelDescription = 23,
  kTxtDependence = 24,
  kTxtProgramRom = 25,
  kTxtProgramBank = 26,
  kTxtProgramStack = 27,
  kTxtProgramReg = 28,
  kTxtProgramOffset = 29,
  kTxtProgramSize = 30,
  kTxtOptionOffset = 31,
  kTxtOptionSize = 32,
  kTxtBodySection = 33,
  kTxtCfgFormat = 34,
  kTxtAreaOffset = 35,
  kTxtAreaSize = 36,
  kTxtOptionMask = 37,
  kTxtOptionType = 38,
  kTxtOptionSelCount = 39,
  kTxtMinValue = 40,
  kTxtMaxValue = 41,
  kTxtNoCommaBeforeDependence = 42,
  kTxtMiscDependence = 43,
  kTxtMiscMode = 44,
  kTxtMiscDefault = 45,
  kTxtSelectCount = 46,
  kTxtEvValue = 47,
  kTxtMcuValue = 48,
  kTxtEvSocket = 49,
  kTxtEvId = 50,
  kTxtEvVersion = 51,
  kTxtEvType = 52,
  kTxtEvChip = 53,
  kTxtEvOptionCode = 54,
  kTxtEvOptionOffset = 55,
  kTxtEvOptionMask = 56,
  kTxtEvOptionType = 57,
  kTxtEvOptionSelCount = 58,
  kTxtNoBracket = 72,
  kTxtExpression = 73,
};

// Error codes of loading and of the option file.
enum ErrorCode : int {
  kErrSuccess = 0,
  kErrNoMemory = 1,
  kErrInternal = 2,
  kErrOpenCfg = 4,
  kErrOpenOpt = 5,
  kErrWriteOpt = 8,
  kErrTransferEv = 9,
  kErrBadOpt = 11,
  kErrChipMismatch = 13,
  kErrDecodeCfg = 14,
};

// The text of a number, in this build's wording; empty for an unknown number.
std::string Text(int id);

// "%1!s!", "%2!d!" ... replaced by the arguments (already written as text).
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);

// The message of an error code; nothing for codes without one.
std::string ResultMessage(int code);

// Message boxes. The default writes each text to standard error; a dialog or
// a test puts its own function here.
using MessageSink = std::function<void(const std::string&)>;
void SetMessageSink(MessageSink sink);
bool HasMessageSink();
void ShowMessage(const std::string& text);
// "(Ln : %d)%s"
std::string LineMessage(int line, std::string_view text);
// Shows the message of an error code (`ResultMessage`), followed on its own
// line by `reason` (the platform writer's, for a file not written) when given.
void ReportResult(int code, std::string_view reason = {});

}  // namespace options
