// Writes the IDE's help page from the frame's commands, the language's
// statements and the module definitions given.
//   helpgen <BrisStudio2.html> <definition.txt>...
#include <QFile>
#include <cstdio>

#include "help/help_page.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: helpgen <page.html> <definition.txt>...\n");
    return 2;
  }
  std::vector<studio::help::ModuleHelp> modules;
  for (int i = 2; i < argc; ++i) {
    studio::help::ModuleHelp module;
    if (!studio::help::ReadModuleHelp(QFile::decodeName(argv[i]), module)) {
      std::fprintf(stderr, "helpgen: cannot read %s\n", argv[i]);
      return 1;
    }
    modules.push_back(module);
  }
  const QString page = studio::help::HelpPageHtml(studio::help::FrameCommands(),
                                                  studio::help::Statements(), modules);
  QFile out(QFile::decodeName(argv[1]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(page.toUtf8()) < 0) {
    std::fprintf(stderr, "helpgen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
