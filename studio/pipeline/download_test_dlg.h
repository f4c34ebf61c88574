// CDownloadTestDlg (dialog 159): erase the board, reset it, or download any
// .MTP file. It holds the board link open from its opening to its end.
#pragma once
#include <QDialog>
#include <functional>

#include "usb/target_link.h"

class QLineEdit;

namespace studio::build {

class IdeLinkHost;

class CDownloadTestDlg : public QDialog {
  Q_OBJECT
 public:
  // `releaseDevice` asks the motion editor to let go of the board.
  CDownloadTestDlg(usb::CTargetLink& link, IdeLinkHost* host, std::function<void()> releaseDevice,
                   QWidget* parent = nullptr);
  ~CDownloadTestDlg() override;  // closes the link

  void OnEraseAll();
  void OnReset();
  void OnDownload();
  void OnBrowse();
  QLineEdit* PathEdit() const { return path_; }

 private:
  void ShowResult(usb::UsbStatusWord status);

  usb::CTargetLink& link_;
  IdeLinkHost* host_;
  std::function<void()> releaseDevice_;
  QLineEdit* path_;
};

}  // namespace studio::build
