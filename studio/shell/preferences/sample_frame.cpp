/*
 * A box-framed QFrame whose paint event draws the frame and then calls the page's paint function
 * inside it.
 */
#include "preferences/sample_frame.h"

#include <QPainter>

namespace studio {

SampleFrame::SampleFrame(int id, std::function<void(QPainter&, const QRect&)> paint, QWidget* parent)
    : QFrame(parent), paint_(std::move(paint)) {
  setObjectName(QString::number(id));
  setFrameShape(QFrame::Box);
}

void SampleFrame::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  // The one-pixel inset keeps the sample off the box line the base class has just drawn.
  paint_(painter, rect().adjusted(1, 1, -1, -1));
}

}  // namespace studio
