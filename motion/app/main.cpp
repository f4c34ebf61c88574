#include <QApplication>

#include "app/kinemora_app.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KinemoraIII"));
  motion::CKinemoraApp app;
  app.InitInstance();
  return app.ExitInstance(0);
}
