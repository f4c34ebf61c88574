// CAboutDlg: the About box (dialog 8606).
#pragma once
#include <QDialog>
#include <QPixmap>

class QLabel;

namespace studio {

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

 private:
  QPixmap bitmap_;
};

}  // namespace studio
