// QuiverW: the library manager's one dialog. The user opens or creates a
// library, browses folders for object files, adds them as modules, extracts
// and deletes modules; the module lists show each module's sizes and publics.
#pragma once
#include <QDialog>
#include <QString>

#include "objlib/library_manager.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace quiver {

class QuiverWindow : public QDialog {
  Q_OBJECT

 public:
  // Message boxes and the Open dialog go through the shared prompts.
  // `startFolder` empty: the root of the current folder's file system.
  explicit QuiverWindow(const QString& startFolder = {}, QWidget* parent = nullptr);

  // Opens (or creates) the library at `path`, as after the Open dialog.
  void OpenLibrary(const QString& path);
  const QString& CurrentFolder() const { return currentFolder_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void OnOpen();
  void OnAdd();
  void OnExtract();
  void OnDelete();
  void OnAbout();
  void OnModuleSelected();
  void OnObjectSelected();
  void OnFolderActivated();
  void OnDriveSelected(int index);

  void SetCurrentFolder(const QString& folder);
  void FillFolderLists();
  void FillFolderList();
  void FillModuleLists();
  void DisableActions();

  objlib::LibraryManager engine_;
  QString currentFolder_;
  QString libraryPath_;
  QString libraryFolder_;
  bool libraryOpen_ = false;
  bool justCreated_ = false;

  QLabel* libraryLabel_ = nullptr;  // 1018
  QLabel* folderLabel_ = nullptr;   // 1000
  QListWidget* modules_ = nullptr;  // 1007
  QListWidget* objects_ = nullptr;  // 1009
  QListWidget* details_ = nullptr;  // 1012
  QListWidget* folders_ = nullptr;  // 1013
  QComboBox* drives_ = nullptr;     // 1014
  QPushButton* add_ = nullptr;      // 1008
  QPushButton* extract_ = nullptr;  // 1010
  QPushButton* delete_ = nullptr;   // 1011
};

// The About dialog (100).
class QuiverAbout : public QDialog {
 public:
  explicit QuiverAbout(QWidget* parent);
};

// The program icon, drawn rather than loaded.
QIcon ProgramIcon();

}  // namespace quiver
