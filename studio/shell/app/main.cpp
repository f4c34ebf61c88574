#include <QApplication>

#include "app/brisstudio_app.h"
#include "build_commands.h"
#include "platform/process.h"
#include "usb/target_link.h"
#include "platform_qt/display.h"

int main(int argc, char** argv) {
  if (!plat::qt::DisplayFor("BrisStudio2")) return 1;
  QApplication qt(argc, argv);
  QApplication::setApplicationName(QStringLiteral("BrisBASIC Studio2"));
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  studio::CBrisStudioApp app(QString::fromStdString(plat::CommandText(argc, argv)), arguments);
  if (!app.InitInstance()) return 0;
  if (app.MainFrame()) studio::build::InstallBuildCommands(*app.MainFrame());
  const int code = app.ExitInstance(QApplication::exec());
  // The frame has joined the terminal's worker; the board and libusb end before the program does.
  usb::CTargetLink::Instance().Close();
  return code;
}
