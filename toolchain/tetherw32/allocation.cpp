/*
 * Gives every section of the link a bank and an address through a fixed order of passes run by
 * AllocateSections. User addresses first turn sections absolute. Fresh banks are then built, and
 * the passes place absolutes, sections given a bank, locals through the call tree, independent
 * locals, sections without a bank, and last the members that wait for their leader. Each bank
 * keeps sorted blocks of occupied space, and BestFit picks the smallest gap that fits. The set
 * done_ records sections that already have an address, so later common passes skip them.
 */
#include "allocation.h"

#include <functional>
#include <limits>
#include <set>

#include "joining.h"
#include "platform/text.h"
#include "toolshared/report.h"

namespace tether {
namespace {

// Align code 0 marks a section whose address is fixed; code 5 keeps a section inside one page of
// 256 units, a unit being 1 for data and 2 for code.
constexpr std::uint8_t kAbsolute = 0;
constexpr std::uint8_t kPageAlign = 5;
constexpr std::uint32_t kPageUnits = 256;

// Alignment steps in units: codes 2, 3 and 4 give 2, 16 and 256. Every other code gives 1,
// including page alignment, which BestFit handles on its own.
std::uint32_t AlignStep(std::uint8_t alignCode) {
  switch (alignCode) {
    case 2: return 2;
    case 3: return 16;
    case 4: return 256;
    default: return 1;
  }
}

// Combine codes placed one section at a time by Relocatables; common and local sections have
// passes of their own.
bool Sequential(std::uint8_t combine) {
  return combine == kPrivate || combine == kPublicCombine || combine == kLeading || combine == kTrailing;
}

class Allocator {
 public:
  Allocator(LinkTables& t, const CallTree& tree, Banks& banks, LinkerMessages& messages)
      : t_(t), tree_(tree), banks_(banks), messages_(messages), width_(t.chip->Width()) {}

  bool SectionAddresses(const std::vector<SectionAddress>& addresses);
  bool Absolutes();
  bool Relocatables(bool withBank);
  bool CommonCallers(bool withBank);
  bool OtherCommons(bool withBank);
  bool Locals();
  bool IndependentLocals();
  bool TakeFromLeaders();

 private:
  // A section with its module index, kept between finding callers or placed locals and using them.
  struct Ref {
    std::size_t module;
    Section* section;
  };

  void ForEach(const std::function<void(std::size_t, Section&)>& visit) {
    for (std::size_t m = 0; m < t_.modules.size(); ++m)
      for (Section& s : t_.modules[m].sections) visit(m, s);
  }
  // Section numbers in a key count from 1.
  Section& At(const SectionKey& key) { return t_.modules[key.first].sections[key.second - 1]; }
  const std::string& Name(std::size_t m, const Section& s) const { return t_.modules[m].SectionName(s); }
  bool IsData(const Section& s) const { return IsDataSection(t_, s); }
  std::vector<Bank>& Memory(const Section& s) { return IsData(s) ? banks_.ram : banks_.rom; }
  std::uint32_t Unit(const Section& s) const { return IsData(s) ? 1 : 2; }
  // The bank with the section's number whose range holds its address, or null when none does.
  Bank* BankHolding(const Section& s);

  bool BestFit(std::size_t m, Section& s, bool inOwnBank);
  bool PlaceOwnOrOpen(std::size_t m, Section& s) { return BestFit(m, s, s.bank != kNoBank); }
  bool TakeLeader(Section& s, bool withOffset);
  void EnterCalleeBlocks(const SectionKey& caller, std::set<SectionKey>& entered);
  void MergeBlock(std::size_t m, Section& s);

