/*
 * Looks up the library's numbered texts, turns error codes into messages, fills their "%n!x!"
 * placeholders and routes every message to a replaceable sink. Text checks the flavor's own
 * wording before the shared table, and ResultMessage maps an error code to a text id and then
 * calls Text. ReportResult and ShowMessage send text to the function stored by SetMessageSink, or
 * to standard error while none is set. The table and the sink are function-local statics, created
 * on first use.
 */
#include "texts.h"

#include <cstdio>
#include <map>
#include <utility>

#include "flavor.h"

namespace options {
namespace {

// Built on the first call and shared afterwards; ids missing from it, such as 8, make Text return
// an empty string.
const std::map<int, const char*>& Table() {
  static const std::map<int, const char*> table{
      {1, "TRELLIS internal stack overflow (TorF)"},
      {2, "CFG : Dependence error!"},
      {3, "TRELLIS internal stack overflow (ValueIt)"},
      {4, "CFG : Expression error!"},
      {5, "The approximate internal frequency is %1!s!"},
      {6, "Value out of Range(%1!s! - %2!s!)"},
      {7, "Configuration Options for %1!s! -- %2!s!"},
      {9, "Engineering version"},
      {10, "Alpha-site version"},
      {11, "Beta-site version"},
      {12, "Release version"},
      {13, "Configuration file (.CFG) version : %1!d!.%2!d! (%3!s!), %4!d!/%5!d!/%6!d!"},
      {14, "Configuration file (.CFG) version : %1!d!.%2!d! %3!d!/%4!d!/%5!d!"},
      {15, "All %1!s!"},
      {16, "The EV Option \"%1!s!\" (%2!s!) is mismatched in the body section."},
      {17, "CFG : Opt code cannot map to cfg file (OptBodyCod2OptSel)!"},
      {18, "CFG : Opt code cannot map to cfg file!"},
      {19, "Error: Unrecognized option: %1!s! (OptBodyCod2OptSel)"},
      {20, "CFG file has illegal version number"},
      {21, "CFG file has illegal OPN version number"},
      {22, "Configuration Option Selection value error"},
      {23, "Selection description doesn't exist!"},
      {24, "dependence error!"},
      {25, "Program section: ROM error"},
      {26, "Program section: BANK error"},
      {27, "Program section: STACK error"},
      {28, "Program section: REG error"},
      {29, "Program offset error!"},
      {30, "Program size error!"},
      {31, "Option offset error!"},
      {32, "Option size error!"},
      {33, "[Body] section error!"},
      {34, "CFG Format error!"},
      {35, "Voice/Remote offset error!"},
      {36, "Voice/Remote size error!"},
      {37, "option mask error!"},
      {38, "Option Type error!"},
      {39, "Option Sel Count error!"},
      {40, "Min value error!"},
      {41, "Max value error!"},
      {42, "%1!s! : no ',' before dependence!"},
      {43, "Misc dependence error!"},
      {44, "Misc mode error!"},
      {45, "Misc Default Value error!"},
      {46, "Select Count Error!"},
      {47, "EV value error!"},
      {48, "MCU value error!"},
      {49, "EV socket error!"},
      {50, "EV ID error!"},
      {51, "EV Version error!"},
      {52, "EV Type error!"},
      {53, "EV Chip setting error!"},
      {54, "EV Option code Error!"},
      {55, "EV option offset error!"},
      {56, "EV option mask error!"},
      {57, "EV option type error!"},
      {58, "EV option selection count error!"},
      {59, "Success!"},
      {60, "Out of memory!"},
      {61, "Internal fatal error!"},
      {62, "Open .CFG error!"},
      {63, "Open .OPT error!"},
      {64, "Unknown section!"},
      {65, "Invalid CFG format!"},
      {66, "Write .OPT error!"},
      {67, "Transfer to EV code error!"},
      {68, "Invalid CFG format!"},
      {69, "Invalid OPT format!"},
      {70, "Chip mismatch with OPT file!"},
      {71, "Decoding CFG error!"},
      {72, "No ["},
      {73, "Expression Error!"},
  };
  return table;
}

// The converter's build words a few texts its own way.
const char* TransomWording(int id) {
  // Only Text calls this, and only in the kTransom flavor; nullptr for every other id lets the
  // shared table answer.
  switch (id) {
    case kTxtSelValue: return "Body Option Selection value error";
    case kTxtSelDescription: return "Selection description does not exist!";
    case kTxtOptionSelCount: return "Option Selection Count error!";
    case kTxtEvVersion: return "EV Ver error!";
    case kTxtEvOptionCode: return "EV option selection count error!";
    default: return nullptr;
  }
}

// Empty until SetMessageSink stores a function, which is how ShowMessage knows to fall back to
// standard error.
MessageSink& Sink() {
  static MessageSink sink;
  return sink;
}

}  // namespace

std::string Text(int id) {
  // if constexpr drops the override entirely from builds of other flavors.
  if constexpr (kFlavor == Flavor::kTransom) {
    if (const char* own = TransomWording(id)) return own;
  }
  const auto& table = Table();
  const auto it = table.find(id);
  return it == table.end() ? std::string() : std::string(it->second);
}

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  // Example: "Value out of Range(%1!s! - %2!s!)" with {"0", "255"} gives "Value out of Range(0 -
  // 255)"; the type letter is never checked, since every argument is already text.
  for (std::size_t i = 0; i < format.size(); ++i) {
    // %n!x! with n from 1 to 9
    if (format[i] == '%' && i + 2 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '9' &&
        format[i + 2] == '!') {
      // Jumps to the '!' that ends the type letter; without one the '%' is copied as plain text
      // and scanning goes on.
      const std::size_t close = format.find('!', i + 3);
      const std::size_t n = static_cast<std::size_t>(format[i + 1] - '1');
      if (close != std::string_view::npos) {
        // A placeholder whose number exceeds the argument count is dropped, not left in the
        // output.
        if (n < args.size()) out += *(args.begin() + n);
        i = close;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

std::string ResultMessage(int code) {
  // Error code to text id: codes 3 and 4 both give "Open .CFG error!", 9 and 10 both give
  // "Transfer to EV code error!", and 0 gives "Success!"; codes outside the map give an empty
  // string.
  static const std::map<int, int> byCode{{0, 59}, {1, 60}, {2, 61},  {3, 62},  {4, 62},  {5, 63},  {6, 64}, {7, 65},
                                         {8, 66}, {9, 67}, {10, 67}, {11, 69}, {12, 68}, {13, 70}, {14, 71}};
  const auto it = byCode.find(code);
  return it == byCode.end() ? std::string() : Text(it->second);
}

void SetMessageSink(MessageSink sink) { Sink() = std::move(sink); }

bool HasMessageSink() { return static_cast<bool>(Sink()); }

void ShowMessage(const std::string& text) {
  if (Sink()) {
    Sink()(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

// No space follows the bracket: 12 with "CFG Format error!" gives "(Ln : 12)CFG Format error!".
std::string LineMessage(int line, std::string_view text) {
  return "(Ln : " + std::to_string(line) + ")" + std::string(text);
}

void ReportResult(int code, std::string_view reason) {
  const std::string text = ResultMessage(code);
  // An empty message, from a code with no text, suppresses the box even when a reason is given.
  if (!text.empty()) ShowMessage(reason.empty() ? text : text + "\n" + std::string(reason));
}

}  // namespace options
