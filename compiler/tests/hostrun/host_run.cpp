#include "host_run.h"

#include <cstdio>
#include <set>
#include <sstream>

#include "board_devices.h"
#include "runtime_sources.h"
#include "tool_folder.h"

namespace hostrun {
namespace {

namespace fs = std::filesystem;

// A chip of the simulator with room for the programs and their data; any
// chip with a 16-bit int would do.
constexpr const char* kChip = "atmega1284";
// The last resort against a run that hangs: the simulated time limit and the
// statement count end every run that works, whatever the machine's load, so
// this is far above what the slowest program takes on a busy machine.
constexpr int kWallClockSeconds = 90;

// Where the target's compiler would warn that a constant does not fit its type,
// an integer becomes a pointer or a function is called undeclared, the build fails.
std::string ChipFlags() {
  return std::string(" -mmcu=") + kChip +
         " -std=gnu99 -O1 -Werror=overflow -Werror=int-conversion -Werror=implicit-function-declaration"
         " -ffunction-sections -fdata-sections -I " +
         Quote(HOSTRUN_INCLUDE) + " -I " + Quote(HOSTRUN_LAYER_DIR);
}

// The folder of the module routines' header, which the final C file includes.
std::string ModulesInclude() { return " -I " + Quote(fs::path(HOSTRUN_MODULES_HEADER).parent_path().string()); }

// The board's registers at the chip's addresses (its data space starts at
// 800000H in the linker's view).
std::string RegisterPlaces() {
  std::string flags;
  char place[32];
  for (const ChipRegister& r : ChipRegisters()) {
    std::snprintf(place, sizeof place, "=0x%X", 0x800000u + r.address);
    flags += " -Wl,--defsym=" + r.name + place;
  }
  return flags;
}

// The host layer's registers, as the macros it reaches them by.
std::string HostLayerPlaces() {
  std::string flags;
  char place[48];
  for (const auto& [name, address] : {std::pair{"HOST_REPORT_COUNT", kReportCountAddress},
                                      std::pair{"HOST_REPORT_BYTE", kReportByteAddress},
                                      std::pair{"HOST_BOARD_CLOCK", kClockAddress},
                                      std::pair{"HOST_BOARD_RESET", kResetAddress},
                                      std::pair{"HOST_RECORD_OUT", kRecordAddress}}) {
    std::snprintf(place, sizeof place, " -D%s=0x%X", name, address);
    flags += place;
  }
  return flags;
}

std::string WithoutEscapes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b') {
      const std::size_t m = text.find('m', i);
      if (m != std::string::npos) {
        i = m;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::string BuildChipRuntime(const fs::path& archive) {
  const fs::path dir = archive.parent_path();
  fs::create_directories(dir);
  fs::remove(archive);  // a failed build leaves none behind for the tests
  struct {
    std::string objects;  // the object files, quoted, for the archive
    std::string failure;
  } runtime;
  // Each step may end the build early.
  [&] {
    std::vector<std::string> sources;
    for (const fs::path& folder : {fs::path(HOSTRUN_RUNTIME_DIR), fs::path(HOSTRUN_RUNTIME_DIR) / "modules"})
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        std::string text = WithoutAssembly(FileText(entry.path()));
        std::string made;
        if (entry.path().extension() == ".c") {
          for (const ChipRegister& r : ChipRegisters()) {
            if (r.file != name) continue;
            const std::size_t at = text.find(r.definition);
            if (at == std::string::npos) {
              runtime.failure += name + " no longer defines the register " + r.name + "\n";
              continue;
            }
            text.insert(at, "extern ");
          }
          const auto routines = HostLayerRoutines().find(name);
          made = name;
          if (routines != HostLayerRoutines().end()) {
            // A routine renamed in the run-time would otherwise go on reaching the board.
            std::set<std::string> dropped;
            text = WithoutDefinitions(text, routines->second, &dropped);
            for (const std::string& routine : routines->second)
              if (!dropped.count(routine)) runtime.failure += name + " no longer defines " + routine + "\n";
          }
        } else if (name.size() > 5 && name.substr(name.size() - 5) == ".c.in") {
          made = name.substr(0, name.size() - 5) + "_all.c";
          text = ForEveryModuleId(text);
        } else {
          continue;
        }
        WriteFile(dir / made, text);
        sources.push_back(made);
      }
    if (!runtime.failure.empty()) return;
    std::string command = Quote(HOSTRUN_AVR_GCC) + ChipFlags() + HostLayerPlaces() + " -c -include host_layer.h " +
                          Quote(std::string(HOSTRUN_LAYER_DIR) + "/host_layer.c");
    for (const std::string& s : sources) command += " " + Quote(s);
    std::string out;
    if (Shell(dir, command, out) != 0) {
      runtime.failure = "the run-time does not build for the simulated chip:\n" + out;
      return;
    }
    runtime.objects = Quote((dir / "host_layer.o").string());
    for (const std::string& s : sources)
      runtime.objects += " " + Quote((dir / (s.substr(0, s.size() - 2) + ".o")).string());
    if (Shell(dir, Quote(HOSTRUN_AVR_AR) + " rcs " + Quote(archive.string()) + " " + runtime.objects, out) != 0)
      runtime.failure = "the run-time's archive:\n" + out;
  }();
  return runtime.failure;
}

Record ReadRecord(const std::string& output) {
  Record r;
  std::istringstream lines(WithoutEscapes(output));
  std::string growing;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const std::string rest = line.substr(1);
    if (line[0] == '+') {
      growing += rest;
    } else if (line[0] == '=') {
      r.lines.push_back(growing + rest);
      growing.clear();
    } else if (line[0] == '!') {
      r.faults.push_back(rest);
    } else if (line[0] == '#') {
      r.stop = rest;
    }
  }
  return r;
}

namespace {

// Runs the `build` command in `dir` and then the image it makes there.
ChipRun BuildAndRunImage(const fs::path& dir, const std::string& build, const std::string& elf,
                         const std::string& what) {
  std::string out;
  if (Shell(dir, build, out) != 0) return {"", what + " does not build for the simulated chip:\n" + out};
  return RunImage(dir / elf);
}

// The chip's data address of a variable of the image `elf`; 0 when it has none.
unsigned DataAddress(const fs::path& dir, const std::string& elf, const std::string& name) {
  std::string nm = HOSTRUN_AVR_GCC;
  if (nm.size() >= 3 && nm.compare(nm.size() - 3, 3, "gcc") == 0) nm.replace(nm.size() - 3, 3, "nm");
  std::string out;
  if (Shell(dir, Quote(nm) + " " + Quote(elf), out) != 0) return 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string address, kind, symbol;
    if (words >> address >> kind >> symbol && symbol == name) return std::stoul(address, nullptr, 16) & 0xFFFF;
  }
  return 0;
}

// Builds the program's C files in `dir` with the scenario and the chip's
// run-time, and runs the image on the simulated chip with the board's devices
// around the program whose C brisbc wrote is `cText` (the buses it starts,
// its persistent variables' data).
Record BuildAndRun(const fs::path& dir, const std::string& programFiles, const std::string& scenarioC,
                   const Scenario& scenario, const DeclaredModules& modules, const std::string& cText) {
  Record r;
  if (!fs::exists(HOSTRUN_CHIP_RUNTIME)) {
    r.failure = std::string("no run-time for the simulated chip: build the target chip_runtime (") +
                HOSTRUN_CHIP_RUNTIME + ")";
    return r;
  }
  WriteFile(dir / "scenario.c", scenarioC);
  std::string watches;
  for (const std::string& routine : HostLayerWatches()) watches += " -Wl,--wrap=" + routine;
  const std::string build = Quote(HOSTRUN_AVR_GCC) + ChipFlags() + " -Wl,--gc-sections" + RegisterPlaces() + watches +
                            " -o program.elf " + programFiles + " scenario.c -Wl,--whole-archive " +
                            Quote(HOSTRUN_CHIP_RUNTIME) + " -Wl,--no-whole-archive";
  std::string out;
  if (Shell(dir, build, out) != 0) {
    r.failure = "the program does not build for the simulated chip:\n" + out;
    return r;
  }
  ImageAddresses at;
  at.serialRate = DataAddress(dir, "program.elf", "_serial_baud");
  at.serialPin = DataAddress(dir, "program.elf", "_serial_pin");
  if (at.serialRate == 0 || at.serialPin == 0) {
    r.failure = "the program's image has no _serial_baud or _serial_pin";
    return r;
  }
  WriteFile(dir / "devices", BoardDevices(scenario, modules, cText, at));
  const std::string run =
      "timeout -s KILL " + std::to_string(kWallClockSeconds) + " " + Quote(HOSTRUN_PINBOARD) + " devices program.elf";
  out.clear();
  if (Shell(dir, run, out) != 0) {
    r.failure = "the pin board's run failed:\n" + out;
    return r;
  }
  r = ReadRecord(out);
  if (r.stop.empty())
    r.failure = "the run did not end by itself within " + std::to_string(kWallClockSeconds) + " s:\n" + out;
  return r;
}

}  // namespace

