/*
 * Builds a module's mailbox report, 'M', the module's id, then the words and the bytes, each
 * preceded by a one-byte count, and posts it through the bus.
 */
#include "module.h"

namespace pinboard {

void Module::Line(ModuleSide& bus, const std::string& words, const std::vector<uint8_t>& bytes) const {
  std::vector<uint8_t> report;
  report.reserve(4 + words.size() + bytes.size());
  report.push_back('M');
  report.push_back(id_);
  report.push_back(static_cast<uint8_t>(words.size()));
  for (char c : words) report.push_back(static_cast<uint8_t>(c));
  report.push_back(static_cast<uint8_t>(bytes.size()));
  for (uint8_t b : bytes) report.push_back(b);
  bus.Post(report);
}

}  // namespace pinboard
