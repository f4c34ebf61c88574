/*
 * Checks a parsed OptionModel for consistency and reports findings as text: body option masks
 * against their selection values, dependency conditions against the body options they name, each
 * EV chip option's value pairs against its mask and against the body option of the same name, and
 * body options that share offset and mask. CheckConfiguration runs all of these and shows each
 * non-empty result with ShowMessage; the model is only read. Each check builds its lines with a
 * local vsnprintf wrapper and adds a heading only when something was found.
 */
#include "checks.h"

#include <cstdarg>
#include <cstdio>

#include "platform/text.h"
#include "texts.h"

namespace options {
namespace {

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The length is measured by a first vsnprintf on a copy of the argument list, since a va_list can
// be walked only once, then written into a string of that size; size + 1 lets vsnprintf put its
// terminator at out.data()[n], which std::string provides. A formatting error (negative n) gives
// an empty string.
std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
  va_end(args);
  return out;
}

// A value with a bit outside the mask, or larger than it.
bool OutsideMask(std::uint32_t value, std::uint32_t mask) { return value > mask || ((value & 0xFF) & ~mask) != 0; }

// Lines about one dependency's names and compared values.
std::string CheckDependency(const OptionModel& model, const TokenList& tokens) {
  std::string lines;
  // Two findings: a string token that names no body option, and a number compared with = or != to
  // a named option when none of that option's selections has that value. With tokens A = 3 and
  // selections 0 and 1, the line for 3 is added; a comparison to an unknown name gives only the
  // "not exist" line, since the second branch skips names it cannot find.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::kString && !FindBodyOption(model, t.text)) {
      lines += Printf("Condition %s is not exist.\n", t.text.c_str());
    } else if (t.IsNumber() && i >= 2 && (tokens[i - 1].Is("=") || tokens[i - 1].Is("!=")) &&
               tokens[i - 2].kind == TokenKind::kString) {
      const BodyOption* option = FindBodyOption(model, tokens[i - 2].text);
      if (!option) continue;
      bool found = false;
      for (const OptionSelection& s : option->selections) found |= s.value == static_cast<std::uint32_t>(t.value);
      if (!found)
        lines += Printf("   the Vale %d in Condition[%s%s%s] is invalid\n", t.value, tokens[i - 2].text.c_str(),
                        tokens[i - 1].text.c_str(), t.text.c_str());
    }
  }
  return lines;
}

// The pin bit of an I/O EV option: the digits that end its name, modulo 8;
// without them, the bit its expansion gave it.
int EvBitIndex(const EvOption& option) {
  // Scans back over trailing digits and reads at most six, so the value fits an int. "P13" gives
  // 13 % 8 = 5; a name without trailing digits uses bitIndex, or 0 when that is negative.
  std::size_t end = option.name.size(), start = end;
  while (start > 0 && option.name[start - 1] >= '0' && option.name[start - 1] <= '9') --start;
  if (start == end) return std::max(option.bitIndex, 0);
  int value = 0;
  for (std::size_t i = start; i < end && i < start + 6; ++i) value = value * 10 + (option.name[i] - '0');
  return value % 8;
}

}  // namespace

// Mask findings are returned, condition findings go to *conditions when it is given. IO2 options
// are spared the mask-size test and skipped after it. Non-IO options need each selection value
// within the mask; IO options need each nonzero value to hold all mask bits, so mask 0x0C accepts
// 0, 0x0C and 0x0E but not 0x04.
std::string CheckBodyOptions(const OptionModel& model, std::string* conditions) {
  std::string masks;
  std::string invalid;
  for (const BodyOption& option : model.bodyOptions) {
    if (option.mask >= 256 && option.kind != kIo2Item)
      masks += Printf("%s\tmask:%X error\n", option.name.c_str(), option.mask);
    if (option.kind == kIo2Item) continue;
    for (const OptionSelection& s : option.selections) {
      if (!s.dependency.empty()) invalid += CheckDependency(model, s.dependency);
      if (option.kind != kIoItem) {
        if (OutsideMask(s.value, option.mask))
          masks += Printf("%s: %s\tValue:%Xh does not map to Mask:%Xh\n", option.name.c_str(), s.description.c_str(),
                          s.value, option.mask);
      } else if (s.value != 0 && (s.value & option.mask) != option.mask) {
        masks += Printf("%s:\t%X(%s)\terror\n", option.name.c_str(), s.value, s.description.c_str());
      }
    }
  }
  if (conditions) *conditions = invalid.empty() ? std::string() : "The following is invalid condition:\n" + invalid;
  return masks.empty() ? std::string() : "The following value mismatch mask in body option:\n" + masks;
}

