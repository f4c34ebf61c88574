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
  std::string stop;     // why the run ended: time, steps, end, fault; empty when it did not end itself
  std::vector<std::string> faults;  // what the host layer refused: a run with one fails
  std::string failure;  // a build or run that went wrong, with its messages
};

// Builds the run-time for the simulated chip, without the routines the host
// layer replaces and with the host layer, into the archive every run links
// whole (a build step: chip_runtime_main.cpp); what went wrong, else empty.
std::string BuildChipRuntime(const std::filesystem::path& archive);

// The final C file that the IDE's event-OS generator makes of brisbc's C
// `cText` and of the list files brisbc left in `listFolder` (the globals, the
// heads of the functions, the events): what the board's C compiler takes.
struct FinalC {
  std::string text;
  std::string boardEvents;  // the generator's "<peripheral> <event> <id> <number> <group>" lines
  std::string failure;
};
FinalC GenerateFinalC(const std::string& cText, const std::string& listFolder);

// The board's C compiler's diagnostics of a final C file, compiled for the
// simulated chip with the flags of every host run: empty when it compiles.
std::string ChipCompileErrors(const FinalC& finalC);

// Builds and runs one program with that archive as the board runs it: its
// final C file, made of brisbc's C `cText` of `source`.
Record RunOnHost(const std::string& source, const std::string& cText, const Scenario& scenario,
                 const std::string& listFolder);
Record RunOnHost(const std::string& source, const std::string& cText, const FinalC& finalC,
                 const Scenario& scenario);

// A C program written for the test (its `main` is the program's Main), built
// and run with that archive; it raises no events.
Record RunCOnHost(const std::string& cText, const Scenario& scenario);

// The simulator's run of an image on the chip, ended by the wall clock as a
// last resort, by the simulator the build found or by `simulator`; `failure`
// when the simulator cannot be run.
struct ChipRun {
  std::string output;
  std::string failure;
};
ChipRun RunImage(const std::filesystem::path& elf);
ChipRun RunImage(const std::filesystem::path& elf, const std::string& simulator);

// The record lines in the simulator's output: "+" pieces continue a line, "="
// ends it, "!" is a fault, "#" says why the run stopped.
Record ReadRecord(const std::string& simulatorOutput);

// One file of the run-time on the simulated chip without the host layer, to
// see what its routines do to the board's registers: the file's text with each
// of `replacements` made (one that is not found is a failure), compiled as C++
// after `prelude` (which can give a register variable a type that writes each
// value it takes to the UART) and before `harness` (with `main`, which ends
// with the chip asleep and interrupts off); what was sent to the UART.
struct ChipOutput {
  std::string text;
  std::string failure;
};
ChipOutput RunRuntimeFileOnChip(const std::string& file,
                                const std::vector<std::pair<std::string, std::string>>& replacements,
                                const std::string& prelude, const std::string& harness);
// The same with several files of the run-time one after the other (without
// their assembly); each replacement is made in the first file that holds it.
ChipOutput RunRuntimeFilesOnChip(const std::vector<std::string>& files,
                                 const std::vector<std::pair<std::string, std::string>>& replacements,
                                 const std::string& prelude, const std::string& harness);

// Files of the run-time with a C harness (with `main`) on the simulated chip
// with the board's devices at its ports: the files' registers at their places
// on the chip (ChipRegisters), run by the pin board with the `devices` file's
// lines (standins/pinboard/main.cpp gives them). What the UART received and
// the devices saw, as the pin board writes it.
ChipOutput RunRuntimeFilesOnBoard(const std::vector<std::string>& files, const std::string& harness,
                                  const std::string& devices);

// What differs between the expected lines and the record; empty when they are equal.
std::string CompareRecord(const std::vector<std::string>& expected, const Record& record);

}  // namespace hostrun
