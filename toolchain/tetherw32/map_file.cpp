/*
 * Builds the map file's text and writes it to disk. MapWriter reads one MapContents and appends to
 * a single string in a fixed order: banner, input files, placed sections, local sections, publics,
 * the kept warnings and errors, memory use, call tree and entry line. bankMode_ is fixed in the
 * constructor and picks the column layout of every section line. listedCommons_ lives as long as
 * one writer, so a common section that shares a block is listed once across all banks. MapFile
 * then stores that text with CR LF line ends and adds later lines by rewriting the whole stored
 * buffer.
 */
#include "map_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <set>

#include "joining.h"
#include "platform/binio.h"

namespace tether {
namespace {

constexpr const char* kSectionHeader = "\n\n     Start     End      Length     Class      Name\n";
constexpr const char* kBankSectionHeader = "\n\n     Bank    Start     End      Length     Class      Name\n";
constexpr const char* kUsageHeader = "     Size      Used     Percentage\n";
constexpr const char* kBankUsageHeader = "    Bank      Size      Used     Percentage\n";
constexpr std::uint8_t kBitPublicType = 2;

// Each call builds one line; snprintf cuts anything past 1199 characters, so a longer name is
// truncated, not overrun.
std::string Format(const char* format, auto... args) {
  char line[1200];
  std::snprintf(line, sizeof line, format, args...);
  return line;
}

class MapWriter {
 public:
  // width_ is the chip's word width, or 1 with no chip; code addresses and lengths are divided by
  // it to show words. With a chip, the ROM bank count covers addresses 0 to romLast: romLast of
  // 2*kRomBankWords-1 gives 2 banks and so bank mode. Without a chip, the count is that of the
  // allocated ROM banks. Bank mode also holds whenever the chip lists RAM banks.
  explicit MapWriter(const MapContents& c)
      : c_(c), t_(c.tables), width_(c.tables.chip ? c.tables.chip->Width() : 1) {
    const std::size_t romBanks =
        t_.chip ? (std::size_t{t_.chip->romLast} + kRomBankWords) / kRomBankWords : c.banks.rom.size();
    bankMode_ = romBanks > 1 || (t_.chip && !t_.chip->ramBanks.empty());
  }

  std::string Text() {
    // Passing the banner through "%s" keeps any '%' in it from being read as a conversion.
    out_ += Format("%s", kBannerText);
    out_ += kBannerSecondLine;
    InputFiles();
    Sections();
    LocalSections();
    Publics();
    for (const std::string& w : c_.messages.WarningList()) out_ += w;
    for (const std::string& e : c_.messages.ErrorList()) out_ += e;
    Usage();
    if (c_.listCallTree) CallTreeText();
    // entryLine is empty when the link had errors, so nothing follows the call tree then.
    out_ += c_.entryLine;
    return out_;
  }

 private:
  bool IsData(const Section& s) const { return IsDataSection(t_, s); }
  const char* Header() const { return bankMode_ ? kBankSectionHeader : kSectionHeader; }
  // Section numbers in a SectionKey start at 1, hence the -1.
  const Section& At(const SectionKey& key) const { return t_.modules[key.first].sections[key.second - 1]; }

  void InputFiles() {
    for (const std::string& object : c_.objects) out_ += Format("Input Object File: %s\n", object.c_str());
    out_ += "\n";
    for (const std::string& library : c_.libraries) out_ += Format("Input Library File: %s\n", library.c_str());
  }

  void SectionLine(std::uint16_t bank, std::uint32_t start, std::uint32_t length, const char* classWord,
                   const std::string& name, const std::string& file) {
    // End is the last address inside the section, not one past it: start 0100h, length 0010h gives
    // end 010fh. A zero length shows end equal to start.
    const std::uint32_t end = length == 0 ? start : start + length - 1;
    if (bankMode_)
      out_ += Format("     %02xh     %04xh     %04xh    %04xh      %s     %s (%s)\n", bank, start, end, length,
                     classWord, name.c_str(), file.c_str());
    else
      out_ += Format("     %04xh     %04xh    %04xh      %s     %s (%s)\n", start, end, length, classWord,
                     name.c_str(), file.c_str());
  }

