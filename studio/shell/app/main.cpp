#include <QApplication>

#include "app/brisstudio_app.h"
#include "build_commands.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  QApplication::setApplicationName(QStringLiteral("BrisBASIC Studio2"));
  studio::CBrisStudioApp app(QString::fromStdString(plat::CommandText(argc, argv)));
  if (!app.InitInstance()) return 0;
  if (app.MainFrame()) studio::build::InstallBuildCommands(*app.MainFrame());
  return app.ExitInstance(QApplication::exec());
}