// The heading and every chip name are written as it goes, but the text is returned only when some
// option produced a line, so a non-empty result also lists chips without findings.
std::string CheckEvOptions(const OptionModel& model) {
  std::string text = "The following selectvalue mismatch mask in EV option\n";
  bool found = false;
  for (const EvChip& chip : model.evChips) {
    text += chip.name + ":\n";
    for (const EvOption& ev : chip.options) {
      if (ev.kind == kIo2Item || ev.kind == kInternalItem || ev.kind == kNonDisplay) continue;
      std::string lines;
      if (ev.mask >= 256) lines += Printf("   %s mask:%X error\n", ev.name.c_str(), ev.mask);
      const bool io = ev.kind == kIoItem;
      // IO options compare values shifted right by the pin bit from EvBitIndex; others compare
      // them unshifted.
      const int shift = io ? EvBitIndex(ev) : 0;
      const BodyOption* body = FindBodyOption(model, ev.name);
      for (const EvCodePair& pair : ev.pairs) {
        if (!io && OutsideMask(pair.evValue, ev.mask)) {
          lines += Printf("  Value:%Xh does not map to %s Mask:%Xh\n", pair.evValue, ev.name.c_str(), ev.mask);
        } else if (io && pair.evValue != 0 && (pair.evValue & ev.mask) != ev.mask) {
          lines += Printf("  Value:%X is invalid in %s\n", pair.evValue, ev.name.c_str());
        }
        // Each pair's MCU value must equal, after the same shift, some selection value of the body
        // option with the EV option's name; with no such body option every pair is reported. With
        // shift 5, mcu 0x20 becomes 1 and matches body selections 0x20 or 0x3F.
        const unsigned mcu = static_cast<unsigned>(pair.mcuValue) >> shift;
        bool mapped = false;
        if (body)
          for (const OptionSelection& s : body->selections) mapped |= (static_cast<unsigned>(s.value) >> shift) == mcu;
        if (!mapped)
          lines += Printf("  Body value:%Xh does not map to Body option, or %s is not in body section.\n", mcu,
                          ev.name.c_str());
      }
      found |= !lines.empty();
      text += lines;
    }
  }
  return found ? text : std::string();
}

// Every ordered pair of non-internal body options is compared, so a conflicting pair with
// different names gives two lines, one from each side; names that differ only in case are not
// reported.
std::string CheckAddresses(const OptionModel& model) {
  std::string lines;
  for (const BodyOption& first : model.bodyOptions) {
    if (first.kind == kInternalItem) continue;
    for (const BodyOption& other : model.bodyOptions) {
      if (&other == &first || other.kind == kInternalItem) continue;
      if (other.offset == first.offset && other.mask == first.mask && !plat::EqualsNoCase(other.name, first.name))
        lines += Printf("   %s\toffset:[%d] mask:[%X] is conflict with %s\n", other.name.c_str(),
                        static_cast<int>(other.offset), other.mask, first.name.c_str());
    }
  }
  return lines.empty() ? std::string() : "Address conflic:\n" + lines;
}

// Up to four messages, in the order masks, conditions, EV, addresses.
void CheckConfiguration(const OptionModel& model) {
  std::string conditions;
  const std::string masks = CheckBodyOptions(model, &conditions);
  if (!masks.empty()) ShowMessage(masks);
  if (!conditions.empty()) ShowMessage(conditions);
  if (const std::string ev = CheckEvOptions(model); !ev.empty()) ShowMessage(ev);
  if (const std::string addresses = CheckAddresses(model); !addresses.empty()) ShowMessage(addresses);
}

}  // namespace options
