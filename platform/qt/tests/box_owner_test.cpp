// Which window a box belongs to, as a long command ends: its wait box has
// just closed, the window manager has not yet moved the focus, and a modal
// dialog may hold the input. A message box owned by the wrong window opens
// under the one the user looks at.
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform_qt/box_owner.h"
#include "platform_qt/prompts.h"

namespace plat::qt {
namespace {

// The owner of the next message box the shared prompts show; the box is closed at once.
QWidget* OwnerOfAMessageBox() {
  QPointer<QWidget> owner;
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen = true;
    owner = box->parentWidget();
    box->reject();
  });
  MessageBoxRequest request;
  request.text = QStringLiteral("Failed to load offset value");
  QtDialogPrompts().ShowMessageBox(request);
  EXPECT_TRUE(seen) << "no box came";
  return owner;
}

enum class Top { MainWindow, ModalDialog };

struct Case {
  const char* name;
  bool modalDialog;  // a modal dialog holds the input
  bool closedWaitBox;  // a wait box was active and has closed a moment ago
  Top owner;
};

class BoxOwnerTest : public ::testing::TestWithParam<Case> {};

TEST_P(BoxOwnerTest, TheWindowOnTopOwnsWaitAndMessageBoxes) {
  const Case& c = GetParam();
  QMainWindow main;
  main.resize(400, 300);
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  QDialog dialog(&main);
  if (c.modalDialog) {
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }
  QDialog wait(c.modalDialog ? static_cast<QWidget*>(&dialog) : &main);
  if (c.closedWaitBox) {
    wait.show();
    wait.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wait));
    // The window system may hand the focus to the main window, under the dialog.
    wait.hide();
  }
  QWidget* expected = c.owner == Top::ModalDialog ? static_cast<QWidget*>(&dialog) : &main;
  EXPECT_EQ(BoxOwner(), expected);
  EXPECT_EQ(BoxOwner(&main), expected);
  EXPECT_EQ(OwnerOfAMessageBox(), expected);
}

INSTANTIATE_TEST_SUITE_P(Windows, BoxOwnerTest,
                         ::testing::Values(Case{"MainWindowAlone", false, false, Top::MainWindow},
                                           Case{"ModalDialog", true, false, Top::ModalDialog},
                                           Case{"WaitBoxJustClosed", false, true, Top::MainWindow},
                                           Case{"WaitBoxJustClosedOverADialog", true, true, Top::ModalDialog}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plat::qt

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