ChipRun RunImage(const fs::path& elf, const std::string& simulator) {
  ChipRun r;
  const std::string command = "timeout -s KILL " + std::to_string(kWallClockSeconds) + " " + Quote(simulator) +
                              " -m " + kChip + " -f 16000000 " + Quote(elf.string());
  // The shell's and timeout's code for a command that is not there.
  constexpr int kNotFound = 127;
  if (Shell(elf.parent_path(), command, r.output) == kNotFound)
    r.failure = "the simulator " + simulator + " is missing (scripts/deps.sh installs simavr):\n" + r.output;
  return r;
}

ChipRun RunImage(const fs::path& elf) { return RunImage(elf, HOSTRUN_SIMAVR); }

FinalC GenerateFinalC(const std::string& cText, const std::string& listFolder) {
  FinalC r;
  Folder folder;
  const fs::path dir = folder.path();
  WriteFile(dir / "program.c", cText);
  // In a process of its own: the generator keeps the compile's lists process-wide.
  const std::string generate = "TMP=" + Quote(listFolder) + " " + Quote(HOSTRUN_EVENT_OS) + " " +
                               Quote(HOSTRUN_STAGE) + " final.c program.c " + Quote(HOSTRUN_DEFINITIONS);
  if (listFolder.empty() || Shell(dir, generate, r.boardEvents) != 0) {
    r.failure = "the event OS around brisbc's C (list files in \"" + listFolder + "\"):\n" + r.boardEvents;
    return r;
  }
  r.text = FileText(dir / "final.c");
  return r;
}

