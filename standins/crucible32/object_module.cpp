/*
 * Builds an object module and a listing from the parsed C definitions, with bytes derived from
 * FNV-1a hashes of the source lines instead of machine code. BuildObjectModule writes its records
 * in a fixed order: header, chip information and comment, names, one segment per definition,
 * publics, externals, and finally the data. Definition i owns segment i+1 and name index 3+i.
 * Functions get one word per source line and constants get bytes filling whole words, while
 * globals only reserve their size and get no data. AssemblyListing shows the same function words
 * that FunctionCode gives the object, and only a size for every other definition.
 */
#include "object_module.h"

#include <algorithm>
#include <cstdio>

namespace crucible {
namespace {

// These are 1-based indices into the names list written below, where "CODE" comes first and "DATA"
// second.
constexpr std::uint16_t kCodeClass = 1;  // LNAMES 1 "CODE"
constexpr std::uint16_t kDataClass = 2;  // LNAMES 2 "DATA"
constexpr std::uint16_t kFirstSectionName = 3;
// Keeps each data record small and its 16-bit offset in range.
constexpr std::size_t kDataChunk = 1024;  // bytes per LEDATA record

// 32-bit FNV-1a. Passing a previous result as `hash` continues one running hash over several
// texts.
std::uint32_t Fnv1a(const std::string& text, std::uint32_t hash = 2166136261u) {
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

// A definition with no section name of its own gets "@" and its name, for example "@main".
std::string SectionName(const CDefinition& d) { return d.sectionName.empty() ? "@" + d.name : d.sectionName; }

// Functions and constants go to ROM as class CODE; every other definition is a RAM global.
bool InRom(const CDefinition& d) { return d.kind != CDefinition::kGlobal; }

}  // namespace

std::vector<std::uint8_t> ConstantData(const std::string& name, const std::vector<std::string>& lines, int firstLine,
                                       int lastLine, unsigned size, unsigned width) {
  std::uint32_t hash = Fnv1a(name + "\n");
  // Line numbers are 1-based, and numbers outside the text are skipped.
  for (int n = firstLine; n <= lastLine && n >= 1 && n <= static_cast<int>(lines.size()); ++n)
    hash = Fnv1a(lines[n - 1] + "\n", hash);
  // The size is rounded up to whole words: a size of 3 with width 2 gives 4 bytes.
  std::vector<std::uint8_t> data((size + width - 1) / width * width);
  for (std::size_t i = 0; i < data.size(); ++i) {
    // Each byte mixes its index into the running hash and keeps bits 8 to 15.
    hash = (hash ^ static_cast<std::uint32_t>(i)) * 16777619u;
    data[i] = static_cast<std::uint8_t>(hash >> 8);
  }
  return data;
}

std::vector<std::uint8_t> FunctionCode(const std::string& name, const std::vector<std::string>& lines, int firstLine,
                                       int lastLine, unsigned width) {
  std::vector<std::uint8_t> code;
  for (int n = firstLine; n <= lastLine && n <= static_cast<int>(lines.size()); ++n) {
    // Seeding with the function's name makes the same line text give different words in different
    // functions.
    const std::uint32_t word = Fnv1a(lines[n - 1], Fnv1a(name + "\n"));
    for (unsigned b = 0; b < width; ++b) code.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
  }
  return code;
}

toolshared::ObjectModuleWriter BuildObjectModule(const std::string& moduleName, const std::string& chipName,
                                                 const toolshared::McuInformation& chip, const CSource& source) {
  toolshared::ObjectModuleWriter w;
  w.Theadr(moduleName).McuInfo(chip).Coment(1, chipName);

  std::vector<std::string> names{"CODE", "DATA"};
  for (const CDefinition& d : source.definitions) names.push_back(SectionName(d));
  w.LNames(names);

  // Kept parallel to the definitions; a global's entry stays empty and gets no data record.
  std::vector<std::vector<std::uint8_t>> code(source.definitions.size());
  for (std::size_t i = 0; i < source.definitions.size(); ++i) {
    const CDefinition& d = source.definitions[i];
    if (d.kind == CDefinition::kFunction)
      code[i] = FunctionCode(d.name, source.lines, d.firstLine, d.lastLine, chip.Width());
    else if (d.kind == CDefinition::kConstant)
      code[i] = ConstantData(d.name, source.lines, d.firstLine, d.lastLine, d.size, chip.Width());
    // A ROM segment is as long as its bytes, while a DATA segment reserves the declared size and
    // holds nothing.
    const std::size_t length = InRom(d) ? code[i].size() : d.size;
    w.SegDef({toolshared::SegmentAttributes(1, 0), 0, static_cast<std::uint16_t>(length),
              static_cast<std::uint16_t>(kFirstSectionName + i), InRom(d) ? kCodeClass : kDataClass});
  }
  for (std::size_t i = 0; i < source.definitions.size(); ++i)
    if (!source.definitions[i].isStatic)
      w.PubDef(static_cast<std::uint16_t>(i + 1), {{source.definitions[i].name, 0, 0}});
  // No EXTDEF record is written when there are no externals.
  if (!source.externals.empty()) {
    std::vector<toolshared::ExternalEntry> externals;
    for (const std::string& name : source.externals) externals.push_back({name, 0});
    w.ExtDef(externals);
  }
  for (std::size_t i = 0; i < code.size(); ++i)
    for (std::size_t at = 0; at < code[i].size(); at += kDataChunk) {
      const auto from = code[i].begin() + static_cast<std::ptrdiff_t>(at);
      const auto to = code[i].begin() + static_cast<std::ptrdiff_t>(std::min(at + kDataChunk, code[i].size()));
      w.LeData(static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(at), {from, to});
    }
  return w.ModEnd();
}

std::string AssemblyListing(const std::string& sourceName, const toolshared::McuInformation& chip,
                            const CSource& source) {
  // The listing uses CRLF line ends.
  std::string text = "; " + sourceName + ": words derived from the C text, not machine code\r\n";
  char line[64];
  for (const CDefinition& d : source.definitions) {
    text += SectionName(d) + (InRom(d) ? ":\t; CODE\r\n" : ":\t; DATA\r\n");
    // Constants and globals show only their size; the bytes a constant gets in the object are not
    // listed.
    if (d.kind != CDefinition::kFunction) {
      std::snprintf(line, sizeof line, "\tDS\t%u\r\n", d.size);
      text += line;
      continue;
    }
    const std::vector<std::uint8_t> code = FunctionCode(d.name, source.lines, d.firstLine, d.lastLine, chip.Width());
    for (std::size_t at = 0; at < code.size(); at += chip.Width()) {
      // At width 2 the two bytes join low byte first; any other width shows only the first byte of
      // each word.
      const unsigned word = chip.Width() == 2 ? code[at] | (code[at + 1] << 8) : code[at];
      std::snprintf(line, sizeof line, chip.Width() == 2 ? "\tDW\t0%04XH\t; line %d\r\n" : "\tDW\t0%02XH\t; line %d\r\n",
                    word, d.firstLine + static_cast<int>(at / chip.Width()));
      text += line;
    }
  }
  return text;
}

}  // namespace crucible
