// Whether a rule's command must run, from the last-write times of its files.
#pragma once
#include <string>
#include <vector>

namespace ferrule {

// Up to date unless, for some dependency in the order written, the target is
// missing or older than an existing dependency (whole seconds; equal counts
// as up to date). An empty dependency list is up to date.
bool RuleIsUpToDate(const std::string& target, const std::vector<std::string>& dependencies);

}  // namespace ferrule
