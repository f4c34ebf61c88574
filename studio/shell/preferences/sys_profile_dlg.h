// CSysProfileDlg: the Preferences dialog. Four pages (Editor, Fonts, Colors,
// Terminal Window), Set Default, OK, Cancel, and Save and Load of ".set" files.
#pragma once
#include <QDialog>
#include <functional>
#include <vector>

#include "settings/log_font.h"

class QTabWidget;

namespace studio {

struct ColourModel;
struct EnumeratedFont;
class CMainFrame;
class CSubProfile1Dlg;
class CSubProfile2Dlg;
class CSubProfile3Dlg;
class CSubProfile4Dlg;

class CSysProfileDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kFirstTabId = 303;

  CSysProfileDlg(const LogFont& editorFont, std::function<void(const LogFont&)> applyFont, ColourModel& colours,
                 const std::vector<EnumeratedFont>& fonts, int pixelsPerInch, QWidget* parent = nullptr);

  // The settings file a Save path names: ".set" is added unless it ends so.
  static QString SettingsFilePath(const QString& chosen);

  void OnClickOk();
  void OnClickCancel();
  void OnSetDefault();
  void OnSave();
  void OnLoad();

  int CurrentTabId() const;
  CSubProfile1Dlg* EditorPage() const { return editor_; }
  CSubProfile2Dlg* FontPage() const { return font_; }
  CSubProfile3Dlg* ColourPage() const { return colour_; }
  CSubProfile4Dlg* TerminalPage() const { return terminal_; }

 protected:
  void reject() override;

 private:
  QTabWidget* tabs_;
  CSubProfile1Dlg* editor_;
  CSubProfile2Dlg* font_;
  CSubProfile3Dlg* colour_;
  CSubProfile4Dlg* terminal_;
};

// Tools > Preference...: runs the dialog over the frame; on OK every open
// editor takes the stored preferences. Returns 1 (OK) or 2 (Cancel).
int RunPreferencesDialog(CMainFrame& frame);

}  // namespace studio
