/*
 * Loads a chip's .CFG description. Load resolves the file in the bin folder, descrambles it into a
 * temporary plain copy and reads that copy, storing each result in loadStatus_ as it returns it.
 * ReadPlainText requires a version and a PROGRAM section and reads BANK, ROM, STACK and REG lines
 * from that section's start. It then reads the optional features from the first section of each
 * name, rewinding for every one. A missing ROM or STACK line adds a flag bit while the rest still
 * loads, but a bad register line replaces the status and drops every register.
 */
#include "mcu_config.h"

#include <cstdio>

#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "tool_paths.h"
#include "toolshared/cfgcontainer.h"
#include "toolshared/cfgsection.h"

namespace studio {
namespace {

using cfg::CfgValue;

// Closes and deletes the plain copy on every way out of a load.
class PlainCopy {
 public:
  explicit PlainCopy(std::string path) : path_(std::move(path)) {}
  // The copy's path is removed on every return of Load, including those where it was never opened.
  ~PlainCopy() {
    if (file_) std::fclose(file_);
    std::remove(path_.c_str());
  }
  PlainCopy(const PlainCopy&) = delete;
  PlainCopy& operator=(const PlainCopy&) = delete;

  const std::string& Path() const { return path_; }
  std::FILE* Open() { return file_ = std::fopen(path_.c_str(), "rb"); }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

bool Rewind(std::FILE* f) { return std::fseek(f, 0, SEEK_SET) == 0; }

// The first section of `name` from the start of the text.
bool FindFirstSection(std::FILE* f, const char* name) { return Rewind(f) && toolshared::FindCfgSection(f, name) == 1; }

// A keyword line of the first section `name`; the values read.
int ReadFirstSectionLine(std::FILE* f, const char* section, const char* keyword, const char* format,
                         std::vector<CfgValue>& values) {
  values.clear();
  if (!FindFirstSection(f, section)) return 0;
  return cfg::ReadCfgKeyValues(f, keyword, format, values);
}

// EEDATA: four numbers give the mode from the fourth, three numbers mode 0.
void ReadEeDataMode(std::FILE* f, McuDescription& d) {
  // Values are reset first, so a failed read leaves zeros.
  d.eepromDataValues = {0, 0};
  d.eepromDataThird = 0;
  if (!FindFirstSection(f, "PROGRAM")) {
    d.eepromDataMode = -1;
    return;
  }
  const long position = std::ftell(f);
  std::vector<CfgValue> v;
  // Four values: a fourth of 1 or 0 gives that mode, and any other gives -1. Failing that, the
  // line is read again from the saved position as three values, giving mode 0; the mode stays -1
  // when both fail.
  if (cfg::ReadCfgKeyValues(f, "EEDATA", "wwww", v) == 4) {
    d.eepromDataValues = {static_cast<std::uint16_t>(v[0].number), static_cast<std::uint16_t>(v[1].number)};
    d.eepromDataThird = v[2].number;
    d.eepromDataMode = v[3].number == 1 ? 1 : v[3].number == 0 ? 0 : -1;
    return;
  }
  d.eepromDataMode = -1;
  if (position < 0 || std::fseek(f, position, SEEK_SET) != 0) return;
  if (cfg::ReadCfgKeyValues(f, "EEDATA", "WWW", v) != 3) return;
  d.eepromDataValues = {static_cast<std::uint16_t>(v[0].number), static_cast<std::uint16_t>(v[1].number)};
  d.eepromDataThird = v[2].number;
  d.eepromDataMode = 0;
}

// CONVERT lines of the first [PROGRAM] section: a line's names keep their
// order, a later line's names come first.
QStringList ReadConvertList(std::FILE* f) {
  QStringList names;
  if (!FindFirstSection(f, "PROGRAM")) return names;
  std::string line;
  // Reading stops at the next section header or at the end of the text. Only lines holding
  // CONVERT, in any case, contribute.
  while (cfg::ReadCfgLine(f, line) && !cfg::IsSectionHeaderLine(line)) {
    QString text = QString::fromStdString(line).toUpper();
    if (!text.contains(QStringLiteral("CONVERT"))) continue;
    QStringList lineNames;
    // Names are cut from the last comma backwards and trimmed of spaces and line ends, so the text
    // before a line's first comma is never a name. Example: CONVERT x,a, b followed by CONVERT y,c
    // gives C, A, B.
    for (qsizetype comma; (comma = text.lastIndexOf(u',')) >= 0; text.truncate(comma)) {
      QString name = text.mid(comma + 1);
      while (!name.isEmpty() && name.front() == u' ') name.remove(0, 1);
      while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'\r' || name.back() == u'\n')) name.chop(1);
      if (!name.isEmpty()) lineNames.prepend(name);
    }
    names = lineNames + names;
  }
  return names;
}

}  // namespace

QString CMCUConfig::GetConfigPath(const QString& chipName, const QString& binFolder) {
  // A chip name failing the file-name check gives an empty path, which Load reports as no file.
  if (!IsChipFileName(chipName)) return {};
  return QString::fromStdString(
      plat::ResolveFixedName(binFolder.toStdString(), (chipName + QStringLiteral(".CFG")).toStdString()));
}