std::string ChipCompileErrors(const FinalC& finalC) {
  if (!finalC.failure.empty()) return finalC.failure;
  Folder folder;
  const fs::path dir = folder.path();
  std::string error;
  WriteFile(dir / "final_chip.c", ChipFinalC(finalC.text, error));
  if (!error.empty()) return error;
  std::string out;
  const std::string compile = Quote(HOSTRUN_AVR_GCC) + ChipFlags() + ModulesInclude() + " -c -o final_chip.o final_chip.c";
  if (Shell(dir, compile, out) == 0) return "";
  return out.empty() ? "the chip's compile failed without a message" : out;
}

Record RunOnHost(const std::string& source, const std::string& cText, const Scenario& scenario,
                 const std::string& listFolder) {
  return RunOnHost(source, cText, GenerateFinalC(cText, listFolder), scenario);
}

Record RunOnHost(const std::string& source, const std::string& cText, const FinalC& finalC,
                 const Scenario& scenario) {
  Record r;
  if (!finalC.failure.empty()) {
    r.failure = finalC.failure;
    return r;
  }
  Folder folder;
  const fs::path dir = folder.path();
  EventOs eventOs;
  eventOs.events = ReadBoardEvents(finalC.boardEvents);
  eventOs.dispatch = ReadEventDispatch(finalC.text);
  std::string error;
  WriteFile(dir / "final_chip.c", ChipFinalC(finalC.text, error));
  const DeclaredModules modules = DeclaredModulesOf(source);
  const std::string scenarioC = ScenarioC(scenario, modules, eventOs, error);
  if (!error.empty()) {
    r.failure = "the scenario: " + error;
    return r;
  }
  return BuildAndRun(dir, ModulesInclude() + " final_chip.c",
                     scenarioC, scenario, modules, cText);
}

Record RunCOnHost(const std::string& cText, const Scenario& scenario) {
  Folder folder;
  const fs::path dir = folder.path();
  WriteFile(dir / "program.c", cText);
  std::string error;
  const std::string scenarioC = ScenarioC(scenario, {}, EventOs{}, error);
  if (!error.empty()) {
    Record r;
    r.failure = "the scenario: " + error;
    return r;
  }
  return BuildAndRun(dir,
                     "-include _Header16.H -include " + Quote(HOSTRUN_MODULES_HEADER) + " -Dmain=_user_main program.c",
                     scenarioC, scenario, {}, cText);
}

ChipOutput RunRuntimeFileOnChip(const std::string& file,
                                const std::vector<std::pair<std::string, std::string>>& replacements,
                                const std::string& prelude, const std::string& harness) {
  return RunRuntimeFilesOnChip({file}, replacements, prelude, harness);
}

