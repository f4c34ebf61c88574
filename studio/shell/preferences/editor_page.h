// The Editor page of the preferences: parser, margins, outlining, tabs.
#pragma once
#include <QWidget>

class QCheckBox;
class QRadioButton;

namespace studio {

class CCustomEdit;

class CSubProfile1Dlg : public QWidget {
  Q_OBJECT
 public:
  explicit CSubProfile1Dlg(QWidget* parent = nullptr);

  // An empty file means the user's settings.
  // False when a value could not be written.
  bool SaveSettings(const QString& file = {});
  void LoadSettings(const QString& file);
  void SetDefaults();
  int KeepTabs() const { return keepTabs_; }

 private:
  QCheckBox* AddCheck(int id, const QString& text);
  void SetKeepTabs(int keepTabs);
  void ShowSizes(int tabSize, int indentSize);

  QCheckBox* qlParser_;
  QCheckBox* cParser_;
  QCheckBox* selectionMargin_;
  QCheckBox* lineCount_;
  QCheckBox* highlight_;
  QCheckBox* outlining_;
  QCheckBox* centerLine_;
  QRadioButton* keepTabsRadio_;
  QRadioButton* insertSpacesRadio_;
  CCustomEdit* tabSize_;
  CCustomEdit* indentSize_;
  int keepTabs_ = 1;
};

}  // namespace studio
