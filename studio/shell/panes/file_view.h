// CFileView: the File View pane. A filter box with its history, and below a
// splitter with the folder tree and the list of the folder's files that match
// the filter. A double-click opens a file; editing a row renames the file.
#pragma once
#include <QListWidget>
#include <QWidget>
#include <functional>

class QSplitter;

namespace studio {

class CHistoryComboEx;
class CViewTree;

class CFileView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFilterBoxId = 1139;
  static constexpr int kDefaultTreeHeight = 250;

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
  void RemoveMissingFiles();
  // The timer's refresh: new files appear, files gone away disappear.
  void Refresh();
  QString GetCurrentFolder() const;
  // The filter box's selected entry, or its edit text when none is selected.
  QString CurrentFilter() const;
  void OnFilterEntered();

  CHistoryComboEx* FilterBox() const { return filter_; }
  CViewTree* Tree() const { return tree_; }
  QListWidget* FileList() const { return list_; }
  QSplitter* Splitter() const { return splitter_; }

 private:
  void RebuildFilterList();
  QString PathOf(const QString& name) const;
  void OnRowEdited(QListWidgetItem* item);
  bool RenameFile(const QString& oldName, const QString& newName);
  QListWidgetItem* MakeRow(const QString& name);

  CHistoryComboEx* filter_;
  QSplitter* splitter_;
  CViewTree* tree_;
  QListWidget* list_;
  bool ready_ = false;
  bool updatingRows_ = false;
};

}  // namespace studio
