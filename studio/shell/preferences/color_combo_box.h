// CColorComboBox: a drop-down list of the eleven palette colours drawn as
// swatches; an item's index is its palette index.
#pragma once
#include <QComboBox>

namespace studio {

class CColorComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CColorComboBox(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace studio
