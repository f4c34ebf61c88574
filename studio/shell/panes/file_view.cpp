#include "panes/file_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QThreadPool>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "common/file_helpers.h"
#include "common/message_box.h"
#include "dialogs/history_combo.h"
#include "editor/file_status.h"
#include "panes/file_filter.h"
#include "panes/folder_scan.h"
#include "panes/folder_tree.h"
#include "settings/profile_store.h"

namespace studio {
namespace {

const QString kPreference = QStringLiteral("Preference");
const QString kHistoryPrefix = QStringLiteral("ExtName");
const QString kTreeHeight = QStringLiteral("SplitCtrl Top");
constexpr int kNameRole = Qt::UserRole;

// A folder that other machines may change: a watch here sees none of their changes.
bool IsNetworkFolder(const QString& folder) {
  struct statfs fs {};
  if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0) return false;
  constexpr unsigned long kNetworkKinds[] = {0x6969 /* NFS */,         0x517B /* SMB */,   0xFF534D42 /* CIFS */,
                                              0xFE534D42 /* SMB2 */,    0x65735546 /* FUSE */, 0x73757245 /* Coda */,
                                              0x5346414F /* AFS */,     0x01021997 /* 9P */};
  for (unsigned long kind : kNetworkKinds)
    if (static_cast<unsigned long>(fs.f_type) == kind) return true;
  return false;
}

// Moves a file to a new name, never over another file.
bool MoveWithoutReplacing(const QString& from, const QString& to) {
  const QByteArray a = from.toLocal8Bit(), b = to.toLocal8Bit();
  // A name that differs only in case may be the same file on a case-blind volume.
  if (editor::NameOneFile(from, to)) return std::rename(a.constData(), b.constData()) == 0;
  if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that kind of rename: check, then move.
  return !QFileInfo::exists(to) && std::rename(a.constData(), b.constData()) == 0;
}

}  // namespace

