// CFileView: the File View pane. A filter box with its history, and below a
// splitter with the folder tree and the list of the folder's files that match
// the filter. A double-click opens a file; editing a row renames the file.
// The rows are files by name: a refresh keeps the highlight on the file it
// was on, and a double-click acts on the file its first click was made on.
#pragma once
#include <QListWidget>
#include <QSet>
#include <QWidget>
#include <functional>

class QFileSystemWatcher;
class QSplitter;

namespace studio {

class CHistoryComboEx;
class CViewTree;

class CFileView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFilterBoxId = 1139;
  static constexpr int kDefaultTreeHeight = 250;
  // A watched folder on another machine is compared again at least every this
  // many refreshes, for the changes made there, which its watch cannot see.
  static constexpr int kRefreshesPerForcedCompare = 10;

  explicit CFileView(QWidget* parent = nullptr);
  ~CFileView() override;

  // Opens a file in the editor.
  std::function<void(const QString& path)> openFile;
  // A file was renamed: documents showing it follow.
  std::function<void(const QString& oldPath, const QString& newPath)> fileRenamed;

  // Fills the list from `folder` (the current folder when empty) with the
  // files that match `filter`; a refresh adds only new names, at the top.
  // Returns the number of rows inserted.
  int ListFiles(const QString& folder, const QString& filter, bool refresh);
  // The timer's refresh: new files appear, files gone away disappear. It
  // costs nothing while the folder stays as it is; after a change the folder
  // is compared with the list away from the window's thread, and only the
  // rows that changed are touched.
  void Refresh();
  QString GetCurrentFolder() const;
  // The filter box's selected entry, or its edit text when none is selected.
  QString CurrentFilter() const;
  void OnFilterEntered();

  CHistoryComboEx* FilterBox() const { return filter_; }
  CViewTree* Tree() const { return tree_; }
  QListWidget* FileList() const { return list_; }
  QSplitter* Splitter() const { return splitter_; }

 signals:
  // A refresh's compare has reached the list (whether or not rows changed).
  void refreshed();

 private:
  void RebuildFilterList();
  QString PathOf(const QString& name) const;
  void OnRowEdited(QListWidgetItem* item);
  bool RenameFile(const QString& oldName, const QString& newName);
  QListWidgetItem* MakeRow(const QString& name);
  QString FolderPath(const QString& folder) const;
  void Watch(const QString& folder);
  void ApplyChanges(unsigned generation, const QStringList& added, const QStringList& removed);
  bool RenameInProgress() const;
  void OnRowDoubleClicked(QListWidgetItem* item);
  bool eventFilter(QObject* watched, QEvent* event) override;

  CHistoryComboEx* filter_;
  QSplitter* splitter_;
  CViewTree* tree_;
  QListWidget* list_;
  QFileSystemWatcher* watcher_;
  QSet<QString> listed_;  // the names of the rows
  bool ready_ = false;
  bool updatingRows_ = false;
  bool changed_ = true;      // the folder may differ from the list
  bool comparing_ = false;   // a compare runs on another thread
  unsigned generation_ = 0;  // counts full listings; a compare begun before one is stale
  bool remoteFolder_ = false;
  int quietRefreshes_ = 0;
  QString pressedName_;  // the file of the row under the last press
  QString clickedName_;  // the file of the row the last whole click was made on
};

}  // namespace studio
