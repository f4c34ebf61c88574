// The editor's wait window (dialog 145) around one command or a run of them:
// shown when constructed, closed when the scope ends, holding the input while
// it stands. It belongs to the window on top, `fallback` when there is none.
#pragma once
#include <QPointer>
#include <QString>

class QDialog;
class QLabel;
class QWidget;

namespace motion {

// A wait box not yet shown: dialog `dialogId` with its one centred label
// `labelId` saying `text`, owned by the window on top (`fallback` when there is
// none), closed by deleting itself. ShowWaitBox shows it, holding the input.
QDialog* NewWaitBox(unsigned dialogId, const char* labelId, const QString& text, QWidget* fallback);
// The wait box's own words, "Please Wait......" in the editor's language.
QString PleaseWait();
void ShowWaitBox(QDialog* box);

class ScopedWait {
 public:
  static constexpr unsigned kDialogId = 145;
  ScopedWait(const QString& text, QWidget* fallback);
  ~ScopedWait();
  ScopedWait(const ScopedWait&) = delete;
  ScopedWait& operator=(const ScopedWait&) = delete;
  void Close();
  // The next step of a run under the same box: its text, painted at once.
  void SetText(const QString& text);

 private:
  QPointer<QDialog> dialog_;
};

}  // namespace motion
