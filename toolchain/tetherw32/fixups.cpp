/*
 * Works out the address a fixup refers to and ORs its bits into the pending code record.
 * ApplyFixup picks the template by number. FixupValue::Compute turns the target section or
 * resolved external into a word address (code), a byte address (data) or a bit address (bit
 * templates), checks it against the chip's ROM or RAM, and takes the part the result kind asks
 * for. Each template item then moves a masked field of that value into one or two bytes of the
 * pending record.
 */
#include "fixups.h"

#include "banks.h"
#include "joining.h"

namespace tether {
namespace {

constexpr std::uint8_t kBitTemplate = 5;
constexpr std::uint8_t kBankTemplate = 3;
constexpr std::uint8_t kBankResult = 7;
constexpr std::uint8_t kBitPublicType = 2;  // a public whose offset counts bits

// True when the address lies inside main RAM or any RAM bank range, both ends inclusive.
bool InRam(const toolshared::McuInformation& chip, std::uint32_t address) {
  auto within = [address](const toolshared::RamRange& r) { return address >= r.first && address <= r.last; };
  if (within(chip.mainRam)) return true;
  for (const toolshared::RamRange& r : chip.ramBanks)
    if (within(r)) return true;
  return false;
}

class FixupValue {
 public:
  FixupValue(const LinkTables& t, std::size_t module, LinkerMessages& messages)
      : t_(t), module_(t.modules[module]), messages_(messages) {}

  // The value of `f` through a template of `templateKind`, at least 24 bits wide.
  bool Compute(const toolshared::Fixup& f, std::uint8_t templateKind, std::uint32_t& value) {
    value = 0;
    const Section* s = nullptr;
    const Public* p = nullptr;
    switch (f.targetKind) {
      // Kinds 0 and 8 name one of the module's sections by its index from 1. Kinds 1 and 9 name an
      // external that must already be resolved to a public.
      case 0: case 8:
        if (f.index > module_.sections.size()) return Illegal();
        s = &module_.sections[f.index - 1];
        break;
      case 1: case 9: {
        if (f.index > module_.externals.size() || !module_.externals[f.index - 1].resolvedTo) return Illegal();
        p = &t_.publics[*module_.externals[f.index - 1].resolvedTo];
        s = &t_.modules[p->module].sections[p->section - 1];
        break;
      }
      default:
        // Any other target kind leaves the value 0 and succeeds.
        return true;  // no other target has a value
    }
    const std::uint32_t displacement = toolshared::Fixup::HasDisplacement(f.targetKind) ? f.displacement : 0;
    const bool data = IsDataSection(t_, *s);
    const toolshared::McuInformation& chip = *t_.chip;

    if (f.resultKind == kBankResult) {
      if (templateKind != kBankTemplate) return messages_.Fatal(1060);
      // A bank result is allowed only through the bank template (otherwise message 1060). A data
      // bank is given as it is; a code bank is multiplied by 32.
      value = data ? s->bank : s->bank * 32u;
      return true;
    }
    const std::uint32_t base = data ? s->bank * kRamBankBytes + s->address
                                    : s->bank * kRomBankWords + s->address / chip.Width();
    const bool bitPublic = p && p->localType == kBitPublicType;
    std::uint32_t address = 0;
    // A non-bit template, or a public in code, gives a plain address. A bit public in data has its
    // bit offset turned into bytes; for example, base 0x40 with bit offset 12 gives 0x41.
    if (templateKind != kBitTemplate || (p && !data)) {
      address = base + (p ? (bitPublic && data ? p->offset / 8u : p->offset) : 0u) + displacement;
      value = address;
    } else {
      // A bit template counts in bits: a bit public's offset is added as it is, and any other
      // offset is multiplied by 8. For example, base 0x40 with byte offset 2 gives 0x210, and the
      // address checked is 0x42.
      value = base * 8 + (p ? (bitPublic ? p->offset : p->offset * 8u) : 0u) + displacement;
      address = value / 8;
    }
    // The range is checked on the whole address, before Part takes a piece of it. Data outside RAM
    // gives 1026; code outside romFirst..romLast gives 1025.
    if (data && !InRam(chip, address)) return messages_.Fatal(1026);
    if (!data && (address < chip.romFirst || address > chip.romLast)) return messages_.Fatal(1025);
    value = Part(value, f.resultKind);
    return true;
  }

