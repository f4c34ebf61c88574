/*
 * Checks for a display first, then runs the editor's whole session and releases what it held.
 */
#include <QApplication>

#include "app/kinemora_app.h"
#include "platform_qt/display.h"

int main(int argc, char** argv) {
  if (!plat::qt::DisplayFor("KinemoraIII")) return 1;
  QApplication qt(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KinemoraIII"));
  motion::CKinemoraApp app;
  app.InitInstance();
  return app.ExitInstance(0);
}