namespace {

// The run-time files' texts, without their assembly, with each replacement
// made in the first file that holds it; `failure` names one none holds.
std::string RuntimeText(const std::vector<std::string>& files,
                        const std::vector<std::pair<std::string, std::string>>& replacements, std::string& failure) {
  std::vector<std::string> texts;
  for (const std::string& file : files) texts.push_back(WithoutAssembly(FileText(fs::path(HOSTRUN_RUNTIME_DIR) / file)));
  for (const auto& [from, to] : replacements) {
    std::size_t i = 0, at = std::string::npos;
    for (; i < texts.size() && (at = texts[i].find(from)) == std::string::npos; ++i) {
    }
    if (i == texts.size()) {
      failure = "the run-time files no longer hold \"" + from + "\"";
      return "";
    }
    texts[i].replace(at, from.size(), to);
  }
  std::string text;
  for (std::size_t i = 0; i < files.size(); ++i) text += "\n#line 1 \"" + files[i] + "\"\n" + texts[i];
  return text;
}

// The simulator's or the pin board's output without its own lines, each
// line end of the UART's as the simulator shows it (a dot) dropped.
std::string UartText(const std::string& output) {
  std::string text;
  std::istringstream lines(WithoutEscapes(output));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Loaded ", 0) == 0 || line.find("simavr") != std::string::npos) continue;
    if (!line.empty() && line.back() == '.') line.pop_back();
    text += line + "\n";
  }
  return text;
}

}  // namespace

ChipOutput RunRuntimeFilesOnChip(const std::vector<std::string>& files,
                                 const std::vector<std::pair<std::string, std::string>>& replacements,
                                 const std::string& prelude, const std::string& harness) {
  ChipOutput r;
  const std::string text = RuntimeText(files, replacements, r.failure);
  if (!r.failure.empty()) return r;
  Folder folder;
  const fs::path dir = folder.path();
  WriteFile(dir / "chip.cpp", prelude + text + "\n#line 1 \"harness\"\n" + harness);
  const std::string build = Quote(HOSTRUN_AVR_GCC) + " -x c++ -mmcu=" + kChip + " -O1 -I " + Quote(HOSTRUN_INCLUDE) +
                            " -include _Header16.H -o chip.elf chip.cpp";
  const ChipRun run = BuildAndRunImage(dir, build, "chip.elf", "the run-time file");
  if (!run.failure.empty()) {
    r.failure = run.failure;
    return r;
  }
  r.text = UartText(run.output);
  return r;
}

ChipOutput RunRuntimeFilesOnBoard(const std::vector<std::string>& files, const std::string& harness,
                                  const std::string& devices) {
  ChipOutput r;
  std::vector<std::pair<std::string, std::string>> placed;
  for (const ChipRegister& reg : ChipRegisters())
    for (const std::string& file : files)
      if (reg.file == fs::path(file).filename().string()) placed.emplace_back(reg.definition, "extern " + reg.definition);
  const std::string text = RuntimeText(files, placed, r.failure);
  if (!r.failure.empty()) return r;
  Folder folder;
  const fs::path dir = folder.path();
  WriteFile(dir / "chip.c", text + "\n#line 1 \"harness\"\n" + harness);
  WriteFile(dir / "devices", devices);
  const std::string build = Quote(HOSTRUN_AVR_GCC) + ChipFlags() + " -include _Header16.H" + RegisterPlaces() +
                            " -o chip.elf chip.c";
  std::string out;
  if (Shell(dir, build, out) != 0) {
    r.failure = "the run-time files do not build for the simulated chip:\n" + out;
    return r;
  }
  const std::string run =
      "timeout -s KILL " + std::to_string(kWallClockSeconds) + " " + Quote(HOSTRUN_PINBOARD) + " devices chip.elf";
  if (Shell(dir, run, out) != 0) {
    r.failure = "the pin board's run failed:\n" + out;
    return r;
  }
  r.text = UartText(out);
  return r;
}

std::string CompareRecord(const std::vector<std::string>& expected, const Record& record) {
  if (!record.failure.empty()) return record.failure;
  std::ostringstream s;
  for (const std::string& fault : record.faults) s << "the run: " << fault << "\n";
  if (expected == record.lines) return s.str();
  std::size_t first = 0;
  while (first < expected.size() && first < record.lines.size() && expected[first] == record.lines[first]) ++first;
  s << "the record differs from line " << first + 1 << " on (the run stopped: " << record.stop << ")\n";
  s << "expected:\n";
  for (const std::string& l : expected) s << "  " << l << "\n";
  s << "recorded:\n";
  for (const std::string& l : record.lines) s << "  " << l << "\n";
  return s.str();
}

}  // namespace hostrun
