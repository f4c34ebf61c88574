/*
 * Shows palette colours as swatches instead of names. Each item carries its colour as user data; a
 * delegate paints that colour in the drop-down list, and paintEvent paints the current one in the
 * closed box.
 */
#include "preferences/color_combo_box.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "settings/colour_model.h"

namespace studio {
namespace {

constexpr int kSwatchInset = 2;

// Fills the swatch of an item: its colour (grey text colour when disabled) framed in black.
void PaintSwatch(QPainter& painter, QRect rect, const QVariant& colour, bool enabled, const QPalette& palette) {
  // Shrinks the rectangle by two pixels on every side, so a 60 by 18 item gives a 56 by 14 swatch.
  rect.adjust(kSwatchInset, kSwatchInset, -kSwatchInset, -kSwatchInset);
  const QColor fill = enabled ? colour.value<QColor>() : palette.color(QPalette::Disabled, QPalette::WindowText);
  painter.fillRect(rect, fill);
  painter.setPen(Qt::black);
  // Pulling the right and bottom edges in by one keeps the one-pixel frame on the filled area's
  // outer pixels instead of one pixel beyond them.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

class SwatchDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    // addItem stored the colour under Qt::UserRole; the item text is never drawn.
    PaintSwatch(*painter, option.rect, index.data(Qt::UserRole), option.state & QStyle::State_Enabled,
                option.palette);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(60, 18));
  }
};

}  // namespace

CColorComboBox::CColorComboBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new SwatchDelegate(this));
  for (const ColorName& c : ColorNameTable) addItem(QString::fromUtf8(c.name), ToQColor(c.colour));
  setCurrentIndex(0);
  setMinimumWidth(90);
}

void CColorComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // With text and icon cleared, the style draws only the frame and arrow. A current index of -1
  // leaves the field empty.
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  painter.fillRect(field, palette().color(QPalette::Base));
  if (currentIndex() >= 0) PaintSwatch(painter, field, currentData(), isEnabled(), palette());
}

}  // namespace studio
