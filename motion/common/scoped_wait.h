// The editor's modeless wait window (dialog 145) around one command: shown
// when constructed, closed when the command's scope ends.
#pragma once
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

namespace motion {

class ScopedWait {
 public:
  ScopedWait(const QString& text, QWidget* owner);
  ~ScopedWait();
  ScopedWait(const ScopedWait&) = delete;
  ScopedWait& operator=(const ScopedWait&) = delete;
  void Close();

 private:
  QPointer<QDialog> dialog_;
};

}  // namespace motion
