// The grid's header: flat sections with their titles aligned as the columns,
// dividers in the button shadow and highlight colours, and no sorting.
#pragma once
#include <QHeaderView>

namespace motion {

class CXHeaderCtrl : public QHeaderView {
  Q_OBJECT
 public:
  explicit CXHeaderCtrl(QWidget* parent = nullptr);
  static constexpr int kItemMargin = 6;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace motion
