// The user goes to another window and comes back to the frame: the frame's
// changed-file check runs.
#pragma once
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace studio::test {

// False when a window did not become the active one.
inline bool LeaveAndComeBack(QWidget* frame) {
  QWidget other;
  other.show();
  other.activateWindow();
  if (!QTest::qWaitForWindowActive(&other)) return false;
  frame->activateWindow();
  if (!QTest::qWaitForWindowActive(frame)) return false;
  QApplication::processEvents();  // the check runs after the focus change
  return true;
}

}  // namespace studio::test
