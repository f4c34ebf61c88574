// What the option libraries' dialogs need from Qt when a host program
// without a Qt application calls them: an application for the time of the
// call, and message boxes for the library's messages.
#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

class QApplication;
class QDialog;

namespace optionsqt {

class QtHost {
 public:
  // `caption` titles the library's message boxes (the calling dialog's title).
  // Without a reachable display nothing of Qt is made: messages go to
  // standard error and Usable() is false, with Why() saying so.
  explicit QtHost(const QString& caption = {});
  ~QtHost();
  QtHost(const QtHost&) = delete;
  QtHost& operator=(const QtHost&) = delete;

  bool Usable() const { return usable_; }
  const std::string& Why() const { return why_; }

 private:
  std::unique_ptr<QApplication> own_;
  bool ownSink_ = false;
  bool usable_ = true;
  std::string why_;
};

// The converter's warning list (dialog 1004), built and shown.
std::unique_ptr<QDialog> MakeReportDialog(const QStringList& lines);
void ShowReportDialog(const QStringList& lines);

// The recovery library's "Set Freq" dialog; asked, true when "External" was chosen.
std::unique_ptr<QDialog> MakeSetFreqDialog();
bool AskExternalClock();

}  // namespace optionsqt
