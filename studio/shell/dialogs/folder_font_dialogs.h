// The folder browser and the font dialog, shown through the prompts so that
// tests can answer them.
#pragma once
#include <QString>

#include "settings/log_font.h"

namespace studio {

class CFolderDialog {
 public:
  CFolderDialog(const QString& title, const QString& initialFolder) : title_(title), initial_(initialFolder) {}
  // 1 (OK) with a folder, 2 (Cancel), or -1 for a choice without a file-system path.
  int DoModal();
  const QString& Folder() const { return folder_; }

 private:
  QString title_;
  QString initial_;
  QString folder_;
};

class CFontSelDlg {
 public:
  // Opens at `pointSizeTenths` when it is above 0, else at the font's height.
  explicit CFontSelDlg(const LogFont& initial, int pointSizeTenths = 0)
      : font_(initial), pointSizeTenths_(pointSizeTenths) {}
  void SetCaption(const QString& caption) { caption_ = caption; }
  void SetFixedPitchOnly(bool only) { fixedPitchOnly_ = only; }
  // 1 (OK) or 2 (Cancel); on OK Font() and PointSizeTenths() hold the choice.
  int DoModal();
  const LogFont& Font() const { return font_; }
  int PointSizeTenths() const { return pointSizeTenths_; }

 private:
  LogFont font_;
  QString caption_ = QStringLiteral("Font");
  bool fixedPitchOnly_ = false;
  int pointSizeTenths_ = 0;
};

}  // namespace studio
