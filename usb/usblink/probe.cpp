// usblink-probe: loads libusblink.so and runs its exports in the order given,
// printing each call and its result, and every progress report of a download.
//   usblink-probe [--lib PATH] ACTION...
// ACTION: init ready reset erase poweron poweroff id close abort debugid
//         debugout | load FILE | download FILE | eeprom ADDR HEXBYTES | debugin HEXBYTES
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"
#include "usblink/export_table.h"
#include "usblink/usblink.h"

namespace {

// The pointer types come from the exports' own declarations, so a change to a signature in
// usblink.h changes the probe's calls with it.
struct Api {
  decltype(&USB_Initial) initial;
  decltype(&USB_AbortUSB) abort;
  decltype(&USB_DownloadMTP) download;
  decltype(&USB_LoadTargetFile) load;
  decltype(&USB_Close) close;
  decltype(&USB_Reset) reset;
  decltype(&USB_EraseAll) erase;
  decltype(&USB_PowerOn) powerOn;
  decltype(&USB_PowerOff) powerOff;
  decltype(&USB_IsReady) isReady;
  decltype(&USB_WriteeeData) writeEeprom;
  decltype(&USB_ReadDebugID) readDebugId;
  decltype(&USB_ReadDebugOutData) readDebugOut;
  decltype(&USB_WriteDebugInData) writeDebugIn;
  decltype(&USB_ReadTPXID) readBoardId;
  decltype(&USB_SetProgressCallBack) setProgress;
};

// Looks up one export by name and stores it as the member's pointer type; a missing name is
// reported on stderr and yields false.
template <class T>
bool Bind(void* lib, const char* name, T& fn) {
  fn = reinterpret_cast<T>(dlsym(lib, name));
  if (!fn) std::fprintf(stderr, "usblink-probe: the library has no %s\n", name);
  return fn != nullptr;
}

// Appends one byte per two hex digits, so "0102" gives {1, 2} and an empty string succeeds with no
// bytes; an odd length fails, as does a pair with a character strtol does not consume.
bool ParseHex(const std::string& text, std::vector<unsigned char>& bytes) {
  if (text.size() % 2) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (*end) return false;
    bytes.push_back(static_cast<unsigned char>(v));
  }
  return true;
}

// Installed once before any action runs, so every download reports its steps as "progress STEP
// VALUE" lines between the action lines.
void OnProgress(int step, int value) { std::printf("progress %d %d\n", step, value); }

