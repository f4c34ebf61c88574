/*
 * Reads the code generator's command line and its INI-style argument file (section "Mintor") into
 * MintorArguments. ParseCommandLine only finds the argument file's name and the window.
 * ReadArgumentFile then reads the required ToolName, ToolVer and InputFile keys and the optional
 * output and user data keys. It stops at the first bad key with an error line.
 */
#include "arguments.h"

#include <unistd.h>

#include <cctype>

#include "messages.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "toolshared/reportprofile.h"
#include "toolshared/reportswitch.h"

namespace mintor {
namespace {

constexpr std::string_view kSection = "Mintor";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Gives a digit's value only if it is below base, so '8' ends an octal number.
int DigitValue(char c, unsigned base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}

// An empty value counts as absent, as with the profile functions.
std::optional<std::string> Value(const std::string& file, std::string_view key) {
  std::string v = plat::ini::ReadString(file, kSection, key);
  if (v.empty()) return std::nullopt;
  return v;
}

// The value of InputFile with its outer pair of quotes gone. Written with
// the pair, the INI reader has removed it; written without, the reader has
// taken the first and last quote of the names instead, so they go back.
std::string InputFileNames(std::string value) {
  // A value read as a.TSK" "b.OPT gets its quotes back as "a.TSK" "b.OPT"; a value already
  // starting with a quote is left alone.
  if (!value.empty() && value.front() != '"') value = '"' + value + '"';
  return value;
}

// "<number> \"name\"" of OutputOTP and OutputMTP.
bool TakeFormatOutput(const std::string& value, std::uint32_t& formatId, std::string& name) {
  std::size_t pos = 0;
  // The number is not checked: text without digits gives 0, so only the quoted name can fail.
  formatId = TakeNumber(value, pos);
  auto quoted = TakeQuotedName(value, pos);
  if (!quoted) return false;
  name = *quoted;
  return true;
}

bool TakeUserData(const std::string& value, std::vector<std::uint8_t>& out) {
  std::size_t pos = 0;
  const std::uint32_t count = TakeNumber(value, pos);
  // Each value is read after skipping blanks and commas and is cut to its low byte; values missing
  // from the text read as 0.
  if (count > kMaxUserData) return false;
  out.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    while (pos < value.size() && (IsBlank(value[pos]) || value[pos] == ',')) ++pos;
    out.push_back(static_cast<std::uint8_t>(TakeNumber(value, pos)));
  }
  return true;
}

}  // namespace

std::uint32_t TakeNumber(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  unsigned base = 10;
  // A leading 0 means octal, and 0x or 0X means hex only when a hex digit follows, so "0x" alone
  // reads as 0 and leaves pos at the x.
  if (pos < text.size() && text[pos] == '0') {
    base = 8;
    if (pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X') && pos + 2 < text.size() &&
        DigitValue(text[pos + 2], 16) >= 0) {
      base = 16;
      pos += 2;
    }
  }
  std::uint32_t value = 0;
  for (int d; pos < text.size() && (d = DigitValue(text[pos], base)) >= 0; ++pos)
    value = value * base + static_cast<std::uint32_t>(d);
  return value;
}

