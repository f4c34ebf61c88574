// A look-up table of names whose values stay where they are as it grows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "name_hash.h"

namespace brisbc {

// Open addressing over a slot array that holds each name's hash beside its
// entry's number, so that a look-up mostly reads one slot and one entry; the
// entries themselves never move, and a reference to a value holds for the
// table's life.
template <typename V>
class NameMap {
 public:
  // The value of `name`, a new one value-initialised.
  V& Slot(std::string_view name) {
    const std::uint64_t hash = NameHash{}(name);
    std::size_t at = Probe(name, hash);
    if (slots_[at] != 0) return entries_[(slots_[at] & kIndexBits) - 1].value;
    if (2 * (entries_.size() + 1) > slots_.size()) {
      Grow();
      at = Probe(name, hash);
    }
    entries_.push_back({std::string(name), hash, V{}});
    slots_[at] = (hash & ~kIndexBits) | entries_.size();
    return entries_.back().value;
  }
  // The value of `name`, null where it has none.
  V* Find(std::string_view name) {
    const std::size_t at = Probe(name, NameHash{}(name));
    return slots_[at] != 0 ? &entries_[(slots_[at] & kIndexBits) - 1].value : nullptr;
  }

 private:
  static constexpr std::uint64_t kIndexBits = 0xffffffffu;
  struct Entry {
    std::string name;
    std::uint64_t hash;
    V value;
  };
  // The slot of `name`, or the empty one where it would go.
  std::size_t Probe(std::string_view name, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
      const std::uint64_t slot = slots_[at];
      if (slot == 0) return at;
      if ((slot & ~kIndexBits) == (hash & ~kIndexBits) && entries_[(slot & kIndexBits) - 1].name == name) return at;
    }
  }
  void Grow() {
    slots_.assign(2 * slots_.size(), 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      std::size_t at = static_cast<std::size_t>(entries_[i].hash) & mask;
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = (entries_[i].hash & ~kIndexBits) | (i + 1);
    }
  }

  std::deque<Entry> entries_;
  std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(1024, 0);
};

}  // namespace brisbc
