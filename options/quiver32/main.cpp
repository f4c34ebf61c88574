// Quiver32: the object library manager. One dialog; the program ends when it closes.
#include <QApplication>

#include "platform_qt/display.h"
#include "quiver_window.h"

int main(int argc, char** argv) {
  if (!plat::qt::DisplayFor("Quiver32")) return 1;
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Quiver32"));
  quiver::QuiverWindow window;
  window.exec();
  return 0;
}
