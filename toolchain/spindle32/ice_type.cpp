/*
 * Finds the emulator type by matching the emulator's twelve identification bytes against the
 * [ICE_TYPE] lines of a scrambled chip configuration, and looks up the circuit name and number of
 * a type in its [FPGA] section. Each export first descrambles the file into a temporary plain copy
 * held by PlainCopy, which closes and deletes it when the export returns. A section is read from
 * its header up to the next header, ';' comments are stripped, and numbers are parsed by
 * ParseIceNumber. In both sections the first fitting line decides.
 */
#include "ice_type.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "device_lock.h"
#include "messages.h"
#include "platform/lines.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "platform/text.h"
#include "spindle/exports.h"
#include "toolshared/cfgcontainer.h"
#include "toolshared/cfgsection.h"

namespace spindle {
namespace {

constexpr std::size_t kMaxLine = 500;
constexpr std::size_t kMaxNumber = 20;
// 255 in any type or version field of a line matches every identification byte.
constexpr std::uint32_t kAnything = 255;
constexpr std::uint8_t kTypeC = 'C';

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::string WithoutComment(std::string_view line) { return Trimmed(line.substr(0, line.find(';'))); }

// A plain copy of the scrambled chip configuration, removed when it goes.
class PlainCopy {
 public:
  // If no temporary file can be made or descrambling fails, File() stays null; a temporary file
  // that was made is still removed.
  explicit PlainCopy(const char* cfgPath) {
    const auto temporary = plat::CreateTempFile("cfg");
    if (!temporary) return;
    path_ = *temporary;
    if (toolshared::DescrambleCfgFile(cfgPath, path_) == toolshared::kCfgOk) file_ = std::fopen(path_.c_str(), "rb");
  }
  ~PlainCopy() {
    if (file_ != nullptr) std::fclose(file_);
    if (!path_.empty()) std::remove(path_.c_str());
  }
  std::FILE* File() const { return file_; }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

// Lines of the section, to its end or the next header.
std::vector<std::string> SectionLines(std::FILE* file) {
  std::vector<std::string> lines;
  std::string line;
  while (plat::ReadLine(file, line)) {
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    if (!line.empty() && line[0] == '[') break;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::uint32_t ParseIceNumber(std::string_view text, std::size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  std::string digits;
  // Hex digits are gathered for every base so that the H or O suffix, or a final B, can decide the
  // base afterwards; at most 20 digits are taken.
  while (at < text.size() && digits.size() < kMaxNumber && std::isxdigit(static_cast<unsigned char>(text[at])))
    digits += text[at++];
  int base = 10;
  const char next = at < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[at]))) : '\0';
  if (next == 'H') {
    base = 16;
    ++at;
  } else if (next == 'O') {
    base = 8;
    ++at;
  } else if (!digits.empty() && std::toupper(static_cast<unsigned char>(digits.back())) == 'B') {
    base = 2;
    digits.pop_back();
  }
  std::uint32_t value = 0;
  for (char c : digits) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    // A digit too large for the base ends the number early: "19O" gives 1.
    if (digit >= base) break;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::optional<IceTypeLine> ParseIceTypeLine(std::string_view line) {
  const std::string text = WithoutComment(line);
  if (std::count(text.begin(), text.end(), ',') < 2) return std::nullopt;
  std::vector<std::uint32_t> numbers;
  std::size_t at = 0;
  // A trailing comma adds a final 0; the two commas counted above guarantee at least three
  // numbers.
  while (at <= text.size()) {
    numbers.push_back(ParseIceNumber(text, at));
    const auto comma = text.find(',', at);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  IceTypeLine parsed;
  parsed.iceType = numbers[0];
  parsed.socket3Type = numbers[1];
  // Later numbers pair up as board type and version; an odd last number is dropped.
  for (std::size_t i = 2; i + 1 < numbers.size(); i += 2) parsed.boards.push_back({numbers[i], numbers[i + 1]});
  return parsed;
}

bool IceTypeMatches(const IceTypeLine& line, const std::array<std::uint8_t, 12>& id) {
  // Identification bytes 2, 3 and 11 take part in no comparison.
  if (line.socket3Type != kAnything && line.socket3Type != id[10]) return false;
  // Core, then sockets 0, 1 and 2; pairs beyond the fourth compare with nothing.
  const std::pair<std::uint8_t, std::uint8_t> list[4] = {{id[0], id[1]}, {id[4], id[5]}, {id[6], id[7]}, {id[8], id[9]}};
  for (std::size_t k = 0; k < line.boards.size() && k < 4; ++k) {
    const auto [type, version] = line.boards[k];
    if (type != kAnything && type != list[k].first) return false;
    if (version != kAnything && version != list[k].second) return false;
  }
  return true;
}

int ReadIceType(std::FILE* plain, const std::array<std::uint8_t, 12>& id) {
  if (toolshared::FindCfgSection(plain, "ICE_TYPE") != 1) return 0;
  for (const std::string& line : SectionLines(plain)) {
    if (WithoutComment(line).empty()) continue;  // blank or only a comment
    const auto parsed = ParseIceTypeLine(line);
    if (!parsed) {
      // A malformed line ends the search with 0 instead of moving on to the next line.
      ShowMessage("Internal Error: Invaild [ICE_TYPE]");
      return 0;
    }
    if (IceTypeMatches(*parsed, id)) return static_cast<int>(parsed->iceType);
  }
  return 0;
}

}  // namespace spindle

using namespace spindle;

extern "C" int GetICEType(const char* cfgPath) {
  if (cfgPath == nullptr) return 0;
  ExportScope scope;
  std::array<std::uint8_t, 12> id{};
  Read_id_ver(id.data());
  for (std::size_t k = 0; k < 12; k += 2) {
    // When any pair is 'C' then 0, the path from its last ']' onward is searched for VK70 without
    // regard to case. A hit returns -1 without reading the configuration.
    if (id[k] != kTypeC || id[k + 1] != 0) continue;
    const std::string_view path = cfgPath;
    const auto bracket = path.rfind(']');
    const std::string tail = plat::ToUpperAscii(bracket == std::string_view::npos ? path : path.substr(bracket));
    if (tail.find("VK70") != std::string::npos) return -1;
    break;
  }
  PlainCopy plain(cfgPath);
  if (plain.File() == nullptr) return 0;
  const int result = ReadIceType(plain.File(), id);
  // Types above 15 are reported but still returned.
  if (result > 15) {
    char text[64];
    std::snprintf(text, sizeof text, "Internal error: GetICEType=%X", static_cast<unsigned>(result));
    ShowMessage(text);
  }
  return result;
}

extern "C" int GetCircuitNameFromFPGASection(int iceType, const char* cfgPath, char* name, std::uint16_t* number) {
  if (cfgPath == nullptr) return -1;
  PlainCopy plain(cfgPath);
  if (plain.File() == nullptr) return -1;
  if (toolshared::FindCfgSection(plain.File(), "FPGA") != 1) return 0;
  for (const std::string& raw : SectionLines(plain.File())) {
    const std::string line = WithoutComment(raw);
    if (line.empty()) continue;
    std::size_t at = 0;
    // A line starts with a type number; the first quoted text after it is the name, and the number
    // after the following comma is returned. For example, 12H,"abc",100 for type 18 gives "abc"
    // and 100.
    if (ParseIceNumber(line, at) != static_cast<std::uint32_t>(iceType)) continue;
    const auto open = line.find('"', at);
    const auto close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) continue;
    const std::string circuit = line.substr(open + 1, std::min(close - open - 1, kMaxCircuitName));
    // name must hold kMaxCircuitName characters plus the terminating zero.
    circuit.copy(name, circuit.size());
    name[circuit.size()] = '\0';
    std::size_t after = line.find(',', close);
    after = after == std::string::npos ? line.size() : after + 1;
    *number = static_cast<std::uint16_t>(ParseIceNumber(line, after));
    return 1;
  }
  // -2 means the section has no line with this type and a closed pair of quotes.
  return -2;
}
