// The editor's wait window (dialog 145) around one command or a run of them:
// shown when constructed, closed when the scope ends, holding the input while
// it stands. It belongs to the window on top, `fallback` when there is none.
#pragma once
#include <QPointer>
#include <QString>
#include <optional>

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

// The wait box over a long list: "Please Wait......" while the list is read
// or gathered, then, every kStep items, string `textId` ("... item %1 of %2...")
// counting them. Closed for a message, it comes back at the next count.
class CountingWait {
 public:
  static constexpr int kStep = 10000;
  CountingWait(unsigned textId, QWidget* fallback) : textId_(textId), fallback_(fallback) {}
  void Show();
  // Item `item` (from 0) of `items` is under way.
  void Count(int item, int items);
  void Close() { wait_.reset(); }

 private:
  unsigned textId_;
  QWidget* fallback_;
  std::optional<ScopedWait> wait_;
};

}  // namespace motion
