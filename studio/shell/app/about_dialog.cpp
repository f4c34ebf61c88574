/*
 * Builds the About box: the program's bitmap sits on the left across three rows, the version text
 * and maker notice from the string table stand beside it, and a default OK button closes the box
 * by accepting it. Each widget gets a numeric object name. The pixmap is kept in bitmap_ for the
 * dialog's lifetime.
 */
#include "app/about_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "common/string_table.h"

// The program's own bitmaps live in a static library: register them before use.
static QPixmap LoadOwnBitmap(const QString& path) {
  // Resources built into a static library are not registered by themselves; without this, the ":/"
  // path finds nothing and the pixmap is null.
  Q_INIT_RESOURCE(studio);
  return QPixmap(path);
}

namespace studio {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), bitmap_(LoadOwnBitmap(QStringLiteral(":/bitmaps/319.png"))) {
  setObjectName(QStringLiteral("8606"));
  setWindowTitle(QStringLiteral("About BrisStudio"));
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("1065"));
  picture->setPixmap(bitmap_);
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* version = new QLabel(LoadString(ids::kVersionText), this);
  version->setObjectName(QStringLiteral("1021"));
  auto* notice = new QLabel(LoadString(ids::kMakerNotice), this);
  notice->setObjectName(QStringLiteral("1018"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  // Enter presses OK.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* grid = new QGridLayout(this);
  // The picture spans rows 0 to 2 of column 0, so the two texts and the button stand to its right.
  grid->addWidget(picture, 0, 0, 3, 1);
  grid->addWidget(version, 0, 1);
  grid->addWidget(notice, 1, 1);
  grid->addWidget(ok, 2, 2, Qt::AlignBottom);
  // Only column 1 takes extra width, so the texts widen while the button stays at the right edge.
  grid->setColumnStretch(1, 1);
}

}  // namespace studio
