// The help page shown inside the IDE: a window of its own over the page in
// the program folder, its links followed in place (anchors of the page
// included), so that help needs no browser on the machine.
#pragma once
#include <QWidget>

class QTextBrowser;

namespace studio::help {

class CHelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CHelpWindow(QWidget* owner);
  // Shows the page at `path`; false when it cannot be read.
  bool ShowPage(const QString& path);
  QTextBrowser* Browser() const { return browser_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QTextBrowser* browser_;
  bool placed_ = false;  // the first show has fitted the window to its screen
};

}  // namespace studio::help
