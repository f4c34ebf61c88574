#include "panes/folder_tree.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QScrollBar>
#include <QStorageInfo>

namespace studio {
namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

QString WithSlash(QString folder) {
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

// Volumes the user mounted: removable media and network shares, not the
// system's own file systems.
bool IsUserVolume(const QStorageInfo& volume) {
  const QString root = volume.rootPath();
  return volume.isValid() && volume.isReady() &&
         (root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/mnt/")) ||
          root.startsWith(QStringLiteral("/run/media/")));
}

}  // namespace

CViewTree::CViewTree(const QString& currentFolder, QWidget* parent)
    : QTreeWidget(parent), currentFolder_(currentFolder), givenFolder_(currentFolder) {
  setObjectName(QStringLiteral("CViewTree"));
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setIndentation(10);  // deep folders stay readable in a narrow pane
  const QFileIconProvider icons;
  InsertTreeItem(nullptr, QStringLiteral("/"), QStringLiteral("/"), icons.icon(QFileIconProvider::Drive));
  const QString home = QDir::homePath();
  if (home != QStringLiteral("/"))
    InsertTreeItem(nullptr, QDir(home).dirName(), WithSlash(home), QIcon::fromTheme(QStringLiteral("user-home"), icons.icon(QFileIconProvider::Folder)));
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!IsUserVolume(volume)) continue;
    const QString name = volume.displayName().isEmpty() ? volume.rootPath() : volume.displayName();
    InsertTreeItem(nullptr, name, WithSlash(volume.rootPath()), icons.icon(QFileIconProvider::Drive));
  }
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PopulateItem(item);
    QApplication::restoreOverrideCursor();
    if (item->childCount() > 0 && currentItem() != item) setCurrentItem(item);
  });
  connect(this, &QTreeWidget::currentItemChanged, this, &CViewTree::OnSelectionChanged);
  // A click on the folder already highlighted lists it again; one on another
  // folder lists it through the change of selection.
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (!ready_ || item != highlightedAtPress_ || item != currentItem()) return;
    pickedByUser_ = true;
    emit folderSelected(currentFolder_);
  });
  OpenAlong(currentFolder_);
}

QString CViewTree::ItemPath(const QTreeWidgetItem* item) { return item ? item->data(0, kPathRole).toString() : QString(); }

QTreeWidgetItem* CViewTree::InsertTreeItem(QTreeWidgetItem* parent, const QString& text, const QString& path,
                                           const QIcon& icon) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  item->setText(0, text);
  item->setIcon(0, icon);
  item->setData(0, kPathRole, path);
  item->setToolTip(0, path);
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

void CViewTree::PopulateItem(QTreeWidgetItem* item) {
  if (item->data(0, kFilledRole).toBool()) return;
  item->setData(0, kFilledRole, true);
  const QIcon folder = QFileIconProvider().icon(QFileIconProvider::Folder);
  const QDir dir(ItemPath(item));
  // Hidden folders are listed too: a folder whose every sub-folder is hidden still shows them.
  const QStringList names =
      dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QString& name : names) InsertTreeItem(item, name, WithSlash(dir.filePath(name)), folder);
  if (names.isEmpty()) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void CViewTree::OpenAlong(const QString& folder) {
  const QString target = WithSlash(QDir::cleanPath(folder));
  // The root whose path is the longest start of the folder.
  QTreeWidgetItem* item = nullptr;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = topLevelItem(i);
    const QString path = ItemPath(root);
    if (target.startsWith(path) && (!item || path.size() > ItemPath(item).size())) item = root;
  }
  if (!item) return;
  setCurrentItem(item);
  const QStringList parts = target.mid(ItemPath(item).size()).split(u'/', Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    PopulateItem(item);
    QTreeWidgetItem* found = nullptr;
    for (int c = 0; c < item->childCount() && !found; ++c)
      if (item->child(c)->text(0) == part) found = item->child(c);
    if (!found) continue;  // a missing part is skipped; the next is looked for at the same level
    item->setExpanded(true);
    item = found;
  }
  setCurrentItem(item);
  scrollToItem(item);
  horizontalScrollBar()->setValue(0);  // names start at the left edge, not the deepest one
}

void CViewTree::mousePressEvent(QMouseEvent* event) {
  highlightedAtPress_ = currentItem();
  QTreeWidget::mousePressEvent(event);
}

void CViewTree::OnSelectionChanged() {
  QTreeWidgetItem* item = currentItem();
  if (!item) return;
  // The highlighted folder is the one listed, also where opening the tree
  // stopped short of a folder that does not exist.
  currentFolder_ = ItemPath(item);
  if (!ready_) return;
  pickedByUser_ = true;
  emit folderSelected(currentFolder_);
}

}  // namespace studio