// Exit status 2 tells a usage error apart from status 1, which is used for load and bind failures.
int Usage() {
  std::fputs("usage: usblink-probe [--lib PATH] ACTION...\n"
             "  init ready reset erase poweron poweroff id close abort debugid debugout\n"
             "  load FILE | download FILE | eeprom ADDR HEXBYTES | debugin HEXBYTES\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string libPath = plat::ProgramFolder() + "libusblink.so";
  // --lib is recognised only as the first two arguments; anywhere else it would be taken as an
  // action.
  if (args.size() >= 2 && args[0] == "--lib") {
    libPath = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return Usage();
  // RTLD_NOW resolves all of the library's symbols at load, so a missing dependency fails here
  // rather than at the first call.
  void* lib = dlopen(libPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "usblink-probe: cannot load %s: %s\n", libPath.c_str(), dlerror());
    return 1;
  }
  Api api{};
  // Bitwise & rather than && evaluates every Bind, so all missing names are reported in one run
  // before the probe gives up.
  bool ok = Bind(lib, "USB_Initial", api.initial) & Bind(lib, "USB_AbortUSB", api.abort) &
            Bind(lib, "USB_DownloadMTP", api.download) & Bind(lib, "USB_LoadTargetFile", api.load) &
            Bind(lib, "USB_Close", api.close) & Bind(lib, "USB_Reset", api.reset) &
            Bind(lib, "USB_EraseAll", api.erase) & Bind(lib, "USB_PowerOn", api.powerOn) &
            Bind(lib, "USB_PowerOff", api.powerOff) & Bind(lib, "USB_IsReady", api.isReady) &
            Bind(lib, "USB_WriteeeData", api.writeEeprom) & Bind(lib, "USB_ReadDebugID", api.readDebugId) &
            Bind(lib, "USB_ReadDebugOutData", api.readDebugOut) & Bind(lib, "USB_WriteDebugInData", api.writeDebugIn) &
            Bind(lib, "USB_ReadTPXID", api.readBoardId) & Bind(lib, "USB_SetProgressCallBack", api.setProgress);
  if (!ok) return 1;
  api.setProgress(OnProgress);

  // Status words are printed as four hex digits, so the tests compare against text such as 0x9009.
  const auto status = [](const char* name, UsbStatus s) { std::printf("%s -> 0x%04X\n", name, s); };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Consumes the following argument by advancing the loop index, so an action's operand is never
    // read as an action; at the end of the list it returns null.
    const auto next = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "init") {
      std::printf("USB_Initial -> %d\n", api.initial());
    } else if (a == "ready") {
      std::printf("USB_IsReady -> %d\n", api.isReady());
    } else if (a == "reset") {
      status("USB_Reset", api.reset());
    } else if (a == "erase") {
      status("USB_EraseAll", api.erase());
    } else if (a == "poweron") {
      status("USB_PowerOn", api.powerOn());
    } else if (a == "poweroff") {
      status("USB_PowerOff", api.powerOff());
    } else if (a == "close") {
      api.close();
      std::printf("USB_Close\n");
    } else if (a == "abort") {
      api.abort();
      std::printf("USB_AbortUSB\n");
    } else if (a == "id") {
      // Preset to -1 so an output the library leaves untouched shows up as id=-1, as the tests
      // expect before USB_Initial.
      int id = -1;
      const UsbStatus s = api.readBoardId(&id);
      std::printf("USB_ReadTPXID -> 0x%04X id=%d\n", s, id);
    } else if (a == "debugid") {
      short id = -1;
      const UsbStatus s = api.readDebugId(&id);
      std::printf("USB_ReadDebugID -> 0x%04X id=%d\n", s, id);
    } else if (a == "debugout") {
      // The buffer matches the 256-byte debug-out size; data bytes are listed only for status
      // 0x9000, so a failed read prints just its count.
      unsigned char buffer[256] = {0};
      int count = 0;
      const UsbStatus s = api.readDebugOut(buffer, &count);
      std::printf("USB_ReadDebugOutData -> 0x%04X count=%d", s, count);
      for (int k = 0; k < count && s == 0x9000; ++k) std::printf("%s%02X", k ? " " : " data=", buffer[k]);
      std::printf("\n");
    } else if (a == "load" || a == "download") {
      const std::string* file = next();
      // A missing FILE operand ends the whole run with the usage text; actions already done keep
      // their printed lines.
      if (!file) return Usage();
      // The exports take UTF-16 paths, so the UTF-8 argument is converted first.
      const std::u16string path = plat::Utf8ToUtf16(*file);
      int used = -1;
      if (a == "load") {
        const int r = api.load(path.c_str(), &used);
        std::printf("USB_LoadTargetFile -> %d used=%d\n", r, used);
      } else {
        const UsbStatus s = api.download(path.c_str(), &used);
        std::printf("USB_DownloadMTP -> 0x%04X used=%d\n", s, used);
      }
    } else if (a == "eeprom") {
      const std::string* address = next();
      const std::string* hex = next();
      std::vector<unsigned char> bytes;
      if (!address || !hex || !ParseHex(*hex, bytes)) return Usage();
      // The address is decimal through atoi, so "eeprom 16 ..." writes at 16; text that is not a
      // number becomes address 0.
      status("USB_WriteeeData",
             api.writeEeprom(std::atoi(address->c_str()), static_cast<int>(bytes.size()), bytes.data()));
    } else if (a == "debugin") {
      const std::string* hex = next();
      std::vector<unsigned char> bytes;
      if (!hex || !ParseHex(*hex, bytes)) return Usage();
      status("USB_WriteDebugInData", api.writeDebugIn(bytes.data(), static_cast<int>(bytes.size())));
    } else {
      std::fprintf(stderr, "usblink-probe: unknown action %s\n", a.c_str());
      return Usage();
    }
    // Flushing after each action keeps the lines printed so far in the output file even if a later
    // call crashes or the timeout kills the probe.
    std::fflush(stdout);
  }
  // USB_Close runs at the end whatever the actions were, so the device is let go before the
  // library is unloaded.
  api.close();
  dlclose(lib);
  return 0;
}
