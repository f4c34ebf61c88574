/*
 * Lays out the printed option report as pages of text lines. Body options other than internal and
 * non-display kinds are sorted by offset, then mask, and each is listed with its mask and every
 * selection's code in binary. The misc block starts a new page. The program block follows it with
 * ROM, bank, stack, register, LCD, FPGA and OTP lines, each written only when its values are set.
 * Every line passes through one lambda that opens a new page when the current page is full.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>

namespace options {
namespace {

std::string Binary8(unsigned value) {
  std::string out;
  // Only the low eight bits are shown: 0x25 gives "00100101". The high byte of a 16-bit mask or
  // code is not printed.
  for (int bit = 7; bit >= 0; --bit) out += (value >> bit) & 1 ? '1' : '0';
  return out;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  // Uppercase hex without a prefix, for example 255 gives "FF". Callers append the "H".
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

// Writes a dependency back as text. Numbers print in decimal, AND and OR print as words, strings
// and comparison signs print as they are, and anything else prints as one space. Example: name,
// "=", 3 gives "name=3".
std::string WrittenOut(const TokenList& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    if (t.IsNumber()) {
      out += std::to_string(t.value);
    } else if (t.kind == TokenKind::kAndOp) {
      out += " AND ";
    } else if (t.kind == TokenKind::kOrOp) {
      out += " OR ";
    } else if (t.kind == TokenKind::kString) {
      out += t.text;
    } else if (t.Is("<") || t.Is(">") || t.Is("=")) {
      out += t.text;
    } else {
      out += ' ';
    }
  }
  return out;
}

}  // namespace

std::vector<ReportPage> ReportPages(const OptionModel& model) {
  std::vector<ReportPage> pages(1);
  const auto line = [&pages](std::string text) {
    // The check runs before each append, so no page holds more than kReportLinesPerPage lines.
    if (pages.back().size() == kReportLinesPerPage) pages.emplace_back();
    pages.back().push_back(std::move(text));
  };
  const std::string indent = "\t\t\t\t                    ";
  line("[Body]");
  line("ADDR" + indent + "Description");
  std::vector<const BodyOption*> sorted;
  for (const BodyOption& o : model.bodyOptions)
    if (o.kind != kInternalItem && o.kind != kNonDisplay) sorted.push_back(&o);
  // A stable sort keeps file order for options with the same offset and mask.
  std::stable_sort(sorted.begin(), sorted.end(), [](const BodyOption* a, const BodyOption* b) {
    return a->offset != b->offset ? a->offset < b->offset : a->mask < b->mask;
  });
  for (const BodyOption* o : sorted) {
    line(" " + Hex(o->offset) + "H" + indent + o->name + ": " + Binary8(o->mask));
    for (const OptionSelection& s : o->selections)
      line(indent + std::string(o->name.size() + 2, ' ') + " \t\t" + Binary8(s.value) + " " + s.description);
  }

  // Forces the misc block onto a fresh page even when the body page has room.
  pages.emplace_back();
  line("[MISC]");
  for (const MiscItem& item : model.miscItems) {
    if (item.mode == kTypeInMode) {
      // Thousandths are divided by 1000 with truncation: 4500 prints as "4".
      line(item.name + ":\t default: " + std::to_string(item.value / 1000) + item.unit);
      for (const MiscSelection& s : item.selections) {
        std::string text = "\t\tRange: " + std::to_string(s.minimum / 1000) + item.unit + " -- " +
                           std::to_string(s.maximum / 1000) + item.unit;
        if (!s.dependency.empty()) text += " ,if " + WrittenOut(s.dependency);
        line(text);
      }
    } else {
      line(item.name + ":\t");
      // Only non-type-in items list their descriptions; multiple-mode items show the name alone.
      if (item.mode == kNonTypeInMode)
        for (const MiscSelection& s : item.selections) line("\t\t" + s.description);
    }
  }
  line("[Program]");
  // The ROM line needs only start and width to be set.
  if (model.romStart >= 0 && model.romWidth >= 0)
    line("ROM:\t start: " + Hex(model.romStart) + "H\t End: " + Hex(model.romEnd) +
         "H \tBitWidth: " + std::to_string(model.romWidth));
  for (const BankEntry& b : model.banks)
    line("BANK:\t Num: " + std::to_string(b.number) + "\t Start: " + Hex(b.start) + "H\t End: " + Hex(b.end) + "H");
  if (model.stackDepth >= 0) line("STACK:\t " + std::to_string(model.stackDepth));
  for (const RegEntry& r : model.registers) line("REG:\t" + r.name + "\t " + Hex(r.address) + "H\t " + r.description);
  // All three LCD values must be set.
  if (model.lcd[0] >= 0 && model.lcd[1] >= 0 && model.lcd[2] >= 0)
    line("LCD:\t " + std::to_string(model.lcd[0]) + "\t " + std::to_string(model.lcd[1]) + "\t " +
         std::to_string(model.lcd[2]) + "\t");
  if (!model.fpgaName.empty()) line("FPGA:\t " + model.fpgaName + "\t " + Hex(model.fpgaNumber) + "H");
  if (model.otpOnly) line("OTPONLY");
  return pages;
}

}  // namespace options
