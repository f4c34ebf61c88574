/*
 * Paints the grid's header itself on top of QHeaderView. paintEvent fills the whole viewport in
 * the button colour, then lets the base class lay out the sections and draw each one through
 * paintSection, then draws one raised frame around all sections together. Each section is drawn
 * flat, with its model title elided to fit, and a double click is handled as one more press.
 */
#include "grid/x_header_ctrl.h"

#include <QMouseEvent>
#include <QPainter>

namespace motion {

CXHeaderCtrl::CXHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  // A click on a title neither sorts nor selects.
  setSectionsClickable(false);
  setSortIndicatorShown(false);
  setHighlightSections(false);
}

void CXHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const QPalette& p = palette();
  painter->save();
  painter->fillRect(rect, p.color(QPalette::Button));
  // The title keeps kItemMargin pixels clear on each side, so a section 12 pixels wide or narrower
  // leaves no width and draws no text.
  const QRect textRect = rect.adjusted(kItemMargin, 0, -kItemMargin, 0);
  const QString text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
  if (textRect.width() > 0 && !text.isEmpty()) {
    const auto alignment =
        Qt::Alignment(model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole).toInt()) &
        Qt::AlignHorizontal_Mask;
    painter->setPen(p.color(QPalette::ButtonText));
    painter->drawText(textRect, static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine),
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
  }
  // The divider after every section but the last.
  if (visualIndex(logicalIndex) < count() - 1) {
    painter->setPen(p.color(QPalette::Dark));
    // A dark line one pixel in from the right edge and a light line on the edge itself form the
    // divider, both stopping two pixels short of the top and bottom.
    painter->drawLine(rect.right() - 1, rect.top() + 2, rect.right() - 1, rect.bottom() - 2);
    painter->setPen(p.color(QPalette::Light));
    painter->drawLine(rect.right(), rect.top() + 2, rect.right(), rect.bottom() - 2);
  }
  painter->restore();
}

void CXHeaderCtrl::paintEvent(QPaintEvent* event) {
  {
    // This painter ends with its block, before the base class opens its own painter on the same
    // viewport, because a paint device takes only one active painter at a time.
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Button));
  }
  QHeaderView::paintEvent(event);
  int total = 0;
  for (int i = 0; i < count(); ++i) total += sectionSize(i);
  if (total <= 0) return;
  // A raised frame around the sections, cut to their total width.
  QPainter painter(viewport());
  // The frame starts at the scrolled-away left edge and never reaches past the viewport's right
  // edge; with sections 300 wide, a viewport 200 wide and an offset of 50, it runs from x = -50 to
  // x = 199.
  const QRect frame(-offset(), 0, std::min(total, viewport()->width() + offset()), viewport()->height());
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(frame.topLeft(), frame.topRight());
  painter.drawLine(frame.topLeft(), frame.bottomLeft());
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(frame.bottomLeft(), frame.bottomRight());
  painter.drawLine(frame.topRight(), frame.bottomRight());
}

void CXHeaderCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click counts as a plain press.
  mousePressEvent(event);
}

}  // namespace motion
