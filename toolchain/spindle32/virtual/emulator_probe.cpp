// spindle_emulator_probe: runs exports of the library against the virtual
// emulator and prints what each returned and the frames or driver requests
// it caused. Steps, in order:
//   port:N  flash  connect  id  jump:HEX  pc  rsc:COUNT  download:WORDS  rom
// e.g.  spindle_emulator_probe port:2 connect jump:1234 rsc:40 download:8192
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "library_state.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "spindle/exports.h"
#include "virtual_emulator.h"

namespace {

int Progress(std::uint16_t, int lane, int index, int) {
  std::printf("  progress lane %d index %d\n", lane, index);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A state and an INI file of the probe's own, in the temporary folder.
  const auto temp = plat::TempFolder();
  if (!temp) {
    std::fprintf(stderr, "emulator_probe: no safe temporary folder\n");
    return 1;
  }
  spindle::RelocateLibrary(*temp + "spindle_emulator_probe.so");
  auto emulator = spindle::VirtualEmulator::Install();
  RegisterFrWrite(1, &Progress);
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    const auto colon = step.find(':');
    const std::string name = step.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : step.substr(colon + 1);
    emulator->frames.clear();
    emulator->requests.clear();
    std::printf("%s\n", step.c_str());
    if (name == "port") {
      spindle::Shared().SetPort(std::atoi(value.c_str()));
    } else if (name == "flash") {
      emulator->flash = true;
    } else if (name == "connect") {
      std::printf("  xconnect(%d) = %d\n", getport(), xconnect(getport()));
    } else if (name == "id") {
      std::uint8_t id[12] = {};
      Read_id_ver(id);
      for (std::uint8_t b : id) std::printf(" %02X", b);
      std::printf("\n");
    } else if (name == "jump") {
      std::printf("  JUMP = %d\n", JUMP(static_cast<std::uint16_t>(std::strtoul(value.c_str(), nullptr, 16))));
    } else if (name == "pc") {
      std::printf("  Read_pc = %04X\n", Read_pc());
    } else if (name == "rsc") {
      std::vector<std::uint8_t> buffer(std::strtoul(value.c_str(), nullptr, 10) + 32);
      std::printf("  Read_rsc_option = %d\n", Read_rsc_option(static_cast<std::uint16_t>(buffer.size() - 32), buffer.data()));
    } else if (name == "download") {
      const int words = std::atoi(value.c_str());
      std::vector<std::uint8_t> image(2 * static_cast<std::size_t>(words > 0 ? words : 0), 0x5A);
      std::printf("  DOWN_LOAD = %d\n", DOWN_LOAD(words, image.data()));
    } else if (name == "rom") {
      std::printf("  get_rom_type = %d\n", get_rom_type());
    } else {
      std::printf("  unknown step\n");
      continue;
    }
    std::fputs(emulator->Log().c_str(), stdout);
    for (const auto& r : emulator->requests) std::printf("  driver %08X (%zu bytes)\n", r.code, r.input.size());
  }
  return 0;
}
