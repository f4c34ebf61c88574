/*
 * Reads and writes option codes as little-endian 16-bit fields under a mask, in the model's loaded
 * and current option byte arrays. It also looks up keywords, body options, misc items and
 * selections by name or position. A read past the end of an array yields zero bytes, and a write
 * past it stops, so an offset near the end touches only the bytes that exist. Name lookups ignore
 * case and return the first match, so a later entry with a duplicate name is never found.
 */
#include "model.h"

#include "platform/text.h"

namespace options {
namespace {

std::uint8_t ByteAt(const std::uint8_t* bytes, std::size_t capacity, std::size_t at) {
  // A byte beyond the array reads as zero, so a field that straddles the end keeps only its low
  // byte.
  return at < capacity ? bytes[at] : 0;
}

std::uint16_t Code(const std::uint8_t* bytes, std::size_t capacity, std::uint32_t offset, std::uint16_t mask) {
  // The second index is widened before adding 1, so offset 0xFFFFFFFF does not wrap to byte 0.
  // Example: bytes 0x34, 0x12 with mask 0x0F00 give word 0x1234 and result 0x0200.
  const std::uint16_t word = static_cast<std::uint16_t>(ByteAt(bytes, capacity, offset) |
                                                        (ByteAt(bytes, capacity, std::size_t{offset} + 1) << 8));
  return static_cast<std::uint16_t>(word & mask);
}

}  // namespace

std::uint16_t OptionModel::LoadedCode(std::uint32_t offset, std::uint16_t mask) const {
  return Code(loadedOptionBytes.data(), loadedOptionBytes.size(), offset, mask);
}

std::uint16_t OptionModel::CurrentCode(std::uint32_t offset, std::uint16_t mask) const {
  return Code(optionBytes.data(), optionBytes.size(), offset, mask);
}

void OptionModel::WriteCode(std::uint32_t offset, std::uint16_t mask, std::uint16_t value) {
  for (std::size_t half = 0; half < 2; ++half) {
    const std::size_t at = std::size_t{offset} + half;
    if (at >= optionBytes.size()) return;  // outside the chip's option bytes: nothing to change
    // Each half uses the matching byte of the mask. Bits outside the mask keep their old value,
    // and value bits outside it are dropped: old 0xFF, mask byte 0x0F, value byte 0x05 gives 0xF5.
    const auto maskByte = static_cast<std::uint8_t>(mask >> (8 * half));
    const auto valueByte = static_cast<std::uint8_t>(value >> (8 * half));
    optionBytes[at] = static_cast<std::uint8_t>((optionBytes[at] & ~maskByte) | (valueByte & maskByte));
  }
}

int KeywordCode(std::string_view word) {
  struct Entry {
    const char* word;
    int code;
  };
  static constexpr Entry kWords[] = {
      {"non_io_item", kNonIoItem},    {"io_item", kIoItem},
      {"io2_item", kIo2Item},         {"internal_item", kInternalItem},
      {"non_display", kNonDisplay},   {"TYPEIN_MODE", kTypeInMode},
      {"NON_TYPEIN_MODE", kNonTypeInMode}, {"MULTIPLE_MODE", kMultipleMode},
  };
  // The first entry that matches wins. 0 means no match, and no kind or mode code uses it.
  for (const Entry& e : kWords)
    if (plat::EqualsNoCase(word, e.word)) return e.code;
  return 0;
}

BodyOption* FindBodyOption(OptionModel& model, std::string_view name) {
  for (BodyOption& o : model.bodyOptions)
    if (plat::EqualsNoCase(o.name, name)) return &o;
  return nullptr;
}

const BodyOption* FindBodyOption(const OptionModel& model, std::string_view name) {
  return FindBodyOption(const_cast<OptionModel&>(model), name);
}

const MiscItem* FindMiscItem(const OptionModel& model, std::string_view name) {
  for (const MiscItem& m : model.miscItems)
    if (plat::EqualsNoCase(m.name, name)) return &m;
  return nullptr;
}

const OptionSelection* SelectedSelection(const BodyOption& option) {
  if (option.selections.empty()) return nullptr;
  // I/O options count every selection toward the index; other kinds count enabled selections only.
  const bool all = option.kind == kIoItem || option.kind == kIo2Item;
  std::int32_t position = 0;
  for (const OptionSelection& s : option.selections) {
    if (!all && !s.enabled) continue;
    // Position advances only for counted selections. Example: enabled flags yes, no, yes and
    // selected 1 give the third selection.
    if (position++ == option.selected) return &s;
  }
  // A selected index of -1, or one past the counted selections, falls back to the first selection
  // even if it is disabled.
  return &option.selections.front();
}

const OptionSelection* SelectionAt(const BodyOption& option, std::int32_t position) {
  // Unlike SelectedSelection, this counts disabled selections too.
  if (position < 0 || static_cast<std::size_t>(position) >= option.selections.size()) return nullptr;
  return &option.selections[static_cast<std::size_t>(position)];
}

}  // namespace options
