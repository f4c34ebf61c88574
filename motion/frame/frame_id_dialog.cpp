/*
 * Works out the largest frame number the modules accept and runs the dialog that asks for one. The
 * bound comes from the older of the two module versions, either passed in by the caller or read
 * from the robot link. accept checks the typed text against that bound and keeps the dialog open
 * with a warning until the number fits.
 */
#include "frame/frame_id_dialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/motion_box.h"
#include "common/motion_strings.h"
#include "link/qt_robot_link_ui.h"
#include "link/robot_link.h"

namespace motion {

int LargestFrameId(int version0, int version1) {
  // The older module limits both: if either version is below kLargeFramesVersion, the bound is
  // kStartMaxFrameId - 1.
  const int older = std::min(version0, version1);
  return older >= kLargeFramesVersion ? kLargeMaxFrameId - 1 : kStartMaxFrameId - 1;
}

int LargestFrameId() {
  const RobotLink& link = RobotLink::Instance();
  return LargestFrameId(link.ModuleVersion(0), link.ModuleVersion(1));
}

CFrameID::CFrameID(int number, QWidget* parent, int largest)
    : QDialog(parent), number_(number), largest_(largest < 0 ? LargestFrameId() : largest) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(DialogText(kDialogId, 0, QStringLiteral("Frame ID")));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(DialogText(kDialogId, QStringLiteral("Please enter the frame number : ")), this));
  edit_ = new QLineEdit(QString::number(number), this);
  edit_->setObjectName(QString::number(kNumberEdit));
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  connect(buttons, &QDialogButtonBox::accepted, this, &CFrameID::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CFrameID::reject);
  layout->addWidget(buttons);
  edit_->selectAll();
}

void CFrameID::accept() {
  bool ok = false;
  const int number = edit_->text().trimmed().toInt(&ok);
  // Blank or non-numeric text fails toInt, so it gets the same range warning as a number above
  // largest_, and number_ keeps its old value.
  if (!ok || number < 0 || number > largest_) {
    plat::qt::MessageBoxRequest r;
    r.caption = QString::fromLatin1(kAppTitle);
    r.text = StringWithNumber(ids::kFrameIdRange, largest_);
    r.icon = plat::qt::BoxIcon::Warning;
    r.beep = plat::qt::Beep::Warning;
    plat::qt::CurrentPrompts().ShowMessageBox(r);
    edit_->setFocus();
    edit_->selectAll();
    return;
  }
  number_ = number;
  QDialog::accept();
}

}  // namespace motion