  // Lists blocks bank by bank in their stored order, skipping the local kinds, which LocalSections
  // lists instead. unit turns code byte counts into words. After each common block the other
  // commons placed at the same spot follow.
  void SectionBlocks(const std::vector<Bank>& banks, const char* classWord, std::uint32_t unit) {
    for (const Bank& bank : banks) {
      for (const Block& block : bank.blocks) {
        const Section& s = *block.section;
        if (s.combineCode == kLocal || s.combineCode == kPlacedLocal || s.combineCode == kPlacedIndependentLocal)
          continue;
        const Module& module = t_.modules[block.module];
        SectionLine(bank.number, block.start / unit, block.length / unit, classWord, module.SectionName(s),
                    module.file);
        if (s.combineCode == kCommon) SharingCommons(s, classWord, unit);
      }
    }
  }

  // The other common sections that received the block's bank and address, each once.
  void SharingCommons(const Section& first, const char* classWord, std::uint32_t unit) {
    for (const Module& module : t_.modules)
      for (const Section& s : module.sections) {
        // The insert into listedCommons_ comes last in the test, so only a section that passed
        // every other check is marked as listed.
        if (&s == &first || s.combineCode != kCommon || IsData(s) != IsData(first) || s.bank != first.bank ||
            s.address != first.address || !listedCommons_.insert(&s).second)
          continue;
        // Uses the sharing section's own bank, address and length, not those of the block.
        SectionLine(s.bank, s.address / unit, s.length / unit, classWord, module.SectionName(s), module.file);
      }
  }

  void Sections() {
    out_ += Header();
    // Code is shown in words (width_), data in bytes.
    SectionBlocks(c_.banks.rom, "CODE  ", width_);
    SectionBlocks(c_.banks.ram, "DATA  ", 1);
    out_ += "\n";
  }

  void LocalLine(const SectionKey& key, const char* classWord) {
    const Module& module = t_.modules[key.first];
    const Section& s = At(key);
    // Address and length are shown as stored in the section, without division by the width.
    SectionLine(s.bank, s.address, s.length, classWord, module.SectionName(s), module.file);
  }

  // Depth-first walk from one root. path holds the sections on the current route, so a recursive
  // call stops instead of looping; printed spans all roots, so each section is listed once. A
  // common section is not listed as a caller, but a common callee that is no caller is. Callees
  // that call others are walked in turn.
  void LocalNode(const SectionKey& key, std::set<SectionKey>& printed, std::set<SectionKey>& path) {
    if (!path.insert(key).second) return;
    if (At(key).combineCode != kCommon && printed.insert(key).second) LocalLine(key, "LOCAL ");
    auto callees = c_.tree.callees.find(key);
    if (callees != c_.tree.callees.end())
      for (const SectionKey& callee : callees->second) {
        if (c_.tree.IsCaller(callee)) LocalNode(callee, printed, path);
        else if (printed.insert(callee).second) LocalLine(callee, "LOCAL ");
      }
    path.erase(key);
  }

  // The level-1 sections, in the tree's own order. levels.at throws if a section in order has no
  // level.
  std::vector<SectionKey> Roots() const {
    std::vector<SectionKey> roots;
    for (const SectionKey& key : c_.tree.order)
      if (c_.tree.levels.at(key) == 1) roots.push_back(key);
    return roots;
  }