std::int32_t CMCUConfig::Load(const QString& chipName, const QString& binFolder) {
  chipName_ = chipName;
  const QString path = GetConfigPath(chipName, binFolder);
  if (path.isEmpty()) return *(loadStatus_ = kMcuNoFile);
  const auto plainPath = plat::CreateTempFile("cfg");
  if (!plainPath) return *(loadStatus_ = kMcuNoFile);
  PlainCopy plain(*plainPath);
  if (toolshared::DescrambleCfgFile(path.toStdString(), plain.Path()) != toolshared::kCfgOk)
    return *(loadStatus_ = kMcuNoFile);
  std::FILE* f = plain.Open();
  if (!f) return *(loadStatus_ = kMcuBadText);
  return *(loadStatus_ = ReadPlainText(f));
}

std::int32_t CMCUConfig::ReadPlainText(std::FILE* f) {
  const auto version = cfg::ReadCfgVersion(f);
  if (!version || toolshared::FindCfgSection(f, "PROGRAM") != 1) return kMcuBadText;
  const long program = std::ftell(f);
  if (program < 0) return kMcuBadText;
  // Each group of reads starts again at the start of the first PROGRAM section.
  auto toProgram = [&] { return std::fseek(f, program, SEEK_SET) == 0; };

  std::int32_t status = kMcuLoaded;
  d_.version = version->version;
  d_.versionNumber = version->number;
  d_.optionToolName = QStringLiteral("TRELLIS32.EXE");
  std::vector<CfgValue> v;

  d_.ramMap.RemoveAllBanks();
  d_.highestBank = 0;
  if (toProgram()) {
    // Reads BANK lines until one gives fewer than three values, keeping the highest bank number
    // seen.
    while (cfg::ReadCfgKeyValues(f, "BANK", "www", v) == 3) {
      const auto number = static_cast<std::uint16_t>(v[0].number);
      d_.ramMap.SetBank(number, {static_cast<std::uint16_t>(v[1].number), static_cast<std::uint16_t>(v[2].number)});
      if (number > d_.highestBank) d_.highestBank = number;
    }
  }

  if (toProgram() && cfg::ReadCfgKeyValues(f, "ROM", "www", v) == 3) {
    d_.romStart = static_cast<std::uint16_t>(v[0].number);
    d_.romEnd = static_cast<std::uint16_t>(v[1].number);
    d_.romBitWidth = static_cast<std::uint16_t>(v[2].number);
  } else {
    status |= kMcuNoRom;
  }
  if (toProgram() && cfg::ReadCfgKeyValues(f, "STACK", "w", v) == 1)
    d_.stackDepth = static_cast<std::uint16_t>(v[0].number);
  else
    status |= kMcuNoStack;

  FreeRegisterList();
  if (toProgram()) {
    // A REG line with two values gets empty bits. A third value longer than kRegisterBitsMax, one
    // that does not parse, or a name longer than kRegisterNameMax ends the loop with
    // kMcuBadRegister and no registers.
    while (cfg::ReadCfgKeyValues(f, "REG", "sws", v) >= 2) {
      McuRegister reg{v[0].text, static_cast<std::uint16_t>(v[1].number), {}};
      std::optional<cfg::RegisterBits> bits;
      if (v.size() < 3)
        bits.emplace();
      else if (v[2].text.size() <= kRegisterBitsMax)
        bits = cfg::ParseRegisterBits(v[2].text);
      if (!bits || reg.name.size() > kRegisterNameMax) {
        status = kMcuBadRegister;
        FreeRegisterList();
        break;
      }
      reg.bits = std::move(*bits);
      d_.registers.push_back(std::move(reg));
    }
  }

  const bool voice = ReadFirstSectionLine(f, "BODY", "'voice'", "LL", v) == 2;
  d_.voicePresent = voice ? 1 : 0;
  if (voice) d_.voiceValue = static_cast<std::int32_t>(v[1].number);

  const bool lcd = ReadFirstSectionLine(f, "PROGRAM", "LCD", "WW", v) == 2;
  d_.lcdPresent = lcd ? 1 : 0;
  if (lcd) d_.lcdValues = {static_cast<std::uint16_t>(v[0].number), static_cast<std::uint16_t>(v[1].number)};

  ReadEeDataMode(f, d_);

  const bool fpga = ReadFirstSectionLine(f, "PROGRAM", "FPGA", "sw", v) == 2;
  d_.fpgaPresent = fpga ? 1 : 0;
  d_.fpgaName = fpga ? v[0].text : std::string();
  if (fpga) d_.fpgaValue = static_cast<std::uint16_t>(v[1].number);

  const bool remote = ReadFirstSectionLine(f, "BODY", "'remote'", "LL", v) == 2;
  d_.remotePresent = remote ? 1 : 0;
  if (remote) d_.remoteValue = static_cast<std::int32_t>(v[1].number);

  d_.otpOnly = ReadFirstSectionLine(f, "PROGRAM", "OTPOnly", "", v) == 1 ? 1 : 0;

  // Set only when a PAD section exists and a RegInit section is found after it.
  d_.padAndRegInit = FindFirstSection(f, "PAD") && toolshared::FindCfgSection(f, "RegInit") == 1 ? 1 : 0;

  d_.conversionNames = ReadConvertList(f);

  const bool rewound = Rewind(f);
  // After a single rewind the ids are read one after another. A missing id, or a rewind that
  // fails, gives 0xFFFF.
  for (std::uint16_t& id : d_.evChipIds) id = rewound ? cfg::ReadEvChipId(f).id.value_or(0xFFFF) : 0xFFFF;
  return status;
}

}  // namespace studio
