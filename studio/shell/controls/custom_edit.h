// CCustomEdit: a line edit that lets through only the characters its input
// mode allows and keeps an integer inside its range.
#pragma once
#include <QClipboard>
#include <QLineEdit>

#include "controls/custom_edit_filter.h"

namespace studio {

class CCustomEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CCustomEdit(QWidget* parent = nullptr);

  void SetMode(CustomEditMode mode) { mode_ = mode; }
  CustomEditMode Mode() const { return mode_; }
  void SetMaxLength(int length) { maxLength_ = length; }
  void SetLocked(bool locked) { locked_ = locked; }
  bool Locked() const { return locked_; }

  void SetRange(double minimum, double maximum);
  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }
  void ClampToRange();
  long GetValue() const;

  // The character a key event types, as the system would deliver it; null
  // when the key types none (Delete, the arrows).
  static QChar TypedCharacter(const QKeyEvent* event);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Text that arrives whole passes the same filter as typed characters.
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  CustomEditState State() const;
  void PasteFiltered(QClipboard::Mode mode);

  CustomEditMode mode_ = CustomEditMode::Text;
  double minimum_ = 0;
  double maximum_ = 65535;
  int maxLength_ = -1;
  bool locked_ = false;
};

// Clamps every number field below `dialog` into its range. A dialog calls it
// first thing when it accepts, whichever key or button accepts it: Return
// presses the default button before the field sees the key's release.
void ClampNumberFields(const QWidget& dialog);

}  // namespace studio
