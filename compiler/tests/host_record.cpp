#include "host_record.h"

#include "hostrun/host_run.h"
#include "hostrun/scenario.h"

namespace brisbc_test {

std::string HostRecordDifferences(const std::string& source, const std::string& cText, const std::string& listFolder) {
  const hostrun::Scenario scenario = hostrun::ScenarioOf(source);
  if (!scenario.error.empty()) return "the scenario: " + scenario.error;
  if (!scenario.Runs()) return "the program states no record";
  return hostrun::CompareRecord(scenario.expected, hostrun::RunOnHost(source, cText, scenario, listFolder));
}

}  // namespace brisbc_test