  LinkTables& t_;
  const CallTree& tree_;
  Banks& banks_;
  LinkerMessages& messages_;
  const std::uint32_t width_;
  std::set<const Section*> done_;
};

Bank* Allocator::BankHolding(const Section& s) {
  for (Bank& bank : Memory(s))
    if (bank.number == s.bank && s.address >= bank.start && s.address <= bank.End()) return &bank;
  return nullptr;
}

// Best fit over the gaps of either the section's own bank or every bank that is not closed. Gap i
// runs from the end of block i-1 (or the bank start) to block i (or the bank end). Only a strictly
// smaller room replaces the best, so on equal rooms the first gap found wins. Fails with L1038
// when a section of nonzero length fits nowhere.
bool Allocator::BestFit(std::size_t m, Section& s, bool inOwnBank) {
  const std::int64_t h = Unit(s);
  const std::int64_t step = AlignStep(s.alignCode) * h;
  const std::int64_t length = s.Extent();
  Bank* bestBank = nullptr;
  std::int64_t bestStart = 0;
  std::int64_t bestRoom = std::numeric_limits<std::int64_t>::max();
  const Block* lastExamined = nullptr;
  Bank* lastBank = nullptr;

  for (Bank& bank : Memory(s)) {
    if (inOwnBank ? bank.number != s.bank : bank.closed) continue;
    for (std::size_t i = 0; i <= bank.blocks.size(); ++i) {
      const std::int64_t gapStart = i == 0 ? bank.start : std::max<std::int64_t>(bank.start, bank.blocks[i - 1].End());
      const std::int64_t gapEnd = i < bank.blocks.size() ? bank.blocks[i].start : bank.End();
      // Rounds up to the step: gap start 0x13 with step 16 gives 0x20.
      std::int64_t start = (gapStart + step - 1) / step * step;
      if (s.alignCode == kPageAlign) {
        const std::int64_t page = kPageUnits * h;
        const std::int64_t last = start + std::max<std::int64_t>(length - h, 0);
        // A section that would cross a page moves to the next page: data of length 0x30 at 0xE0
        // would end at 0x10F, so it starts at 0x100.
        if (start / page != last / page) start = (start / page + 1) * page;
      }
      const std::int64_t room = gapEnd - start;
      // A zero-length section fits any gap with room left.
      if (room > 0 && room >= length && room < bestRoom) {
        bestRoom = room;
        bestStart = start;
        bestBank = &bank;
      }
    }
    if (!bank.blocks.empty()) {
      lastExamined = &bank.blocks.back();
      lastBank = &bank;
    }
    // Code searches only the first ROM bank with its number; data goes on, since more than one RAM
    // entry may carry the same number.
    if (inOwnBank && !IsData(s)) break;
  }

  if (bestBank == nullptr) {
    if (length != 0) {
      const std::string bankText = s.bank == kNoBank ? "*" : std::to_string(s.bank);
      // The size is reported in bytes for data and divided by the chip width for code.
      const long long size = IsData(s) ? length : length / width_;
      return messages_.Fatal(1038, {std::string(IsData(s) ? "RAM" : "ROM"), bankText, Name(m, s), size,
                                    t_.modules[m].file});
    }
    // A zero-length section with no free gap takes the start of the last block seen, or 0, and its
    // bank when it had none.
    s.address = lastExamined ? static_cast<std::uint16_t>(lastExamined->start) : 0;
    if (s.bank == kNoBank && lastBank) s.bank = lastBank->number;
    done_.insert(&s);
    return true;
  }
  s.address = static_cast<std::uint16_t>(bestStart);
  if (s.bank == kNoBank) s.bank = bestBank->number;
  // Zero-length sections enter no block, so they never split a gap.
  if (length != 0) bestBank->Enter({static_cast<std::uint32_t>(bestStart), static_cast<std::uint32_t>(length), m, &s});
  done_.insert(&s);
  return true;
}

// Copies the leader's bank and address; withOffset adds the member's offset, otherwise the member
// shares the leader's start. Enters no block. L1039 when FindLeader finds no leader.
bool Allocator::TakeLeader(Section& s, bool withOffset) {
  Section* leader = FindLeader(t_, s);
  if (leader == nullptr) return messages_.Fatal(1039);
  s.bank = leader->bank;
  s.address = static_cast<std::uint16_t>(leader->address + (withOffset ? s.memberOffset : 0));
  done_.insert(&s);
  return true;
}

// Turns each user-given global address into a bank and an in-bank address and makes the section
// absolute, so Absolutes places it. Runs before the banks are built and touches none. Addresses
// outside the chip's ROM or RAM only warn and skip the entry.
bool Allocator::SectionAddresses(const std::vector<SectionAddress>& addresses) {
  const toolshared::McuInformation& chip = *t_.chip;
  for (const SectionAddress& entry : addresses) {
    std::size_t m = 0;
    Section* s = nullptr;
    bool decided = false;
    // Only the first module whose names hold the entry name is searched. The loop still advances m
    // past it, hence the step back below.
    for (; m < t_.modules.size() && !decided; ++m) {
      Module& module = t_.modules[m];
      for (const std::string& name : module.names) decided = decided || plat::EqualsNoCase(name, entry.name);
      if (!decided) continue;
      for (Section& candidate : module.sections)
        if (!s && plat::EqualsNoCase(module.SectionName(candidate), entry.name)) s = &candidate;
    }
    if (s == nullptr) {
      messages_.Warning(3001, {entry.name});
      continue;
    }
    --m;
    const std::uint32_t address = entry.address;
    // Bank size: 8192 words for code, 256 bytes for data.
    std::uint32_t b = kRomBankWords;
    if (IsData(*s)) {
      if (!InRamRanges(chip, address)) {
        messages_.Warning(3003, {static_cast<long long>(address), Name(m, *s)});
        continue;
      }
      b = kRamBankBytes;
    } else if (address < chip.romFirst || address > chip.romLast) {
      messages_.Warning(3002, {static_cast<long long>(address), Name(m, *s)});
      continue;
    }
    if (s->alignCode == kAbsolute) {
      // Compared as global addresses: words for code, bytes for data.
      const std::uint32_t own = IsData(*s) ? s->address : s->address / width_;
      if (s->bank == kNoBank) s->bank = static_cast<std::uint16_t>(own / b);
      // An already absolute section must name the same global address, or L1058 is given.
      if (b * s->bank + own != address) return messages_.Fatal(1058, {static_cast<long long>(address), Name(m, *s)});
    }
    if (s->bank != kNoBank && address / b != s->bank)
      return messages_.Fatal(1059, {static_cast<long long>(address), Name(m, *s)});
    s->bank = static_cast<std::uint16_t>(address / b);
    // Code address 0x2005 gives bank 1 and word 5, stored as 5 times the chip width; data address
    // 0x1A3 gives bank 1 and byte 0xA3.
    s->address = static_cast<std::uint16_t>((address % b) * (IsData(*s) ? 1 : width_));
    s->alignCode = kAbsolute;
  }
  return true;
}

// Places absolute sections where they stand: each must be of the code or data class, lie wholly
// inside a bank and overlap no block entered before it. Once ok is false, every later visit
// returns at once.
bool Allocator::Absolutes() {
  bool ok = true;
  ForEach([&](std::size_t m, Section& s) {
    if (!ok || s.alignCode != kAbsolute) return;
    const std::string& file = t_.modules[m].file;
    if (s.globalClass != t_.codeClass && s.globalClass != t_.dataClass) {
      ok = messages_.Fatal(1034, {Name(m, s), file});
      return;
    }
    // The bank comes from the address first, so that the detail line names the bank the section is placed in.
    if (s.bank == kNoBank) s.bank = IsData(s) ? static_cast<std::uint16_t>(s.address >> 8) : s.address >> 14;
    const std::vector<std::vector<MessageArg>> detail = {
        {static_cast<long long>(s.bank), static_cast<long long>(s.address), static_cast<long long>(s.Extent())}};
    // A local section placed here would be placed again through the call tree.
    if (s.combineCode == kLocal) {
      ok = messages_.Fatal(1036, {Name(m, s)}, detail);
      return;
    }
    Bank* bank = nullptr;
    for (Bank& candidate : Memory(s))
      if (!bank && candidate.number == s.bank && s.address >= candidate.start && s.address <= candidate.End())
        bank = &candidate;
    // The last unit covered: data at 0x10 with extent 4 ends at 0x13.
    const std::uint32_t last = s.Extent() ? s.address + s.Extent() - Unit(s) : s.address;
    if (bank == nullptr || last >= bank->End()) {
      ok = messages_.Fatal(1036, {Name(m, s)}, detail);
      return;
    }
    for (const Block& block : bank->blocks) {
      // A block overlaps when it starts inside (address, last] or covers the section's start.
      const bool after = block.start > s.address && block.start <= last;
      const bool before = block.start <= s.address && block.End() > s.address;
      if (block.length != 0 && (after || before)) {
        ok = messages_.Fatal(1037, {}, {{t_.modules[block.module].SectionName(*block.section), t_.modules[block.module].file},
                                        {Name(m, s), file}});
        return;
      }
    }
    if (s.Extent() != 0) bank->Enter({s.address, s.Extent(), m, &s});
    done_.insert(&s);
  });
  return ok;
}

bool Allocator::Relocatables(bool withBank) {
  bool ok = true;
  ForEach([&](std::size_t m, Section& s) {
    // withBank selects the sections given a bank, or those without one.
    if (!ok || s.alignCode == kAbsolute || !Sequential(s.combineCode) || (s.bank != kNoBank) != withBank) return;
    if (s.IsMember()) {
      // In the banked pass a member copies its leader only once the leader has a bank. In the
      // other pass, members flagged to take from the leader wait for TakeFromLeaders.
      if (withBank) {
        Section* leader = FindLeader(t_, s);
        if (leader == nullptr) ok = messages_.Fatal(1039);
        else if (leader->bank != kNoBank) ok = TakeLeader(s, true);
      } else if (!(s.flags & kTakeFromLeaderFlag)) {
        ok = TakeLeader(s, true);
      }
      return;
    }
    ok = BestFit(m, s, withBank);
  });
  return ok;
}

// Common sections that are callers in the call tree share one place. The longest is placed by
// BestFit, so the shared space covers the largest extent, and the rest copy its bank and address.
bool Allocator::CommonCallers(bool withBank) {
  std::vector<Ref> callers;
  for (const auto& [key, callees] : tree_.callees) {
    Section& s = At(key);
    if (s.combineCode == kCommon && s.alignCode != kAbsolute && (s.bank != kNoBank) == withBank)
      callers.push_back({key.first, &s});
  }
  if (callers.empty()) return true;
  // The map's order is link order: modules, then sections.
  const Ref* longest = &callers.front();
  for (const Ref& r : callers)
    if (r.section->Extent() > longest->section->Extent()) longest = &r;
  if (!BestFit(longest->module, *longest->section, withBank)) return false;
  for (const Ref& r : callers) {
    // The longest is already in done_ after BestFit, and so are commons placed before.
    if (done_.count(r.section)) continue;
    r.section->bank = longest->section->bank;
    r.section->address = longest->section->address;
    done_.insert(r.section);
  }
  return true;
}

bool Allocator::OtherCommons(bool withBank) {
  bool ok = true;
  ForEach([&](std::size_t m, Section& s) {
    if (!ok || s.combineCode != kCommon || s.alignCode == kAbsolute || done_.count(&s) ||
        (s.bank != kNoBank) != withBank)
      return;
    // A common member shares its leader's start without the member offset.
    ok = s.IsMember() ? TakeLeader(s, false) : BestFit(m, s, withBank);
  });
  return ok;
}

void Allocator::MergeBlock(std::size_t m, Section& s) {
  if (s.Extent() == 0) return;
  // Zero-length sections and sections outside every bank of their number add nothing.
  if (Bank* bank = BankHolding(s)) bank->Merge({s.address, s.Extent(), m, &s});
}

// Merges the blocks of every already placed local below the caller into RAM, so the caller is
// placed beside its whole call subtree. The entered set keeps a callee reached by two paths from
// being walked twice.
void Allocator::EnterCalleeBlocks(const SectionKey& caller, std::set<SectionKey>& entered) {
  auto it = tree_.callees.find(caller);
  if (it == tree_.callees.end()) return;
  for (const SectionKey& callee : it->second) {
    if (!entered.insert(callee).second) continue;
    Section& s = At(callee);
    if (s.combineCode == kPlacedLocal) {
      MergeBlock(callee.first, s);
    } else {
      toolshared::ReportToolText("One section exists without allocation, =" + Name(callee.first, s) + "\n");
    }
    EnterCalleeBlocks(callee, entered);
  }
}

// Places the call tree's sections from the deepest level up to 1, so each caller follows all its
// callees. After each placement every placed local's block is removed again, so sections outside
// one call chain may share space. Example: A calls B and C; B and C may overlap, while A avoids
// both. At the end all placed locals are merged back so later passes avoid them.
bool Allocator::Locals() {
  for (const auto& [key, level] : tree_.levels) At(key).treeState = 0;
  for (int level = tree_.deepest; level >= 1; --level) {
    for (const SectionKey& key : tree_.order) {
      if (tree_.levels.at(key) != level) continue;
      Section& s = At(key);
      s.treeState = 2;
      // Level 1 commons were placed by CommonCallers.
      if (s.combineCode == kPlacedLocal || (level == 1 && s.combineCode == kCommon)) continue;
      if (s.alignCode == kAbsolute)
        return messages_.Fatal(1036, {Name(key.first, s)},
                               {{static_cast<long long>(s.bank), static_cast<long long>(s.address),
                                 static_cast<long long>(s.Extent())}});
      std::set<SectionKey> entered;
      EnterCalleeBlocks(key, entered);
      if (!PlaceOwnOrOpen(key.first, s)) return false;
      s.combineCode = kPlacedLocal;
      for (Bank& bank : banks_.ram) bank.RemoveSectionsMarked(kPlacedLocal);
    }
  }
  ForEach([&](std::size_t m, Section& s) {
    if (s.combineCode == kPlacedLocal) MergeBlock(m, s);
  });
  return true;
}

// Local sections outside the call tree, each placed and then removed from the banks so they may
// overlap one another. All are merged back once the pass succeeds.
bool Allocator::IndependentLocals() {
  std::vector<Ref> placed;
  bool ok = true;
  ForEach([&](std::size_t m, Section& s) {
    // The tree key is the section's position from 1.
    if (!ok || s.combineCode != kLocal || tree_.Contains({m, static_cast<std::uint16_t>(&s - t_.modules[m].sections.data() + 1)}))
      return;
    ok = PlaceOwnOrOpen(m, s);
    s.combineCode = kPlacedIndependentLocal;
    for (Bank& bank : Memory(s)) bank.RemoveSectionsMarked(kPlacedIndependentLocal);
    placed.push_back({m, &s});
  });
  if (!ok) return false;
  for (const Ref& r : placed) MergeBlock(r.module, *r.section);
  return true;
}

bool Allocator::TakeFromLeaders() {
  bool ok = true;
  ForEach([&](std::size_t, Section& s) {
    if (!ok || !(s.flags & kTakeFromLeaderFlag)) return;
    ok = TakeLeader(s, true);
    // The flag is cleared so the member is taken only once.
    s.flags &= static_cast<std::uint8_t>(~kTakeFromLeaderFlag);
  });
  return ok;
}

}  // namespace

bool AllocateSections(LinkTables& tables, const std::vector<SectionAddress>& addresses, const CallTree& tree,
                      Banks& banks, LinkerMessages& messages) {
  if (!tables.chip) return true;  // no chip information: nothing can be placed, and nothing is written
  Allocator a(tables, tree, banks, messages);
  if (!a.SectionAddresses(addresses)) return false;
  // Replaces the banks, so any earlier blocks in them are dropped.
  banks = BuildBanks(*tables.chip);
  // The banked passes run before locals, and the unbanked ones after.
  return a.Absolutes() && a.Relocatables(true) && a.CommonCallers(true) && a.OtherCommons(true) && a.Locals() &&
         a.IndependentLocals() && a.Relocatables(false) && a.CommonCallers(false) && a.OtherCommons(false) &&
         a.TakeFromLeaders();
}

std::string EntryLine(const LinkTables& tables, const Banks& banks) {
  // Blocks are sorted by start, so the front block of ROM bank 0 is the lowest. A zero-length
  // section at 0 has no block and is not named.
  if (!banks.rom.empty() && !banks.rom.front().blocks.empty()) {
    const Block& first = banks.rom.front().blocks.front();
    if (first.start == 0) {
      const Module& module = tables.modules[first.module];
      return FormatMessage("\nTETHER: Program entry point at section '%s' (address 0) of file '%s'\n",
                           {module.SectionName(*first.section), module.file});
    }
  }
  return "TETHER: No section is located at address 0\n";
}

}  // namespace tether
