// CDbgOutputWnd: the debug terminal's screen. A scroll area that paints its
// ring of cells (TerminalGrid) in the editor's font, black on white, with the
// '&' rule of menu texts ("&x" underlines x, "&&" shows one ampersand). It
// has no selection and no keyboard input of its own.
#pragma once
#include <QAbstractScrollArea>
#include <QFont>
#include <memory>

#include "debug/terminal_grid.h"

namespace studio::build {

class CDbgOutputWnd : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int kControlId = 15010;

  explicit CDbgOutputWnd(QWidget* parent = nullptr);

  // Makes the ring from the settings Max Char and Max Line, over `parent`'s area.
  bool CreateTerminal(QWidget* parent);
  bool Created() const { return grid_ != nullptr; }
  TerminalGrid& Grid() { return *grid_; }

  // The operations the dialog and the worker's queued calls use; each repaints.
  void PutText(const QString& text);
  void NewLine();
  void ClearScreen();
  // After the grid changed directly: scroll bars follow it, the window repaints.
  void Sync();
  // One wheel notch: a line up (away from the user) or down.
  void WheelStep(bool awayFromUser);

  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void MeasureCell();
  void UpdateVisibleArea();
  void OnVerticalAction(int action);
  void OnHorizontalAction(int action);

  std::unique_ptr<TerminalGrid> grid_;
  QFont font_;
  int cellWidth_ = 8;
  int cellHeight_ = 16;
};

}  // namespace studio::build
