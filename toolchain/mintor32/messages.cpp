/*
 * Turns message numbers into the tool's error and progress lines. MessageText looks a number up in
 * the fixed table, and FormatText puts strings that are already formatted in place of the
 * conversions, in order. ErrorLine wraps a message in the numbered "Error(C%04d) : ..." frame, and
 * WriteErrorLine appends the platform's reason for the failed write.
 */
#include "messages.h"

#include <cstdio>
#include <cctype>

#include "platform/binio.h"

namespace mintor {
namespace {

struct Entry {
  int number;
  const char* text;
};

// The English table (1033; 1028 holds the same texts).
constexpr Entry kTable[] = {
    {1, "Memory allocation error"},
    {2, "Unable to create '%s'"},
    {3, "'%s' open error"},
    {4, "'%s' close error"},
    {5, "Unable to read '%s'"},
    {6, "Unable to write '%s'"},
    {7, "Unable to read '%s' in '%s'"},
    {8, "Invalid record in '%s'"},
    {9, "'%s' is incomplete"},
    {10, "MCU mismatch: '%s'(%s), '%s'(%s)"},
    {11, "Program size mismatch: '%s'(%d), '%s'(%d)"},
    {12, "No OTP support for '%s'(%08X)"},
    {13, "Load library '%s' failed"},
    {14, "Unable to access transformation function '%s'"},
    {15, "'%s' checksum error"},
    {16, "The length of a voice file '%s' is invalid."},
    {17, "The size of binary data is zero."},
    {18, "Error(C%04d) : %s"},
    {19, "Generating '%s'..."},
    {20, "File Mark"},
    {21, "Version"},
    {22, "Start Address"},
    {23, "ROM Size"},
    {24, "MCU Name"},
    {25, "Binary Code"},
    {26, "Invalid CFG file"},
    {27, "Invalid command line '%s': the argument file must follow '@' in double quotes"},
    {28, "Missing or invalid %s in '%s'"},
};

constexpr const char* kMemoryLengthLine = "Error(C0099) : The length of a memory file %s is invalid.";

}  // namespace

std::string_view MessageText(int number) {
  for (const Entry& e : kTable)
    if (e.number == number) return e.text;
  // An unknown number gives empty text, so its error line ends after the frame.
  return {};
}

std::string FormatText(std::string_view format, std::initializer_list<std::string> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A '%' as the last character is copied as it stands.
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    // Every conversion of the table is %s, %d, %04d or %08X: the argument
    // arrives formatted already.
    std::size_t j = i + 1;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
    // With no argument left, the '%' is copied and the rest of the conversion follows as plain
    // text, so "%s" stays "%s". Width digits are dropped: "%08X" with "FF" gives "FF".
    if (j < format.size() && arg != args.end()) {
      out += *arg++;
      // i lands on the conversion letter, which the loop's increment then passes over.
      i = j;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::string ErrorLine(int number, std::initializer_list<std::string> args) {
  // C0099 has its own fixed line outside the table and the numbered frame.
  if (number == kMemoryLength) return FormatText(kMemoryLengthLine, args);
  char code[8];
  // For example, 6 with "a.cod" gives "Error(C0006) : Unable to write 'a.cod'".
  std::snprintf(code, sizeof code, "%04d", number);
  return FormatText(MessageText(18), {code, FormatText(MessageText(number), args)});
}

std::string WriteErrorLine(int number, const std::string& path) {
  return ErrorLine(number, {path}) + ": " + plat::WriteFailureReason();
}

std::string Decimal(long long value) { return std::to_string(value); }

std::string Hex8(unsigned long value) {
  char text[16];
  // The value is printed in upper case and zero-padded to at least 8 digits.
  std::snprintf(text, sizeof text, "%08lX", value);
  return text;
}

}  // namespace mintor
