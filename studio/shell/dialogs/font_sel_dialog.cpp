/*
 * Builds the printer-font dialog: a face list filled from FixedPitchFaces, a size list refilled
 * for each face, and a sample label. Changing the face refills the sizes and keeps the one nearest
 * the size selected before. Changing the size updates the sample. SelectedFont combines the
 * current face and size.
 */
#include "dialogs/font_sel_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "settings/settings_table.h"

namespace studio {

QStringList FixedPitchFaces() {
  QStringList faces;
  for (const QString& family : QFontDatabase::families()) {
    // Private families are left out of the face list.
    if (!QFontDatabase::isFixedPitch(family) || QFontDatabase::isPrivateFamily(family)) continue;
    // An alias ("Monospace") resolves to another face: that face is listed itself.
    const QFontInfo resolved{QFont(family)};
    if (resolved.family() == family && resolved.fixedPitch()) faces << family;
  }
  // Names are sorted without regard to case, so a lowercase face name sits among the others by its
  // letters.
  std::sort(faces.begin(), faces.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return faces;
}

CFixedFontDlg::CFixedFontDlg(const QString& caption, const QFont& initial, QWidget* parent)
    : QDialog(parent), faces_(new QListWidget(this)), sizes_(new QListWidget(this)), sample_(new QLabel(this)) {
  setWindowTitle(caption);
  // These object names let findChild locate the two lists by name.
  faces_->setObjectName(QStringLiteral("1136"));
  sizes_->setObjectName(QStringLiteral("1138"));
  sizes_->setMaximumWidth(80);
  auto* faceLabel = new QLabel(QStringLiteral("&Font:"), this);
  auto* sizeLabel = new QLabel(QStringLiteral("&Size:"), this);
  faceLabel->setBuddy(faces_);
  sizeLabel->setBuddy(sizes_);
  auto* group = new QGroupBox(QStringLiteral("Sample"), this);
  sample_->setAlignment(Qt::AlignCenter);
  sample_->setMinimumHeight(50);
  sample_->setText(QStringLiteral("AaBbYyZz 0123"));
  (new QVBoxLayout(group))->addWidget(sample_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* grid = new QGridLayout(this);
  grid->addWidget(faceLabel, 0, 0);
  grid->addWidget(sizeLabel, 0, 1);
  grid->addWidget(faces_, 1, 0);
  grid->addWidget(sizes_, 1, 1);
  grid->addWidget(group, 2, 0, 1, 2);
  grid->addWidget(buttons, 3, 0, 1, 2);

  faces_->addItems(FixedPitchFaces());
  // MatchFixedString compares the whole name, ignoring case. A face that is not listed falls back
  // to row 0.
  const auto found = faces_->findItems(initial.family(), Qt::MatchFixedString);
  faces_->setCurrentRow(found.isEmpty() ? 0 : faces_->row(found.first()));
  // A font sized in pixels has no point size and opens near 10 points. A size of 10.6 points
  // rounds to 11.
  FillSizes(initial.pointSizeF() > 0 ? static_cast<int>(std::lround(initial.pointSizeF())) : 10);
  // The size selected before the face changed is passed on, so the new list keeps the size nearest
  // to it.
  connect(faces_, &QListWidget::currentRowChanged, this, [this] { FillSizes(SelectedPoints()); });
  connect(sizes_, &QListWidget::currentRowChanged, this, [this] { sample_->setFont(SelectedFont()); });
  sample_->setFont(SelectedFont());
  resize(420, 360);
}

namespace {
// The sizes of `sizes` that the printer font's size setting keeps.
QList<int> StorableSizes(const QList<int>& sizes) {
  QList<int> kept;
  for (int points : sizes)
    if (settings::Accepted(settings::kPrinterFontSize, points * 10) == points * 10) kept << points;
  return kept;
}
}  // namespace

// The face's sizes that can be stored, `points` or the nearest selected.
void CFixedFontDlg::FillSizes(int points) {
  const QString face = faces_->currentItem() ? faces_->currentItem()->text() : QString();
  QList<int> offered = StorableSizes(QFontDatabase::pointSizes(face));
  // When the face offers no storable size, Qt's standard sizes are filtered instead.
  if (offered.isEmpty()) offered = StorableSizes(QFontDatabase::standardSizes());
  // Signals are blocked so that clearing and refilling the list do not fire currentRowChanged at
  // each step. The sample is updated once, at the end.
  sizes_->blockSignals(true);
  sizes_->clear();
  int best = 0;
  for (int i = 0; i < offered.size(); ++i) {
    sizes_->addItem(QString::number(offered[i]));
    // The strict < keeps the first of two equally near sizes: with 10 and 12 offered for 11, 10 is
    // selected.
    if (std::abs(offered[i] - points) < std::abs(offered[best] - points)) best = i;
  }
  // With nothing offered, no row is current, and SelectedPoints falls back to 10.
  sizes_->setCurrentRow(offered.isEmpty() ? -1 : best);
  sizes_->blockSignals(false);
  sample_->setFont(SelectedFont());
}

int CFixedFontDlg::SelectedPoints() const {
  return sizes_->currentItem() ? sizes_->currentItem()->text().toInt() : 10;
}

QFont CFixedFontDlg::SelectedFont() const {
  QFont font(faces_->currentItem() ? faces_->currentItem()->text() : QString());
  font.setPointSize(SelectedPoints());
  return font;
}

}  // namespace studio
