// The Window menu's arrangement commands, New Window, and F6 / Shift+F6,
// which walk the keyboard focus through the document and the docking panes.
#pragma once
#include <QList>

class QMdiArea;
class QWidget;

namespace studio {

class CMainFrame;

// Lays the open, not minimised windows of the area out one above another
// (Qt::Vertical, Tile Horizontally) or side by side (Qt::Horizontal, Tile Vertically).
void TileWindows(QMdiArea* area, Qt::Orientation direction);
// Lines the minimised windows up along the bottom edge of the area.
void ArrangeIcons(QMdiArea* area);
// The widgets F6 moves through: the active document window, then each shown pane.
QList<QWidget*> PaneCycle(const CMainFrame& frame);
// Focuses the stop after (or before) the one holding the focus.
void FocusNextPane(CMainFrame& frame, bool forward);

void InstallWindowCommands(CMainFrame& frame);

}  // namespace studio