CFileView::CFileView(QWidget* parent)
    : QWidget(parent),
      filter_(new CHistoryComboEx(this)),
      splitter_(new QSplitter(Qt::Vertical, this)),
      tree_(new CViewTree(CProfileStore().GetActiveFolder(), splitter_)),
      list_(new QListWidget(splitter_)),
      watcher_(new QFileSystemWatcher(this)) {
  setObjectName(QStringLiteral("CFileView"));
  filter_->setObjectName(QString::number(kFilterBoxId));
  splitter_->setObjectName(QStringLiteral("splitter"));
  list_->setObjectName(QStringLiteral("CFileListCtrl"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  // Rows of one height are laid out without measuring each of a long list.
  list_->setUniformItemSizes(true);
  splitter_->addWidget(tree_);
  splitter_->addWidget(list_);
  splitter_->setChildrenCollapsible(false);
  const int treeHeight = CProfileStore().GetInt(kPreference, kTreeHeight, kDefaultTreeHeight);
  splitter_->setSizes({std::max(0, treeHeight), 200});
  setFocusProxy(list_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(filter_);
  layout->addWidget(splitter_, 1);

  filter_->SetLimit(10);
  filter_->LoadHistory(kHistoryPrefix, kPreference);
  RebuildFilterList();

  connect(filter_, &CHistoryComboEx::Entered, this, &CFileView::OnFilterEntered);
  connect(filter_, QOverload<int>::of(&QComboBox::activated), this,
          [this](int index) { ListFiles(QString(), filter_->itemText(index), false); });
  connect(tree_, &CViewTree::folderSelected, this, [this](const QString& folder) {
    ListFiles(folder, CurrentFilter(), false);
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, &CFileView::OnRowDoubleClicked);
  list_->viewport()->installEventFilter(this);
  connect(list_, &QListWidget::itemChanged, this, &CFileView::OnRowEdited);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { changed_ = true; });

  ready_ = true;
  tree_->SetReady(true);
  ListFiles(QString(), filter_->itemText(0), false);
}

CFileView::~CFileView() {
  const CProfileStore store;
  store.WriteInt(kPreference, kTreeHeight, tree_->height());
  filter_->SaveHistory();
  store.SetActiveFolder(tree_->FolderToStore());
}

QString CFileView::GetCurrentFolder() const { return tree_->CurrentFolder(); }

QString CFileView::CurrentFilter() const {
  const int index = filter_->currentIndex();
  if (index >= 0 && filter_->itemText(index) == filter_->currentText()) return filter_->itemText(index);
  return filter_->currentText();
}

QString CFileView::PathOf(const QString& name) const { return FolderPath(QString()) + name; }

QString CFileView::FolderPath(const QString& folder) const {
  QString path = folder.isEmpty() ? GetCurrentFolder() : folder;
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}

QListWidgetItem* CFileView::MakeRow(const QString& name) {
  auto* item = new QListWidgetItem(name);
  item->setData(kNameRole, name);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  item->setToolTip(name);
  listed_.insert(name);
  return item;
}

void CFileView::Watch(const QString& folder) {
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  // Without a watch (no such folder, no watches left) every refresh compares.
  watcher_->addPath(folder);
  remoteFolder_ = IsNetworkFolder(folder);
}

int CFileView::ListFiles(const QString& folder, const QString& filter, bool refresh) {
  if (!ready_) return 0;
  updatingRows_ = true;
  const QString from = FolderPath(folder);
  if (!refresh) {
    list_->clear();
    listed_.clear();
    ++generation_;
    Watch(from);
    changed_ = false;
  }
  int inserted = 0;
  for (const QString& name : MatchingFiles(from, FilterPattern(filter))) {
    // Exact names: a new ab.brb appears even beside an ab.brb.bak.
    if (refresh && listed_.contains(name)) continue;
    list_->insertItem(inserted++, MakeRow(name));
  }
  updatingRows_ = false;
  return inserted;
}

bool CFileView::RenameInProgress() const {
  // Its editor sits on the list's viewport.
  const QWidget* focus = QApplication::focusWidget();
  return focus && focus->parentWidget() == list_->viewport();
}

void CFileView::Refresh() {
  if (!ready_ || comparing_ || RenameInProgress()) return;
  const bool watched = !watcher_->directories().isEmpty();
  if (watched && !changed_ && (!remoteFolder_ || ++quietRefreshes_ < kRefreshesPerForcedCompare)) return;
  quietRefreshes_ = 0;
  changed_ = false;
  comparing_ = true;
  QPointer<CFileView> self(this);
  QThreadPool::globalInstance()->start([self, folder = FolderPath(QString()), pattern = FilterPattern(CurrentFilter()),
                                        listed = listed_, generation = generation_] {
    const FolderChanges changes = CompareFolder(folder, pattern, listed);
    // Back on the window's thread, and only while the pane still exists.
    QMetaObject::invokeMethod(
        qApp, [self, generation, changes] {
          if (self) self->ApplyChanges(generation, changes.added, changes.removed);
        },
        Qt::QueuedConnection);
  });
}

void CFileView::ApplyChanges(unsigned generation, const QStringList& added, const QStringList& removed) {
  comparing_ = false;
  if (generation != generation_) return;  // a full listing has replaced the rows meanwhile
  if (RenameInProgress()) {
    changed_ = true;
    return;
  }
  // The highlight stays on its file: a row removed would hand it to the row
  // below, another file, now under the pointer.
  const QListWidgetItem* current = list_->currentItem();
  const QString currentName = current ? current->data(kNameRole).toString() : QString();
  const bool highlighted = current && current->isSelected();
  updatingRows_ = true;
  if (!removed.isEmpty()) {
    const QSet<QString> gone(removed.cbegin(), removed.cend());
    for (int row = list_->count() - 1; row >= 0; --row) {
      const QString name = list_->item(row)->data(kNameRole).toString();
      if (!gone.contains(name)) continue;
      delete list_->takeItem(row);
      listed_.remove(name);
    }
  }
  int inserted = 0;
  for (const QString& name : added) {
    if (!listed_.contains(name)) list_->insertItem(inserted++, MakeRow(name));
  }
  if (!removed.isEmpty()) {
    QListWidgetItem* keep = nullptr;
    for (int row = 0; listed_.contains(currentName) && row < list_->count() && !keep; ++row)
      if (list_->item(row)->data(kNameRole).toString() == currentName) keep = list_->item(row);
    list_->setCurrentItem(keep, keep && highlighted ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Clear);
  }
  updatingRows_ = false;
  emit refreshed();
}

// A double-click acts on the file its first click was made on: when the list
// changed between the two clicks and another file's row came under the
// pointer, nothing opens. A row whose file has gone since the list was
// compared is dropped by a refresh instead of being opened.
void CFileView::OnRowDoubleClicked(QListWidgetItem* item) {
  const QString name = item->data(kNameRole).toString();
  if (name != clickedName_) return;
  const QString path = PathOf(name);
  if (!QFileInfo::exists(path)) {
    changed_ = true;
    Refresh();
    return;
  }
  if (openFile) openFile(path);
}

bool CFileView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      const QListWidgetItem* row = list_->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      pressedName_ = row ? row->data(kNameRole).toString() : QString();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      clickedName_ = pressedName_;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The stored history, top entry first, as the filter box lists it reversed.
void CFileView::RebuildFilterList() {
  QStringList stored;
  for (int i = filter_->count() - 1; i >= 0; --i) stored << filter_->itemText(i);
  const QStringList entries = studio::RebuildFilterList(stored);
  filter_->ClearHistory(true);
  for (auto it = entries.crbegin(); it != entries.crend(); ++it) filter_->AddToTop(*it);
  // Written back at once, so that an abnormal end loses nothing.
  filter_->SaveHistory();
}

void CFileView::OnFilterEntered() {
  const QString text = filter_->lineEdit()->text();
  filter_->SaveHistory();
  filter_->clear();
  filter_->LoadHistory(kHistoryPrefix, kPreference);
  RebuildFilterList();
  const int typed = filter_->findText(text.trimmed(), Qt::MatchFixedString);
  if (typed >= 0) filter_->setCurrentIndex(typed);
  ListFiles(QString(), text, false);
}

void CFileView::OnRowEdited(QListWidgetItem* item) {
  if (updatingRows_) return;
  const QString oldName = item->data(kNameRole).toString();
  const QString newName = item->text();
  updatingRows_ = true;
  if (newName == oldName || !RenameFile(oldName, newName)) {
    item->setText(oldName);
  } else {
    item->setData(kNameRole, newName);
    item->setToolTip(newName);
    listed_.remove(oldName);
    listed_.insert(newName);
  }
  updatingRows_ = false;
}

bool CFileView::RenameFile(const QString& oldName, const QString& newName) {
  const QString from = PathOf(oldName);
  const QString to = PathOf(newName);
  if (!IsPlainFileName(newName) || !MoveWithoutReplacing(from, to)) {
    MessageBoxFmt(1018);
    return false;
  }
  if (fileRenamed) fileRenamed(from, to);
  return true;
}

}  // namespace studio