  void LocalSections() {
    std::set<SectionKey> printed;
    std::set<SectionKey> path;
    const std::vector<SectionKey> roots = Roots();
    // The heading appears only when the call tree has roots.
    if (!roots.empty()) out_ += Format("     Local Sections%s", Header());
    for (const SectionKey& root : roots) LocalNode(root, printed, path);

    bool first = true;
    for (std::size_t m = 0; m < t_.modules.size(); ++m)
      for (std::size_t i = 0; i < t_.modules[m].sections.size(); ++i) {
        if (t_.modules[m].sections[i].combineCode != kPlacedIndependentLocal) continue;
        // std::exchange prints the heading once, just before the first independent local section.
        // The key uses i + 1 to match the 1-based numbering.
        if (std::exchange(first, false)) out_ += Format("\n     Indepentent Local Sections%s", Header());
        LocalLine({m, static_cast<std::uint16_t>(i + 1)}, "ILOCAL");
      }
    out_ += "\n";
  }

  struct PublicLine {
    std::string name;
    std::uint32_t address = 0;  // a bit address for bit variables
    bool bit = false;
  };

  // Publics in sections with no bank are left out. A code public gets a word address: bank times
  // kRomBankWords, plus section address over width_, plus offset. A bit public gets a bit address:
  // bank 0, address 0020h and offset 3 give 0103h, printed later as 0020h[3].
  std::vector<PublicLine> PlacedPublics() const {
    std::vector<PublicLine> lines;
    for (const Public& p : t_.publics) {
      const Section& s = t_.modules[p.module].sections[p.section - 1];
      if (s.bank == kNoBank) continue;
      PublicLine line{p.name};
      if (!IsData(s)) {
        line.address = s.bank * kRomBankWords + s.address / width_ + p.offset;
      } else if (p.localType == kBitPublicType) {
        line.bit = true;
        line.address = (s.bank * kRamBankBytes + s.address) * 8u + p.offset;
      } else {
        line.address = s.bank * kRamBankBytes + s.address + p.offset;
      }
      lines.push_back(std::move(line));
    }
    return lines;
  }

  // For each position in turn, every later entry that sorts before it is swapped in.
  static void ExchangeSort(std::vector<PublicLine>& lines,
                           const std::function<bool(const PublicLine&, const PublicLine&)>& before) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      for (std::size_t j = i + 1; j < lines.size(); ++j)
        if (before(lines[j], lines[i])) std::swap(lines[i], lines[j]);
  }

  void PublicLines(const std::vector<PublicLine>& lines) {
    for (const PublicLine& p : lines) {
      // A bit public shows its byte address and, in brackets, its bit number 0 to 7.
      if (p.bit) out_ += Format("     %04xh[%1d]           %s\n", p.address / 8, p.address % 8, p.name.c_str());
      else out_ += Format("     %04xh              %s\n", p.address, p.name.c_str());
    }
    out_ += "\n";
  }

  void Publics() {
    std::vector<PublicLine> lines = PlacedPublics();
    if (lines.empty()) return;
    out_ += "     Public Symbols Information\n";
    out_ += "     Address            Public by Name\n";
    ExchangeSort(lines, [](const PublicLine& a, const PublicLine& b) { return a.name < b.name; });
    PublicLines(lines);
    out_ += "     Address            Public by Value\n";
    // Bit variables sort by their byte address.
    auto byteAddress = [](const PublicLine& p) { return p.bit ? p.address / 8 : p.address; };
    ExchangeSort(lines, [&](const PublicLine& a, const PublicLine& b) { return byteAddress(a) < byteAddress(b); });
    PublicLines(lines);
  }

  // Block lengths are summed before division by unit, so rounding happens once per bank. Percent
  // is truncated and is 0 for a zero size; the 64-bit product keeps used*100 from overflowing.
  // Size 0800h with 0200h used gives 25%. The Total line needs totalWanted and a nonzero total
  // size.
  void UsageLines(const std::vector<Bank>& banks, std::uint32_t unit, bool withBanks, bool totalWanted) {
    std::uint32_t totalSize = 0, totalUsed = 0;
    for (const Bank& bank : banks) {
      std::uint32_t used = 0;
      for (const Block& block : bank.blocks) used += block.length;
      const std::uint32_t size = bank.size / unit;
      used /= unit;
      totalSize += size;
      totalUsed += used;
      const int percent = size == 0 ? 0 : static_cast<int>(std::uint64_t{used} * 100 / size);
      if (withBanks) out_ += Format("     %02xh       %04xh     %04xh    %d%%\n", bank.number, size, used, percent);
      else out_ += Format("     %04xh     %04xh    %d%%\n", size, used, percent);
    }
    if (totalWanted && totalSize != 0)
      out_ += Format("     Total     %04xh     %04xh    %d%%\n", totalSize, totalUsed,
                     static_cast<int>(std::uint64_t{totalUsed} * 100 / totalSize));
  }

