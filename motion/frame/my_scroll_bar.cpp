#include "frame/my_scroll_bar.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace motion {

CMyScrollBar::CMyScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  setSingleStep(1);
  setPageStep(100);
  connect(this, &QAbstractSlider::actionTriggered, this, &CMyScrollBar::OnAction);
  connect(this, &QAbstractSlider::sliderReleased, this, [this] {
    if (reporting_) return;
    reporting_ = true;
    scrolled_ = true;
    emit Scrolled(scroll::kThumbPosition, sliderPosition(), this);
    reporting_ = false;
  });
}

void CMyScrollBar::Attach(QLineEdit* edit, int module, int row) {
  edit_ = edit;
  module_ = module;
  row_ = row;
}

void CMyScrollBar::OnAction(int action) {
  int code = -1;
  switch (action) {
    case SliderSingleStepSub: code = scroll::kLineLeft; break;
    case SliderSingleStepAdd: code = scroll::kLineRight; break;
    case SliderPageStepSub: code = scroll::kPageLeft; break;
    case SliderPageStepAdd: code = scroll::kPageRight; break;
    case SliderToMinimum: code = scroll::kLeftEnd; break;
    case SliderToMaximum: code = scroll::kRightEnd; break;
    case SliderMove: code = scroll::kThumbTrack; break;
    default: return;
  }
  const int thumb = sliderPosition();
  // The bar does not step by itself: the owner sets the position it decides on.
  if (code != scroll::kThumbTrack) setSliderPosition(value());
  // The owner may wait for the robot and handle events meanwhile: a step
  // that repeats while it waits is dropped, not nested inside it.
  if (reporting_) return;
  reporting_ = true;
  blocked_ = false;
  scrolled_ = true;
  emit Scrolled(code, code == scroll::kThumbTrack ? thumb : value(), this);
  reporting_ = false;
  // A box the step showed took the button's release: without it the arrow
  // would repeat until the next click. A click is one step.
  if (blocked_ && Repeating()) EndPress();
}

bool CMyScrollBar::event(QEvent* event) {
  if (event->type() == QEvent::WindowBlocked && reporting_) blocked_ = true;
  return QScrollBar::event(event);
}

void CMyScrollBar::EndPress() {
  setRepeatAction(SliderNoAction);
  // The bar lets go of the pressed part as at a release, and its owner hears the end of the scroll.
  const QPointF at = PartRect(QStyle::SC_ScrollBarSlider).center();
  QMouseEvent release(QEvent::MouseButtonRelease, at, mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  mouseReleaseEvent(&release);
}

void CMyScrollBar::EnableArrows(bool left, bool right) {
  if (left == leftArrow_ && right == rightArrow_) return;
  leftArrow_ = left;
  rightArrow_ = right;
  update();
}

QRect CMyScrollBar::PartRect(QStyle::SubControl part) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
}

void CMyScrollBar::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if ((!leftArrow_ && PartRect(QStyle::SC_ScrollBarSubLine).contains(at)) ||
      (!rightArrow_ && PartRect(QStyle::SC_ScrollBarAddLine).contains(at))) {
    event->accept();
    return;
  }
  QScrollBar::mousePressEvent(event);
}

void CMyScrollBar::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((!leftArrow_ && (key == Qt::Key_Left || key == Qt::Key_Up)) ||
      (!rightArrow_ && (key == Qt::Key_Right || key == Qt::Key_Down))) {
    event->accept();
    return;
  }
  QScrollBar::keyPressEvent(event);
}

void CMyScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (leftArrow_ && rightArrow_) return;
  // The style has no state for one arrow: veil a disabled one in the window colour.
  QPainter painter(this);
  QColor veil = palette().color(QPalette::Window);
  veil.setAlpha(170);
  if (!leftArrow_) painter.fillRect(PartRect(QStyle::SC_ScrollBarSubLine), veil);
  if (!rightArrow_) painter.fillRect(PartRect(QStyle::SC_ScrollBarAddLine), veil);
}

void CMyScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  QScrollBar::mouseReleaseEvent(event);
  if (scrolled_) {
    scrolled_ = false;
    emit Scrolled(scroll::kEndScroll, value(), this);
  }
}

void CMyScrollBar::keyReleaseEvent(QKeyEvent* event) {
  QScrollBar::keyReleaseEvent(event);
  if (scrolled_ && !event->isAutoRepeat()) {
    scrolled_ = false;
    emit Scrolled(scroll::kEndScroll, value(), this);
  }
}

}  // namespace motion