 private:
  // With value 0x12345, kinds 2 and 6 give 0x23, kind 3 gives 0x01, kind 4 gives 0x45 and kind 5
  // gives 0x34. Any other kind returns the whole value.
  static std::uint32_t Part(std::uint32_t value, std::uint8_t resultKind) {
    switch (resultKind) {
      case 2: case 6: return (value >> 8) & 0xFF;
      case 3: return (value >> 16) & 0xFF;
      case 4: return value & 0xFF;
      case 5: return (value >> 4) & 0xFF;
      default: return value;
    }
  }
  bool Illegal() { return messages_.Fatal(1009, {module_.file, static_cast<long long>(toolshared::kFixuppRecord)}); }

  const LinkTables& t_;
  const Module& module_;
  LinkerMessages& messages_;
};

// A positive count shifts left and a negative one shifts right. A count of 64 or more either way
// gives 0 instead of a shift the language leaves undefined.
std::uint64_t Shifted(std::uint64_t bits, int by) {
  if (by >= 0) return by < 64 ? bits << by : 0;
  return -by < 64 ? bits >> -by : 0;
}

}  // namespace

bool ApplyFixup(const LinkTables& t, std::size_t module, const std::vector<toolshared::FixupTemplate>& templates,
                const toolshared::Fixup& f, PendingData& pending, LinkerMessages& messages) {
  const toolshared::FixupTemplate* tmpl = nullptr;
  for (const toolshared::FixupTemplate& candidate : templates)
    if (!tmpl && candidate.number == f.templateNumber) tmpl = &candidate;
  // A fixup whose template number matches no template is skipped without a message.
  if (tmpl == nullptr) return true;

  const std::string& file = t.modules[module].file;
  std::uint32_t value = 0;
  if (!FixupValue(t, module, messages).Compute(f, tmpl->kind, value)) return false;
  for (const toolshared::FixupItem& item : tmpl->items) {
    // The patch position is the item's byte offset plus the fixup's offset, both in bytes within
    // the section.
    const std::uint32_t position = item.byteOffset + static_cast<std::uint32_t>(f.offset);
    // Only a pending code record can be patched, and only inside its own bytes.
    if (!pending.present || position < pending.offset || position - pending.offset >= pending.bytes.size())
      return messages.Fatal(1043, {file});
    const std::size_t at = position - pending.offset;
    const bool hasHigh = at + 1 < pending.bytes.size();
    // The two bytes are read with the low byte at `at`. The record's last byte has no high byte.
    std::uint64_t word = pending.bytes[at] | (hasHigh ? pending.bytes[at + 1] << 8 : 0);
    // The mask is placed at the source bit, then moved to the destination bit and ORed in, so bits
    // already set stay set. For example, mask 0xFF, source bit 8 and destination bit 0 move 0x12
    // out of 0x1234.
    const std::uint64_t field = item.sourceBit < 64 ? value & (std::uint64_t{item.mask} << item.sourceBit) : 0;
    word |= Shifted(field, static_cast<int>(item.destinationBit) - static_cast<int>(item.sourceBit));
    // At the record's last byte, bits that land above bit 7 have no byte to go into, so the fixup
    // fails with 1043.
    if (!hasHigh && (word & 0xFF00) != 0) return messages.Fatal(1043, {file});
    pending.bytes[at] = static_cast<std::uint8_t>(word);
    if (hasHigh) pending.bytes[at + 1] = static_cast<std::uint8_t>(word >> 8);
  }
  return true;
}

}  // namespace tether
