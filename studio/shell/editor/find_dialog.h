// The modeless Find and Replace dialog of a source view. It keeps no search
// of its own: every button hands the view what the user entered.
#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace editor {

struct SearchRequest {
  QString text;
  QString replacement;
  bool matchCase = false;
  bool wholeWord = false;
  bool down = true;
};

class CFindDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CFindDialog(QWidget* parent = nullptr);

  // Shows the dialog for finding or, with `replace`, for replacing too,
  // with `text` in its find box.
  void Open(bool replace, const QString& text);
  bool ReplaceMode() const { return replaceMode_; }
  SearchRequest Request() const;

 signals:
  void findNext(const editor::SearchRequest& request);
  void replaceOne(const editor::SearchRequest& request);
  void replaceAll(const editor::SearchRequest& request);

 private:
  void UpdateButtons();

  bool replaceMode_ = false;
  QLineEdit* findWhat_;
  QLineEdit* replaceWith_;
  QCheckBox* matchCase_;
  QCheckBox* wholeWord_;
  QRadioButton* up_;
  QRadioButton* down_;
  QWidget* replaceRow_;
  QWidget* direction_;
  QPushButton* findNextButton_;
  QPushButton* replaceButton_;
  QPushButton* replaceAllButton_;
};

}  // namespace editor
