// Runs the motion editor's tests under a headless Qt application, with the
// user's message endpoints in a folder of their own.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QTemporaryDir runtime;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A real board plugged into the machine never takes part in a test.
  qputenv("BRIS_BOARD", "sim");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
