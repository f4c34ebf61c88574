/*
 * Backs a dialog that erases the board, resets it or downloads a chosen file over one shared board
 * link. The constructor opens the link and the destructor closes it, so every button acts on that
 * same open link. Each action first calls the release callback, if one was given, and then reports
 * the link's status word in a message box captioned "Return Message".
 */
#include "download_test_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <thread>

#include "common/prompts.h"
#include "ide_link_host.h"

namespace studio::build {

namespace {
// Each id becomes its widget's object name as a decimal string, in the same way the dialog itself
// is named "159".
constexpr int kCloseId = 1;  // IDOK
constexpr int kEraseAllId = 1015;
constexpr int kResetId = 1018;
constexpr int kPathId = 1002;
constexpr int kDownloadId = 1043;
constexpr int kBrowseId = 1044;
constexpr char kResultCaption[] = "Return Message";
}  // namespace

CDownloadTestDlg::CDownloadTestDlg(usb::CTargetLink& link, IdeLinkHost* host, std::function<void()> releaseDevice,
                                   QWidget* parent)
    : QDialog(parent), link_(link), host_(host), releaseDevice_(std::move(releaseDevice)) {
  setObjectName(QStringLiteral("159"));
  setWindowTitle(QStringLiteral("Download Test Dialog"));
  // Auto-default is turned off for every button, so Return activates only Close, the one default
  // button, whichever button has focus.
  auto button = [this](int id, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* close = button(kCloseId, QStringLiteral("&Close"));
  // Close is the dialog's OK: Return anywhere in it closes it, and the keys start on it.
  close->setDefault(true);
  QPushButton* erase = button(kEraseAllId, QStringLiteral("Erase All"));
  QPushButton* reset = button(kResetId, QStringLiteral("Reset"));
  QPushButton* download = button(kDownloadId, QStringLiteral("Download"));
  path_ = new QLineEdit(this);
  path_->setObjectName(QString::number(kPathId));
  path_->setMinimumWidth(320);
  auto* browse = new QToolButton(this);
  browse->setObjectName(QString::number(kBrowseId));
  browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  browse->setAutoRaise(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(erase, 0, 0);
  grid->addWidget(reset, 0, 1);
  grid->addWidget(close, 0, 4);
  grid->addWidget(new QLabel(QStringLiteral("Download File :"), this), 1, 0);
  grid->addWidget(path_, 1, 1, 1, 2);
  grid->addWidget(browse, 1, 3);
  grid->addWidget(download, 1, 4);

  close->setFocus();
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(erase, &QPushButton::clicked, this, &CDownloadTestDlg::OnEraseAll);
  connect(reset, &QPushButton::clicked, this, &CDownloadTestDlg::OnReset);
  connect(download, &QPushButton::clicked, this, &CDownloadTestDlg::OnDownload);
  connect(browse, &QToolButton::clicked, this, &CDownloadTestDlg::OnBrowse);

  // The release callback is not called here; each handler calls it before it uses the link.
  link_.Open();  // without a release request
}

CDownloadTestDlg::~CDownloadTestDlg() { link_.Close(); }

void CDownloadTestDlg::ShowResult(usb::UsbStatusWord status) {
  MessageBoxRequest r;
  r.caption = QString::fromLatin1(kResultCaption);
  r.text = UsbStatusString(status);
  CurrentPrompts().ShowMessageBox(r);
}

void CDownloadTestDlg::OnEraseAll() {
  if (releaseDevice_) releaseDevice_();
  // Erase and Reset never reopen the link, so if the constructor's Open failed they return quietly
  // and show no box.
  if (!link_.IsOpen()) return;
  ShowResult(link_.SendCommand(usb::command::kErase, nullptr, 0, false));
}

void CDownloadTestDlg::OnReset() {
  if (releaseDevice_) releaseDevice_();
  if (!link_.IsOpen()) return;
  const usb::UsbStatusWord result = link_.SendCommand(usb::command::kReset, nullptr, 0, false);
  // The result box appears only after the link's reset pause has passed.
  std::this_thread::sleep_for(link_.Timings().resetPause);
  ShowResult(result);
}

void CDownloadTestDlg::OnDownload() {
  if (releaseDevice_) releaseDevice_();
  // Unlike Erase and Reset, Download opens the link again, so it can still run after the
  // constructor's Open failed.
  link_.Open();
  if (!link_.IsOpen()) return;
  int used = 0;
  usb::UsbStatusWord result = link_.DownloadFile(path_->text().toStdString(), used);
  // The host's progress is removed whatever the result, and only when a host was given.
  if (host_) host_->ProgressRemove();
  // A file that cannot be read says so, rather than showing an empty box.
  if (result == usb::status::kImageNotRead) result = usb::status::kOpenMtpFailed;
  ShowResult(result);
}

void CDownloadTestDlg::OnBrowse() {
  const QString path = CurrentPrompts().OpenFileName(QStringLiteral("Open"), QStringLiteral("All Files (*)"));
  // A cancelled file prompt returns an empty path, which leaves the typed path unchanged.
  if (!path.isEmpty()) path_->setText(path);
}

}  // namespace studio::build
