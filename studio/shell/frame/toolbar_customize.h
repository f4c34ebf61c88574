// Customize (command 126): which buttons each toolbar carries and in what
// order, and up to ten user toolbars, kept in the settings store and laid out
// again at start-up.
#pragma once
#include <QDialog>
#include <QList>
#include <QString>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QToolBar;

namespace studio {

class CMainFrame;

// One toolbar's customisable content.
struct ToolbarContent {
  int controlId = 0;
  QString title;
  std::vector<int> buttons;  // command numbers, 0 a separator
};

class ToolbarCustomizer {
 public:
  static constexpr int kFirstUserBarId = 0xE828;
  static constexpr int kUserBarCount = 10;

  explicit ToolbarCustomizer(CMainFrame& frame);
  CMainFrame& Frame() const { return frame_; }

  // Every toolbar of the frame, the built-in ones first.
  QList<QToolBar*> ToolBars() const;
  ToolbarContent Content(QToolBar* bar) const;
  // The buttons a bar is created with: a built-in bar's own, none for a user bar.
  std::vector<int> DefaultButtons(const QToolBar* bar) const;
  // Fills a bar with the buttons given, the customize button last.
  void SetButtons(QToolBar* bar, const std::vector<int>& buttons);
  // A new user toolbar, docked at the top; null when all ten exist.
  QToolBar* AddUserToolBar(const QString& title);
  void RemoveUserToolBar(QToolBar* bar);

  // The settings store's record of every bar, and its reading back.
  void Save() const;
  void Restore();

 private:
  CMainFrame& frame_;
};

class CCustomizeDlg : public QDialog {
  Q_OBJECT
 public:
  CCustomizeDlg(ToolbarCustomizer& customizer, QWidget* parent = nullptr);

  QListWidget* BarList() const { return bars_; }
  QListWidget* ButtonList() const { return buttons_; }
  void SelectBar(int row);
  // New user toolbar of the name typed in the name field.
  void NewToolBar(const QString& title);
  void DeleteToolBar();
  void MoveButton(int step);
  // Gives the selected bar back its default buttons.
  void ResetBar();

 private:
  void FillButtons();
  void ApplyButtons();

  ToolbarCustomizer& customizer_;
  QListWidget* bars_;
  QListWidget* buttons_;
  bool filling_ = false;
};

void InstallToolbarCustomize(CMainFrame& frame);

}  // namespace studio
