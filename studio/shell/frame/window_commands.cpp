/*
 * Carries out the Window menu's arrangement commands, New Window and pane cycling for the main
 * frame. TileWindows and ArrangeIcons place the shown sub-windows of one QMdiArea by hand inside
 * its viewport, the first the normal windows, the second the minimised ones. PaneCycle lists the
 * focus stops, the working document window and then each visible pane, and FocusNextPane steps
 * through that list from wherever the focus is. InstallWindowCommands binds all of these to their
 * command ids.
 */
#include "frame/window_commands.h"

#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "brb_view.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "source_doc_template.h"

namespace studio {

using namespace commands;

namespace {

// Hidden windows are skipped; `minimised` selects either only minimised windows or only the
// others.
QList<QMdiSubWindow*> ShownWindows(QMdiArea* area, bool minimised) {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : area->subWindowList())
    if (!w->isHidden() && w->isMinimized() == minimised) windows << w;
  return windows;
}

// The widget that takes the focus when a stop is entered.
QWidget* FocusTarget(QWidget* stop) {
  if (auto* window = qobject_cast<QMdiSubWindow*>(stop); window && window->widget()) return window->widget();
  if (auto* dock = qobject_cast<QDockWidget*>(stop); dock && dock->widget()) {
    QWidget* content = dock->widget();
    if (content->focusPolicy() != Qt::NoFocus) return content;
    for (QWidget* child : content->findChildren<QWidget*>())
      if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) return child;
    return content;
  }
  return stop;
}

}  // namespace

// Bounds come from one formula for each edge, so the strips meet exactly: width 1000 and three
// windows give x 0, 333, 666 and widths 333, 333, 334. A maximised window is restored first so
// that the geometry takes effect.
void TileWindows(QMdiArea* area, Qt::Orientation direction) {
  const QList<QMdiSubWindow*> windows = ShownWindows(area, false);
  if (windows.isEmpty()) return;
  const QRect space = area->viewport()->rect();
  const int n = static_cast<int>(windows.size());
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* w = windows[i];
    if (w->isMaximized()) w->showNormal();
    if (direction == Qt::Horizontal) {
      const int x0 = space.width() * i / n, x1 = space.width() * (i + 1) / n;
      w->setGeometry(x0, 0, x1 - x0, space.height());
    } else {
      const int y0 = space.height() * i / n, y1 = space.height() * (i + 1) / n;
      w->setGeometry(0, y0, space.width(), y1 - y0);
    }
  }
}

// Rows fill from the bottom-left corner rightwards, each new row raised by the tallest icon of the
// row below it. A row breaks only once x is past 0, so an icon wider than the space still starts a
// row of its own.
void ArrangeIcons(QMdiArea* area) {
  const QRect space = area->viewport()->rect();
  int x = 0, y = space.height();
  int rowHeight = 0;
  for (QMdiSubWindow* w : ShownWindows(area, true)) {
    const QSize size = w->size();
    if (x > 0 && x + size.width() > space.width()) {
      x = 0;
      y -= rowHeight;
      rowHeight = 0;
    }
    rowHeight = std::max(rowHeight, size.height());
    w->move(x, y - size.height());
    x += size.width();
  }
}

QList<QWidget*> PaneCycle(const CMainFrame& frame) {
  QList<QWidget*> stops;
  // The window holding the keys is the one the user works in, whatever the area last reported active.
  QMdiSubWindow* window = frame.MdiArea()->currentSubWindow();
  // Walks up from the focus widget; with nested sub-windows the outermost one that belongs to an
  // area wins.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto* holder = qobject_cast<QMdiSubWindow*>(w); holder && holder->mdiArea()) window = holder;
  // With no current window and no focus inside one, the last non-hidden window in activation
  // history order is taken.
  if (!window) {
    const QList<QMdiSubWindow*> history = frame.MdiArea()->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (QMdiSubWindow* w : history)
      if (!w->isHidden()) window = w;
  }
  if (window && !window->isHidden()) stops << window;
  for (int id : {kFileViewPaneId, kTerminalPaneId, kOutputPaneId, kFunctionListPaneId}) {
    QDockWidget* dock = frame.Pane(id);
    // A pane behind another one's tab is not on screen, so F6 passes it by.
    if (dock && dock->isVisible() && !dock->visibleRegion().isEmpty()) stops << dock;
  }
  return stops;
}

// The stop holding the focus is the last one that is or contains it. With three stops, forward
// from stop 2 goes to 0 and backward from 0 goes to (0 + 2) % 3 = 2; with the focus in none,
// forward starts at the first stop and backward at the last. A document window is activated
// through the frame before its widget takes the focus.
void FocusNextPane(CMainFrame& frame, bool forward) {
  const QList<QWidget*> stops = PaneCycle(frame);
  if (stops.isEmpty()) return;
  const QWidget* focus = QApplication::focusWidget();
  qsizetype current = -1;
  for (qsizetype i = 0; i < stops.size(); ++i)
    if (focus && (stops[i] == focus || stops[i]->isAncestorOf(focus))) current = i;
  const qsizetype n = stops.size();
  const qsizetype next = current < 0 ? (forward ? 0 : n - 1) : (current + (forward ? 1 : n - 1)) % n;
  QWidget* stop = stops[next];
  if (auto* window = qobject_cast<QMdiSubWindow*>(stop)) frame.ActivateWindow(window);
  FocusTarget(stop)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void InstallWindowCommands(CMainFrame& frame) {
  QMdiArea* area = frame.MdiArea();
  // Tile Horizontally stacks the windows one above another, a Qt::Vertical split, and Tile
  // Vertically the reverse.
  frame.SetCommandHandler(kTileHorizontally, [area] { TileWindows(area, Qt::Vertical); });
  frame.SetCommandHandler(kTileVertically, [area] { TileWindows(area, Qt::Horizontal); });
  frame.SetCommandHandler(kArrangeIcons, [area] { ArrangeIcons(area); });
  frame.SetCommandHandler(kNextPane, [&frame] { FocusNextPane(frame, true); });
  frame.SetCommandHandler(kPrevPane, [&frame] { FocusNextPane(frame, false); });
  // Opens another window on the active document; the second function reports whether an active
  // document exists.
  frame.SetCommandHandler(
      kNewWindow,
      [&frame] {
        editor::CbrbDoc* doc = frame.ActiveDocument();
        if (doc) frame.ShowDocumentWindow(frame.DocTemplate()->CreateNewWindow(doc));
      },
      [&frame] { return frame.ActiveDocument() != nullptr; });
}

}  // namespace studio
