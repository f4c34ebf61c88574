// A framed area that a preferences page paints its sample into.
#pragma once
#include <QFrame>
#include <functional>

namespace studio {

class SampleFrame : public QFrame {
 public:
  // `paint` draws into the frame's rectangle shrunk by one pixel on each side.
  SampleFrame(int id, std::function<void(QPainter&, const QRect&)> paint, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void(QPainter&, const QRect&)> paint_;
};

}  // namespace studio
