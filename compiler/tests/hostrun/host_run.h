// The host run: brisbc's C of a program, built with the project's run-time
// for a simulated chip whose int is 16 bits and long 32 (as on the target),
// with the host layer in place of the board's registers, and run under the
// simulator until its scenario is played; what it did comes back as the
// record, one line per I/O statement (README.md of the corpus gives the lines).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "scenario.h"

namespace hostrun {

struct Record {
  std::vector<std::string> lines;
  std::string stop;     // why the run ended: full, time, steps, end; empty when it did not end itself
  std::string failure;  // a build or run that went wrong, with its messages
};

// Builds the run-time for the simulated chip, without the routines the host
// layer replaces and with the host layer, into the archive every run links
// whole (a build step: chip_runtime_main.cpp); what went wrong, else empty.
std::string BuildChipRuntime(const std::filesystem::path& archive);

// Builds and runs one program with that archive; `cText` is brisbc's C of `source`.
Record RunOnHost(const std::string& source, const std::string& cText, const Scenario& scenario);

// The record lines in the simulator's output: "+" pieces continue a line, "="
// ends it, "#" says why the run stopped.
Record ReadRecord(const std::string& simulatorOutput);

// What differs between the expected lines and the record; empty when they are equal.
std::string CompareRecord(const std::vector<std::string>& expected, const Record& record);

}  // namespace hostrun