  void Usage() {
    // ROM uses the bank layout only with more than one allocated ROM bank, and RAM only when the
    // chip lists RAM banks. This test differs from the one behind bankMode_.
    const bool romBanks = c_.banks.rom.size() > 1;
    out_ += "\nROM Usage Statistics\n";
    out_ += romBanks ? kBankUsageHeader : kUsageHeader;
    UsageLines(c_.banks.rom, width_, romBanks, romBanks);
    const bool ramEntries = t_.chip && !t_.chip->ramBanks.empty();
    out_ += "\nRAM Usage Statistics\n";
    out_ += ramEntries ? kBankUsageHeader : kUsageHeader;
    UsageLines(c_.banks.ram, 1, ramEntries, ramEntries);
  }

  void TreeNode(const SectionKey& key, int depth, std::set<SectionKey>& path) {
    if (!path.insert(key).second) return;
    const Module& module = t_.modules[key.first];
    // Indent is 4 spaces plus 4 per depth. path is cleared on return, so a section reached by two
    // routes is printed under each.
    out_ += std::string(4 + 4 * depth, ' ') + module.SectionName(At(key)) + "\n";
    auto callees = c_.tree.callees.find(key);
    if (callees != c_.tree.callees.end())
      for (const SectionKey& callee : callees->second) TreeNode(callee, depth + 1, path);
    path.erase(key);
  }

  void CallTreeText() {
    out_ += "\nCall Tree\n";
    std::set<SectionKey> path;
    for (const SectionKey& root : Roots()) TreeNode(root, 0, path);
  }

  const MapContents& c_;
  const LinkTables& t_;
  const std::uint32_t width_;
  bool bankMode_ = false;
  // Commons already printed by SharingCommons, shared by the ROM and RAM passes.
  std::set<const Section*> listedCommons_;
  std::string out_;
};

// Puts a CR before every LF; a "\r\n" already in the text becomes "\r\r\n".
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

// A fresh writer on each call, so listedCommons_ and out_ start empty every time.
std::string MapText(const MapContents& contents) { return MapWriter(contents).Text(); }

// Whole through the platform's writer, never through another user's link; a
// later part is added by writing the whole text again.
MapFile::Result MapFile::Write(const std::string& text) {
  // Set before the write, so a failed write still counts as attempted; End then does not try the
  // map again.
  attempted_ = true;
  struct stat st;
  // Whether a file of that name existed before the write decides the failure result:
  // kCannotTruncate (message 1021 in main) or kCannotCreate (1024).
  const bool existed = ::lstat(path_.c_str(), &st) == 0;
  std::string bytes = WithCrLf(text);
  if (!plat::WriteFileAtomic(path_, std::string_view(bytes), plat::Flush::kNone))
    return existed ? Result::kCannotTruncate : Result::kCannotCreate;
  written_ = true;
  // The written bytes are kept so Append can write the whole file again with more added.
  bytes_ = std::move(bytes);
  return Result::kWritten;
}

bool MapFile::Append(const std::string& text) {
  // Before any successful Write there is no file to extend, and this reports success.
  if (!written_) return true;
  const std::size_t before = bytes_.size();
  bytes_ += WithCrLf(text);
  if (plat::WriteFileAtomic(path_, std::string_view(bytes_), plat::Flush::kNone)) return true;
  // Rolls the buffer back so it again matches what the file holds.
  bytes_.resize(before);
  return false;
}

}  // namespace tether
