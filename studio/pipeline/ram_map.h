// CRamMap: the chip's RAM banks, bank number -> first and last address.
#pragma once
#include <cstdint>
#include <map>
#include <optional>

namespace studio {

struct RamBank {
  std::uint16_t start = 0;
  std::uint16_t end = 0;
};

class CRamMap {
 public:
  // A bank of a number already held replaces it.
  void SetBank(std::uint16_t number, RamBank bank) { banks_[number] = bank; }
  std::optional<RamBank> Lookup(std::uint16_t number) const {
    const auto it = banks_.find(number);
    return it == banks_.end() ? std::nullopt : std::optional<RamBank>(it->second);
  }
  std::size_t GetCount() const { return banks_.size(); }
  void RemoveAllBanks() { banks_.clear(); }
  const std::map<std::uint16_t, RamBank>& Banks() const { return banks_; }

 private:
  std::map<std::uint16_t, RamBank> banks_;
};

}  // namespace studio
