// Option files as Kindle32 turns them into BOT files, beside a small image.
#include <cstdint>
#include <cstdio>

#include "bot_generator.h"
#include "platform/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string bin = [] {
    const std::uint8_t image[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    return bris_fuzz::WriteInput("fuzz.BIN", image, sizeof image);
  }();
  const std::string option = bris_fuzz::WriteInput("fuzz.OPT", data, size);
  const std::string bot = bris_fuzz::ScratchFolder() + "/fuzz.BOT";
  (void)kindle::GenerateBotFile(option, bin, bot);
  std::remove(bot.c_str());
  return 0;
}
