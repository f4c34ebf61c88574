// CViewTree: the folder tree of the file view. Its roots are the file system
// root, the home folder and the mounted volumes; each folder is filled the
// first time it is expanded.
#pragma once
#include <QTreeWidget>

namespace studio {

class CViewTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CViewTree(const QString& currentFolder, QWidget* parent = nullptr);

  // The folder shown in the file list, the highlighted one; a folder taken from a selection ends in '/'.
  const QString& CurrentFolder() const { return currentFolder_; }
  // The folder to store for the next start: the one the tree was given until the
  // user picks a folder; what the tree highlighted on its own way is not stored.
  const QString& FolderToStore() const { return pickedByUser_ ? currentFolder_ : givenFolder_; }
  static QString ItemPath(const QTreeWidgetItem* item);
  // Fills an item with its sub-folders once; an item without any loses its expand button.
  void PopulateItem(QTreeWidgetItem* item);
  // Expands the tree along a folder, as far as its parts are found.
  void OpenAlong(const QString& folder);
  // Listing follows selections only once the view is ready.
  void SetReady(bool ready) { ready_ = ready; }

 signals:
  void folderSelected(const QString& folder);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QTreeWidgetItem* InsertTreeItem(QTreeWidgetItem* parent, const QString& text, const QString& path,
                                  const QIcon& icon);
  void OnSelectionChanged();

  QString currentFolder_;
  QString givenFolder_;
  bool pickedByUser_ = false;
  QTreeWidgetItem* highlightedAtPress_ = nullptr;
  bool ready_ = false;
};

}  // namespace studio