std::optional<std::string> TakeQuotedName(std::string_view text, std::size_t& pos) {
  // Searches for a quote pair from pos. An empty name or one over kMaxNameLength fails, and pos
  // moves only on success.
  const std::size_t open = text.find('"', pos);
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = text.find('"', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::size_t length = close - open - 1;
  if (length == 0 || length > kMaxNameLength) return std::nullopt;
  pos = close + 1;
  return std::string(text.substr(open + 1, length));
}

std::uint16_t VersionWord(std::string_view toolVer) {
  // Characters past the end count as '0', and index 1 is never read. "4.12" gives low 4 and high
  // 0x12, so 0x1204.
  auto at = [&](std::size_t i) { return i < toolVer.size() ? toolVer[i] : '0'; };
  const auto low = static_cast<std::uint8_t>(at(0) - '0');
  const auto high = static_cast<std::uint8_t>(((at(2) & 0x0F) << 4) | ((at(3) - '0') & 0x0F));
  return static_cast<std::uint16_t>((high << 8) | low);
}

std::optional<CommandLine> ParseCommandLine(std::string_view text, std::string* named) {
  CommandLine line;
  // The name stands between the last two double quotes of the line.
  const std::size_t last = text.rfind('"');
  const std::size_t before =
      last == std::string_view::npos || last == 0 ? std::string_view::npos : text.rfind('"', last - 1);
  // Fewer than two quotes, or an empty pair, leave argumentFile empty.
  if (before != std::string_view::npos && last > before + 1) {
    line.argumentFile = std::string(text.substr(before + 1, last - before - 1));
    // named is set before the checks below, so it holds the name even when the line is then
    // refused.
    if (named) *named = line.argumentFile;
  }

  const toolshared::HideSwitch hide =
      toolshared::RecognizeHideSwitch(text, toolshared::kCodeGeneratorProfile.hide);
  if (hide.outcome == toolshared::HideOutcome::kRejected) return std::nullopt;
  if (hide.outcome == toolshared::HideOutcome::kWindow) line.window = hide.handle;
  const std::string_view rest = hide.rest;
  // Unless the rest starts with '@' and a name was found, the result carries an errorLine but
  // still has a value, unlike a rejected hide switch.
  if (rest.empty() || rest.front() != '@' || line.argumentFile.empty() ||
      line.argumentFile.size() > kMaxNameLength) {
    line.argumentFile.clear();
    line.errorLine = ErrorLine(kBadCommandLine, {std::string(text)});
  }
  return line;
}

bool ReadArgumentFile(const std::string& path, MintorArguments& args, std::string* errorLine) {
  // On failure args holds the defaults plus whatever keys were read before the bad one.
  args = MintorArguments{};
  const auto refuse = [&](int number, std::initializer_list<std::string> texts) {
    if (errorLine) *errorLine = ErrorLine(number, texts);
    return false;
  };
  const auto badKey = [&](std::string_view key) { return refuse(kBadArgument, {std::string(key), path}); };
  // A missing or unreadable file gives kOpenError before any key is looked at.
  if (!plat::FileExists(path) || ::access(path.c_str(), R_OK) != 0) return refuse(kOpenError, {path});
  const auto toolName = Value(path, "ToolName");
  const auto toolVer = Value(path, "ToolVer");
  const auto inputFile = Value(path, "InputFile");
  if (!toolName) return badKey("ToolName");
  if (!toolVer) return badKey("ToolVer");
  if (!inputFile) return badKey("InputFile");

  const std::string inputs = InputFileNames(*inputFile);
  std::size_t pos = 0;
  auto task = TakeQuotedName(inputs, pos);
  // The task and option names are both required; a third quoted name, the data file, is optional.
  auto option = task ? TakeQuotedName(inputs, pos) : std::nullopt;
  if (!task || !option) return badKey("InputFile");
  args.taskFile = *task;
  args.optionFile = *option;
  if (auto data = TakeQuotedName(inputs, pos)) args.dataFile = *data;

  struct Plain {
    std::string_view key;
    std::string* name;
  };
  // OutputCOD and OutputCV may be absent, but when present they must hold a quoted name.
  for (const Plain& p : {Plain{"OutputCOD", &args.codFile}, Plain{"OutputCV", &args.cvFile}}) {
    if (auto v = Value(path, p.key)) {
      std::size_t at = 0;
      auto name = TakeQuotedName(*v, at);
      if (!name) return badKey(p.key);
      *p.name = *name;
    }
  }
  // One format id for both: the later key sets it.
  if (auto v = Value(path, "OutputOTP"); v && !TakeFormatOutput(*v, args.formatId, args.otpFile))
    return badKey("OutputOTP");
  if (auto v = Value(path, "OutputMTP"); v && !TakeFormatOutput(*v, args.formatId, args.mtpFile))
    return badKey("OutputMTP");
  if (auto v = Value(path, "UserData"); v && !TakeUserData(*v, args.userData)) return badKey("UserData");
  args.versionWord = VersionWord(*toolVer);
  return true;
}

}  // namespace mintor
