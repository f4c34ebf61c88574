// The IDE's side of the board link: the link's boxes go to the GUI thread
// (shown at once when the link runs there, handed over without waiting when
// the debug worker runs it), and a download's progress bar sits in pane 1 of
// the main window's status bar.
#pragma once
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QString>
#include <chrono>

#include "usb/link_host.h"
#include "usb/target_link.h"

namespace studio::build {

// The text of a status word as the IDE shows it: the resource library's or
// built-in string of that number; empty for a word without one.
QString UsbStatusString(usb::UsbStatusWord status);

class IdeLinkHost : public QObject, public usb::LinkHost {
  Q_OBJECT
 public:
  // Lives on the GUI thread; `statusBar` may be null (no progress is shown).
  explicit IdeLinkHost(QStatusBar* statusBar, QObject* parent = nullptr);
  ~IdeLinkHost() override;

  void ShowLinkMessage(usb::LinkMessage message, usb::UsbStatusWord status) override;
  void ProgressStart(int total) override;
  void ProgressPosition(int position) override;
  // Takes the progress bar out of the status bar.
  void ProgressRemove();
  // The bar while a download shows it, else null.
  QProgressBar* ProgressBar() const { return bar_; }

  // The text of a link box.
  static QString MessageText(usb::LinkMessage message, usb::UsbStatusWord status);

 private:
  void ShowOnGuiThread(const QString& text);
  QPointer<QStatusBar> statusBar_;
  QPointer<QProgressBar> bar_;
  std::chrono::steady_clock::time_point lastPaint_;
};

}  // namespace studio::build
