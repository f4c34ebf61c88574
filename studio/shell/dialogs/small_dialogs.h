// The IDE's small modal and modeless dialogs: overwrite and reload
// questions, go to line, and a one-line notice.
#pragma once
#include <QDialog>

class QLabel;

namespace studio {

class CCustomEdit;

inline constexpr char kOverwriteConfirmCaption[] = "Overwrite Confirm Dialog";

// Dialog 8608: whether to remove a file's write protection (string 1029). Yes accepts.
class COverwriteDlg : public QDialog {
  Q_OBJECT
 public:
  explicit COverwriteDlg(const QString& fileName, QWidget* parent = nullptr);
};

enum class ReloadChoice { Yes = 1, YesAll = 2, No = 3, NoToAll = 4 };

// Dialog 152: whether to reload a file changed on disk.
class CReloadConfirmDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CReloadConfirmDlg(const QString& text, QWidget* parent = nullptr);
  ReloadChoice Result() const { return result_; }

 protected:
  void reject() override;

 private:
  void End(ReloadChoice choice, bool ok);
  ReloadChoice result_ = ReloadChoice::Yes;
};

// Dialog 139: go to line. The line is kept within 1..line count whichever
// way the dialog is left.
class CGoToDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CGoToDlg(int lineCount, QWidget* parent = nullptr);
  int Line() const { return line_; }
  CCustomEdit* Edit() const { return edit_; }

 public slots:
  void accept() override;

 private:
  int lineCount_;
  int line_ = 0;
  CCustomEdit* edit_;
};

// Dialog 330: a modeless one-line notice without a caption.
class CInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CInfoDlg(const QString& text, QWidget* parent = nullptr);
};

}  // namespace studio
