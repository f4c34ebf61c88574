// The font dialog of the printer font: a face list of the fixed-pitch faces
// this system has, a list of the face's sizes that the printer font's size
// setting keeps, a sample, OK and Cancel.
#pragma once
#include <QDialog>
#include <QFont>
#include <QStringList>

class QLabel;
class QListWidget;

namespace studio {

// The fixed-pitch faces that exist here (no aliases that stand for another face), sorted.
QStringList FixedPitchFaces();

class CFixedFontDlg : public QDialog {
  Q_OBJECT
 public:
  // Opens on `initial`'s face when it is listed, else on the first face, at its size.
  CFixedFontDlg(const QString& caption, const QFont& initial, QWidget* parent = nullptr);

  QFont SelectedFont() const;
  QListWidget* FaceList() const { return faces_; }
  QListWidget* SizeList() const { return sizes_; }

 private:
  void FillSizes(int points);
  int SelectedPoints() const;

  QListWidget* faces_;
  QListWidget* sizes_;
  QLabel* sample_;
};

}  // namespace studio
