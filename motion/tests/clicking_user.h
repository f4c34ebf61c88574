// A sheet with one command button, and a user who clicks it through the
// window, as the window system delivers a click: at once, or whenever the
// editor handles its events while a request runs. Counts the clicks made and
// the commands they started.
#pragma once
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace motion::test {

class ClickingUser {
 public:
  // `onCommand` runs for each click that reaches the button.
  explicit ClickingUser(const QString& label, std::function<void()> onCommand = {})
      : command_(new QPushButton(label, &sheet)) {
    QObject::connect(command_, &QPushButton::clicked, [this, onCommand = std::move(onCommand)] {
      ++started;
      if (onCommand) onCommand();
    });
    QObject::connect(&clicker_, &QTimer::timeout, [this] {
      ++clicks;
      Click();
    });
    sheet.show();
  }
  bool Shown() { return QTest::qWaitForWindowExposed(&sheet); }
  void Click() {
    QTest::mouseClick(sheet.windowHandle(), Qt::LeftButton, {}, command_->mapTo(&sheet, command_->rect().center()));
  }
  // Clicks whenever events are handled, until StopClicking.
  void StartClicking() { clicker_.start(0); }
  void StopClicking() { clicker_.stop(); }

  QWidget sheet;
  int started = 0;
  int clicks = 0;

 private:
  QPushButton* command_;
  QTimer clicker_;
};

}  // namespace motion::test
