// The Terminal Window page of the preferences: the terminal's size and the
// folders and names of the debug output and input files.
#pragma once
#include <QWidget>

class QLabel;

namespace studio {

class CCustomEdit;

class CSubProfile4Dlg : public QWidget {
  Q_OBJECT
 public:
  explicit CSubProfile4Dlg(QWidget* parent = nullptr);

  // Always to the user's settings: a settings file never holds the terminal's values.
  void SaveSettings();
  void LoadSettings(const QString& file);
  // The two numbers as the dialog's Set Default puts them.
  void SetNumbers(const QString& maxLine, const QString& maxChar);

 private:
  void ChooseFolder(unsigned titleId, QLabel* label);

  CCustomEdit* maxLine_;
  CCustomEdit* maxChar_;
  QLabel* outPath_;
  CCustomEdit* outName_;
  QLabel* inPath_;
  CCustomEdit* inName_;
};

}  // namespace studio
