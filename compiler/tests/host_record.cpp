/*
 * Formats bytes as record lines show them and checks a program's host run against the record its
 * source states. The scenario is read from the source first. A scenario error, or a source that
 * states no record, is itself the difference. Otherwise the run's record is compared with the
 * expected one.
 */
#include "host_record.h"

#include "hostrun/host_run.h"
#include "hostrun/scenario.h"

namespace brisbc_test {

std::string RecordBytes(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  bool quoted = false;
  for (std::uint8_t b : bytes) {
    const bool printable = b >= 32 && b <= 126 && b != '"' && b != '\\';
    // The closing quote goes before the separating space, and the space before an opening quote:
    // bytes 'A', 10 give "A" then a space then 10, and bytes 10, 'A' give 10, a space, then "A".
    if (quoted && !printable) text += '"', quoted = false;
    if (!quoted && !text.empty()) text += ' ';
    if (printable && !quoted) text += '"', quoted = true;
    if (printable) text += static_cast<char>(b);
    else text += std::to_string(b);
  }
  if (quoted) text += '"';
  return text;
}

std::string HostRecordDifferences(const std::string& source, const std::string& cText, const std::string& listFolder) {
  const hostrun::Scenario scenario = hostrun::ScenarioOf(source);
  if (!scenario.error.empty()) return "the scenario: " + scenario.error;
  if (!scenario.Runs()) return "the program states no record";
  return hostrun::CompareRecord(scenario.expected, hostrun::RunOnHost(source, cText, scenario, listFolder));
}

}  // namespace brisbc_test
