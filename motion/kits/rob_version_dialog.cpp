/*
 * Asks which version of the robot kit is built, with a picture above each version button and a box
 * to always use version 2. A picture comes from the resource pack when it has one, otherwise from
 * the program folder. The dialog ends only through done() with the pressed button's control
 * number, which is what exec returns. Ticking the box disables version 1, and the caller reads the
 * box through AlwaysVersion2 afterwards.
 */
#include "kits/rob_version_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "common/motion_paths.h"
#include "common/motion_strings.h"
#include "common/resource_pack.h"

namespace motion {

CRobVersion::CRobVersion(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(DialogText(kDialogId, 0, QStringLiteral("Choose Version")));
  auto* grid = new QGridLayout(this);
  const char* files[2] = {"BMP\\ROB1.bmp", "BMP\\ROB2.bmp"};
  // The pack's pictures carry its own words; without a pack the shipped ones stand.
  const char* packed[2] = {"ROB1", "ROB2"};
  const int pictureIds[2] = {kPicture1, kPicture2};
  for (int i = 0; i < 2; ++i) {
    pictures_[i] = new QLabel(this);
    pictures_[i]->setObjectName(QString::number(pictureIds[i]));
    pictures_[i]->setAlignment(Qt::AlignCenter);
    // A missing picture leaves the frame empty.
    QPixmap picture = PackPicture(QString::fromLatin1(packed[i]));
    // The program-folder file is tried only when the pack gives no picture.
    if (picture.isNull()) picture = QPixmap(ProgramFolderPath(QString::fromLatin1(files[i])));
    if (!picture.isNull()) pictures_[i]->setPixmap(picture);
    grid->addWidget(pictures_[i], 0, i);
  }
  version1_ = new QPushButton(DialogText(kDialogId, kVersion1, QStringLiteral("Version 1")), this);
  version1_->setObjectName(QString::number(kVersion1));
  // As the default button, version 1 is the one Enter presses while it is enabled.
  version1_->setDefault(true);
  version2_ = new QPushButton(DialogText(kDialogId, kVersion2, QStringLiteral("Version 2")), this);
  version2_->setObjectName(QString::number(kVersion2));
  always_ = new QCheckBox(DialogText(kDialogId, kAlwaysVersion2, QStringLiteral("Always Version 2")), this);
  always_->setObjectName(QString::number(kAlwaysVersion2));
  grid->addWidget(version1_, 1, 0);
  grid->addWidget(version2_, 1, 1);
  grid->addWidget(always_, 2, 0, 1, 2);

  // With the box ticked, only version 2 can end the dialog, so the two answers cannot contradict
  // each other.
  connect(always_, &QCheckBox::toggled, this, [this](bool ticked) { version1_->setEnabled(!ticked); });
  connect(version1_, &QPushButton::clicked, this, [this] { EndWith(kVersion1); });
  connect(version2_, &QPushButton::clicked, this, [this] { EndWith(kVersion2); });
}

bool CRobVersion::AlwaysVersion2() const { return always_->isChecked(); }

void CRobVersion::closeEvent(QCloseEvent* event) {
  // Only a version button ends the dialog.
  if (result() == 0) event->ignore();
}

// For example, the version 2 button makes exec return 1517; both codes are non-zero, so closeEvent
// lets the close through.
void CRobVersion::EndWith(int code) { done(code); }

}  // namespace motion
