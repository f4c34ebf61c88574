// Writes the object files named on the command line, each a small module
// with one public named after the file, for the library that the build makes
// of them.
#include <filesystem>
#include <string>

#include "toolshared/objectwriter.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string stem = std::filesystem::path(argv[i]).stem().string();
    toolshared::McuInformation chip;
    chip.widthCode = 1;
    chip.romLast = 0x0FFF;
    chip.mainRam = {0x0000, 0x00FF, 0};
    toolshared::ObjectModuleWriter w;
    w.Theadr(stem).McuInfo(chip).LNames({"CODE", "code_" + stem});
    w.SegDef({toolshared::SegmentAttributes(1, 0), 0, 4, 2, 1});
    w.PubDef(1, {{"_" + stem, 0, 0}});
    if (!w.ModEnd().Save(argv[i])) return 1;
  }
  return 0;
}
