/*
 * Draws the debug terminal's TerminalGrid on a scroll area and keeps the two scroll bars in step
 * with the grid's top line and first column. Until CreateTerminal builds the grid from the stored
 * Max Char and Max Line settings, every operation returns at once and painting only fills the
 * viewport white. Text, new lines, clearing and wheel notches change the grid first and then call
 * Sync, which moves the bars to the grid's position. User actions on the bars go the other way,
 * through OnVerticalAction and OnHorizontalAction into the grid's scroll methods.
 */
#include "debug/dbg_output_wnd.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "settings/profile_store.h"

namespace studio::build {
namespace {

// Maps a QAbstractSlider action to the grid's scroll kind; any action not listed, such as
// SliderNoAction, becomes Other.
TerminalGrid::Scroll ScrollOf(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return TerminalGrid::Scroll::LineBack;
    case QAbstractSlider::SliderSingleStepAdd: return TerminalGrid::Scroll::LineForward;
    case QAbstractSlider::SliderPageStepSub: return TerminalGrid::Scroll::PageBack;
    case QAbstractSlider::SliderPageStepAdd: return TerminalGrid::Scroll::PageForward;
    case QAbstractSlider::SliderMove: return TerminalGrid::Scroll::Track;
    // The edge requests go to the edge (the slider already stands there).
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum: return TerminalGrid::Scroll::Track;
    default: return TerminalGrid::Scroll::Other;
  }
}

}  // namespace

// The bars stay shown at all times, and the viewport is marked opaque with no auto fill because
// paintEvent fills all of it white itself; the font is the profile store's font 1.
CDbgOutputWnd::CDbgOutputWnd(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QString::number(kControlId));
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::ArrowCursor);
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  font_ = ToQFont(CProfileStore().GetFont(1));
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CDbgOutputWnd::OnVerticalAction);
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, &CDbgOutputWnd::OnHorizontalAction);
}

// Cells are as wide as a 'W' in the font, and both sizes are kept at least 1 because later code
// divides viewport sizes by them.
void CDbgOutputWnd::MeasureCell() {
  const QFontMetrics m(font_);
  cellWidth_ = std::max(m.horizontalAdvance(QLatin1Char('W')), 1);
  cellHeight_ = std::max(m.height(), 1);
}

// Without a parent it returns false and changes nothing. The visible line count is the parent's
// height over the cell height, at least 1: 200 pixels at 16 per line gives 12. The vertical range
// runs to the grid's maxLine minus the visible lines plus 1, never below 0.
bool CDbgOutputWnd::CreateTerminal(QWidget* parent) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(parent->rect());
  MeasureCell();
  const CProfileStore store;
  const int maxChar = store.Get(settings::kMaxChar);
  const int maxLine = store.Get(settings::kMaxLine);
  grid_ = std::make_unique<TerminalGrid>(maxChar, maxLine, std::max(parent->height() / cellHeight_, 1));
  verticalScrollBar()->setRange(0, std::max(grid_->maxLine() - grid_->visibleLines + 1, 0));
  verticalScrollBar()->setValue(0);
  UpdateVisibleArea();
  show();
  return true;
}

// Page steps are kept at least 1, so a viewport smaller than one cell still has a usable page
// step.
void CDbgOutputWnd::UpdateVisibleArea() {
  if (!grid_) return;
  const int width = viewport()->width() / cellWidth_;
  grid_->Resize(viewport()->height() / cellHeight_, width);
  horizontalScrollBar()->setRange(0, grid_->horizontalRange);
  horizontalScrollBar()->setPageStep(std::max(width, 1));
  verticalScrollBar()->setPageStep(std::max(grid_->visibleLines, 1));
  Sync();
}

// The blockers keep the bars from emitting their signals while their values are set to follow the
// grid.
void CDbgOutputWnd::Sync() {
  if (!grid_) return;
  const QSignalBlocker v(verticalScrollBar());
  const QSignalBlocker h(horizontalScrollBar());
  verticalScrollBar()->setValue(grid_->topLine);
  horizontalScrollBar()->setValue(grid_->firstColumn);
  viewport()->update();
}

void CDbgOutputWnd::PutText(const QString& text) {
  if (!grid_) return;
  grid_->PutText(text);
  Sync();
}

void CDbgOutputWnd::NewLine() {
  if (!grid_) return;
  grid_->NewLine();
  Sync();
}

void CDbgOutputWnd::ClearScreen() {
  if (!grid_) return;
  grid_->ClearScreen();
  Sync();
}

void CDbgOutputWnd::WheelStep(bool awayFromUser) {
  if (!grid_) return;
  grid_->Wheel(awayFromUser);
  Sync();
}

// The slider position is passed because, when actionTriggered fires, the position already reflects
// the action but the value does not yet. The slider is then set back to the grid's top line, so
// the grid decides where scrolling stops, and the viewport repaints only when the grid reports a
// change.
void CDbgOutputWnd::OnVerticalAction(int action) {
  if (!grid_) return;
  if (grid_->ScrollVertical(ScrollOf(action), verticalScrollBar()->sliderPosition())) viewport()->update();
  verticalScrollBar()->setSliderPosition(grid_->topLine);
}

void CDbgOutputWnd::OnHorizontalAction(int action) {
  if (!grid_) return;
  const int width = viewport()->width() / cellWidth_;
  if (grid_->ScrollHorizontal(ScrollOf(action), width, horizontalScrollBar()->sliderPosition())) viewport()->update();
  horizontalScrollBar()->setSliderPosition(grid_->firstColumn);
}

// Paints from the grid's first painted line downward, one cell row per line, and stops at the
// visible count or the last line; empty lines are skipped. Each text rectangle is the text's
// advance plus one cell wide. TextShowMnemonic makes "&x" underline x and "&&" show a single
// ampersand.
void CDbgOutputWnd::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), Qt::white);
  if (!grid_) return;
  painter.setFont(font_);
  painter.setPen(Qt::black);
  const int first = grid_->FirstPaintedLine();
  const QFontMetrics metrics(font_);
  for (int k = 0; k < grid_->visibleLines && first + k < grid_->lineCount(); ++k) {
    const QString text = grid_->LineText(first + k);
    if (text.isEmpty()) continue;
    const QRect cell(0, k * cellHeight_, metrics.horizontalAdvance(text) + cellWidth_, cellHeight_);
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
  }
}

void CDbgOutputWnd::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateVisibleArea();
}

void CDbgOutputWnd::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  QAbstractScrollArea::mousePressEvent(event);
}

// Only the vertical angle counts, and a positive delta, turned away from the user, is one step up.
// The event is accepted either way, so it never reaches the parent.
void CDbgOutputWnd::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta != 0) WheelStep(delta > 0);
  event->accept();
}

}  // namespace studio::build
