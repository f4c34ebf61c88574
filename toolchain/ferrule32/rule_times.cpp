/*
 * Compares the last-write times from stat for a rule's target and its dependencies.
 */
#include "rule_times.h"

#include <sys/stat.h>

#include <optional>

namespace ferrule {
namespace {

std::optional<time_t> LastWriteSeconds(const std::string& path) {
  struct stat st {};
  // A failed stat counts as missing: a missing target means out of date, and a missing dependency
  // is skipped.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_mtime;
}

}  // namespace

bool RuleIsUpToDate(const std::string& target, const std::vector<std::string>& dependencies) {
  // With no dependencies, the target is never looked at.
  for (const std::string& dependency : dependencies) {
    std::optional<time_t> targetTime = LastWriteSeconds(target);
    if (!targetTime) return false;
    std::optional<time_t> dependencyTime = LastWriteSeconds(dependency);
    if (!dependencyTime) continue;
    if (*targetTime < *dependencyTime) return false;
  }
  return true;
}

}  // namespace ferrule
