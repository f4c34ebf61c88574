// The message boxes and the Open dialog of the library manager, behind one
// interface so that tests answer them and read back the texts shown.
#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace quiver {

class QuiverPrompts {
 public:
  virtual ~QuiverPrompts() = default;
  // A message box with an OK button.
  virtual void Message(const QString& text) = 0;
  // The Open dialog for a library, starting in `folder`; a name that does not
  // exist is accepted only after the user agrees to create it. Empty when cancelled.
  virtual QString OpenLibrary(const QString& folder) = 0;
};

// The Qt dialogs, owned by `parent`'s window.
class QtQuiverPrompts : public QuiverPrompts {
 public:
  explicit QtQuiverPrompts(QWidget* parent) : parent_(parent) {}
  void Message(const QString& text) override;
  QString OpenLibrary(const QString& folder) override;

 private:
  QWidget* parent_;
};

}  // namespace quiver
