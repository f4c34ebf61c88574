/*
 * Builds and runs the library manager's dialog. The constructor places fixed controls in dialog
 * units measured on the dialog's font, then fills the drive and folder lists. The drive, folder
 * and object lists stay disabled until OpenLibrary succeeds. Every library operation goes through
 * engine_, which reports failures through ShowMessage, and after each change FillModuleLists
 * rebuilds the module and detail lists from the engine's directory. The ADD, EXTract and Delete
 * buttons follow the user's selections only: refills made by the program run under QSignalBlocker,
 * and DisableActions clears all three whenever a selection moves to another list.
 */
#include "quiver_window.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include "folder_lists.h"
#include "objlib/library_texts.h"
#include "platform_qt/prompts.h"

namespace quiver {
namespace {

// Dialog units measured on the dialog's font, as dialog templates are laid
// out: a quarter of the average letter width across, an eighth of the line
// height down. A wider substitute font widens the dialog with it.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Dividing the 52 letters' width by 26 gives twice the average letter width, and (n+1)/2
    // halves it, rounding up; for example, 364 pixels give 14, then 7.
    baseX_ = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    baseY_ = metrics.height();
  }
  QRect operator()(int x, int y, int w, int h) const {
    // Each edge is truncated on its own; with baseX_ 7 and baseY_ 16, a control 36 units wide and
    // 15 tall becomes 63 by 30 pixels.
    return QRect(x * baseX_ / 4, y * baseY_ / 8, w * baseX_ / 4, h * baseY_ / 8);
  }

 private:
  int baseX_ = 6;
  int baseY_ = 13;
};

QFont DialogFont() { return QFont(QStringLiteral("Arial"), 8); }

template <typename W>
W* Place(QWidget* parent, W* widget, int id, QRect where) {
  widget->setParent(parent);
  // Id 0 leaves fixed captions unnamed; any other id becomes the object name that findChild looks
  // up, as the tests do.
  if (id != 0) widget->setObjectName(QString::number(id));
  widget->setGeometry(where);
  return widget;
}

QLabel* Label(QWidget* parent, const QString& text, int id, QRect where) {
  QLabel* label = Place(parent, new QLabel(text), id, where);
  // A fixed caption keeps all its text even when the font runs wider than the layout's.
  if (id == 0 && label->sizeHint().width() > where.width()) label->resize(label->sizeHint().width(), where.height());
  return label;
}

QPushButton* Button(QWidget* parent, const QString& text, int id, QRect where) {
  return Place(parent, new QPushButton(text), id, where);
}

QListWidget* List(QWidget* parent, int id, QRect where, bool sorted) {
  auto* list = Place(parent, new QListWidget, id, where);
  // The object and folder lists sort themselves. The module and detail lists keep insertion order,
  // which the detail list needs so that each module's lines stay under its name.
  list->setSortingEnabled(sorted);
  return list;
}

void ShowMessage(const QString& text) {
  plat::qt::CurrentPrompts().ShowMessageBox(
      {QStringLiteral("Quiver32"), text, plat::qt::BoxIcon::Warning, plat::qt::BoxButtons::Ok});
}

// Latin and Narrow convert in opposite directions through UTF-8, between the engine's std::string
// names and the widgets' QStrings.
QString Latin(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string Narrow(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

QIcon ProgramIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor spines[] = {QColor(0x2f, 0x5d, 0x8a), QColor(0x8a, 0x3b, 0x2f), QColor(0x3b, 0x7a, 0x3b)};
  for (int i = 0; i < 3; ++i) {
    p.setBrush(spines[i]);
    p.setPen(Qt::black);
    // Three bars 7 pixels wide, 9 pixels apart. The middle one (i = 1) starts 3 pixels lower and
    // is 3 pixels shorter, so all three end at y 28.
    p.drawRect(4 + i * 9, 4 + (i % 2) * 3, 7, 24 - (i % 2) * 3);
  }
  return QIcon(pixmap);
}

QuiverAbout::QuiverAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("100"));
  setWindowTitle(QStringLiteral("About QuiverW32"));
  setFont(DialogFont());
  const DialogUnits Dlu(font());
  // The size is fixed in dialog units, so a wider font enlarges the dialog, but the user cannot
  // resize it.
  setFixedSize(Dlu(0, 0, 202, 53).size());
  auto* icon = Place(this, new QLabel, 128, Dlu(8, 8, 21, 20));
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  Label(this, QStringLiteral("Varnek Library Manager Version 6.01"), 0, Dlu(35, 5, 146, 8))->setAlignment(Qt::AlignCenter);
  Label(this, QStringLiteral("Object libraries for the linker"), 0, Dlu(30, 15, 165, 7))->setAlignment(Qt::AlignCenter);
  QPushButton* ok = Button(this, QStringLiteral("OK"), 1, Dlu(130, 35, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QuiverWindow::QuiverWindow(const QString& startFolder, QWidget* parent)
    : QDialog(parent), engine_([](const std::string& text) { ShowMessage(Latin(text)); }) {
  setObjectName(QStringLiteral("102"));
  setWindowTitle(QStringLiteral("QuiverW"));
  setWindowIcon(ProgramIcon());
  setFont(DialogFont());
  setFixedSize(DialogUnits(font())(0, 0, 630, 351).size());
  BuildControls();

  for (const QString& root : DriveRoots()) drives_->addItem(root);
  // An empty startFolder means the root of the volume that holds the process's current folder.
  SetCurrentFolder(startFolder.isEmpty() ? DriveRootOf(QDir::currentPath()) : startFolder);
  folders_->clear();
  // Only the folder list is filled here; the object list stays empty until a library opens.
  folders_->addItems(SubfolderEntries(currentFolder_));
  folderLabel_->setText(currentFolder_);
  drives_->setEnabled(false);
  folders_->setEnabled(false);
  objects_->setEnabled(false);
  DisableActions();
}

void QuiverWindow::BuildControls() {
  const DialogUnits Dlu(font());
  QLabel* caption = Label(this, QStringLiteral("Library Name:"), 0, Dlu(7, 7, 47, 11));
  caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // on one line with the path beside it
  // The path starts after its caption, also when the font made the caption wider than its place.
  QRect pathPlace = Dlu(53, 7, 250, 18);
  const int gap = Dlu(0, 0, 3, 0).width();
  // For example, if the caption ends at x 96 and the gap is 4 pixels, a path place starting at 90
  // moves to 100; a place already clear of the caption stays where it is.
  if (pathPlace.left() < caption->geometry().right() + gap) pathPlace.moveLeft(caption->geometry().right() + gap);
  libraryLabel_ = Label(this, QString(), 1018, pathPlace);
  libraryLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Long paths wrap inside the label's 18-unit height instead of running under the Open button.
  libraryLabel_->setWordWrap(true);
  connect(Button(this, QStringLiteral("Open"), 1002, Dlu(573, 18, 36, 15)), &QPushButton::clicked, this,
          &QuiverWindow::OnOpen);
  connect(Button(this, QStringLiteral("Quit"), 1004, Dlu(556, 330, 36, 15)), &QPushButton::clicked, this,
          &QDialog::reject);
  Label(this, QStringLiteral("Object in Library:"), 0, Dlu(9, 26, 67, 8));
  modules_ = List(this, 1007, Dlu(7, 38, 312, 109), false);
  add_ = Button(this, QStringLiteral("ADD"), 1008, Dlu(329, 50, 33, 17));
  extract_ = Button(this, QStringLiteral("EXTract"), 1010, Dlu(329, 83, 33, 19));
  delete_ = Button(this, QStringLiteral("Delete"), 1011, Dlu(329, 122, 33, 18));
  Label(this, QStringLiteral("Object in Directory:"), 0, Dlu(370, 27, 72, 8));
  objects_ = List(this, 1009, Dlu(371, 38, 249, 108), true);
  Label(this, QStringLiteral("Objects' information  :"), 0, Dlu(15, 154, 67, 8));
  details_ = List(this, 1012, Dlu(7, 171, 312, 156), false);
  Label(this, QStringLiteral("Directories:"), 0, Dlu(371, 154, 35, 8));
  folderLabel_ = Label(this, QStringLiteral("Static"), 1000, Dlu(375, 162, 121, 18));
  folderLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  folders_ = List(this, 1013, Dlu(371, 182, 249, 112), true);
  Label(this, QStringLiteral("Drives:"), 0, Dlu(371, 297, 30, 8));
  drives_ = Place(this, new QComboBox, 1014, Dlu(371, 307, 249, 12));
  connect(Button(this, QStringLiteral("About"), 1005, Dlu(499, 330, 36, 15)), &QPushButton::clicked, this,
          &QuiverWindow::OnAbout);

  connect(add_, &QPushButton::clicked, this, &QuiverWindow::OnAdd);
  connect(extract_, &QPushButton::clicked, this, &QuiverWindow::OnExtract);
  connect(delete_, &QPushButton::clicked, this, &QuiverWindow::OnDelete);
  connect(modules_, &QListWidget::itemSelectionChanged, this, &QuiverWindow::OnModuleSelected);
  connect(objects_, &QListWidget::itemSelectionChanged, this, &QuiverWindow::OnObjectSelected);
  // A selection in the folder or detail list turns the buttons off, so a button stays enabled only
  // while its own list holds the selection.
  connect(folders_, &QListWidget::itemSelectionChanged, this, &QuiverWindow::DisableActions);
  connect(details_, &QListWidget::itemSelectionChanged, this, &QuiverWindow::DisableActions);
  connect(folders_, &QListWidget::itemActivated, this, &QuiverWindow::OnFolderActivated);
  // activated fires only on a user's choice, so the program may change the combo box without
  // moving the folder.
  connect(drives_, &QComboBox::activated, this, &QuiverWindow::OnDriveSelected);
  objects_->installEventFilter(this);
  // With autoDefault off, no button becomes the default by taking focus, so Enter does not trigger
  // ADD, EXTract or Delete.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
}

bool QuiverWindow::eventFilter(QObject* watched, QEvent* event) {
  // Leaving an empty object list turns ADD off; the event still goes on to QDialog's handling.
  if (watched == objects_ && event->type() == QEvent::FocusOut && objects_->count() == 0) add_->setEnabled(false);
  return QDialog::eventFilter(watched, event);
}

void QuiverWindow::DisableActions() {
  add_->setEnabled(false);
  extract_->setEnabled(false);
  delete_->setEnabled(false);
}

void QuiverWindow::SetCurrentFolder(const QString& folder) {
  // cleanPath removes "." and ".." parts and doubled slashes, so "/tmp/x/.." becomes "/tmp", and
  // the engine's work folder moves with the window's.
  currentFolder_ = QDir::cleanPath(folder);
  engine_.SetWorkFolder(Narrow(currentFolder_));
}

void QuiverWindow::FillFolderLists() {
  FillFolderList();
  objects_->clear();
  // The object list always follows the current folder whenever both lists are refilled together.
  objects_->addItems(ObjectFiles(currentFolder_));
}

void QuiverWindow::FillFolderList() {
  folders_->clear();
  folders_->addItems(SubfolderEntries(currentFolder_));
  // A new folder is shown from its top, where "[..]" leads back.
  folders_->scrollToTop();
}

void QuiverWindow::FillModuleLists() {
  // Filling a list from here notifies nobody, as the buttons follow the user's selections only.
  const QSignalBlocker quietModules(modules_);
  const QSignalBlocker quietDetails(details_);
  modules_->clear();
  details_->clear();
  // Each module gives its name, four size lines, and one line per public name, in directory order.
  // OnModuleSelected relies on this layout to find a module's name line.
  for (const objlib::ModuleEntry& m : engine_.Directory().modules) {
    const QString name = Latin(m.name);
    modules_->addItem(name);
    details_->addItem(name);
    details_->addItem(QStringLiteral(" Maximum ROM Size : %1 words").arg(m.maxRom));
    details_->addItem(QStringLiteral(" Minimum ROM Size : %1 words").arg(m.minRom));
    // A data section's length counts bytes, as the library's directory keeps it.
    details_->addItem(QStringLiteral(" Maximum RAM Size : %1 bytes").arg(m.maxRam));
    details_->addItem(QStringLiteral(" Minimum RAM Size : %1 bytes").arg(m.minRam));
    for (const std::string& pub : m.publics)
      details_->addItem(QStringLiteral(" Public Name (%1) in module (%2)").arg(Latin(pub), name));
  }
  // An empty library turns all buttons off; otherwise their state stays as the selections left it.
  if (engine_.Directory().modules.empty()) DisableActions();
}

void QuiverWindow::OnOpen() {
  const QString path = plat::qt::CurrentPrompts().OpenOrCreateFileName(
      QStringLiteral("Open Library File"), QStringLiteral("Library files Data (*.lib)"),
      libraryFolder_.isEmpty() ? currentFolder_ : libraryFolder_, QStringLiteral("lib"), QStringLiteral("*.lib"));
  if (!path.isEmpty()) OpenLibrary(path);
}

void QuiverWindow::OpenLibrary(const QString& chosen) {
  // CheckName returns no value for a refused name, such as "*.LIB" in the tests, after its message
  // has gone out through the engine's callback; nothing in the window changes then.
  std::optional<std::string> checked = engine_.CheckName(Narrow(chosen));
  if (!checked) return;
  const std::string path = *checked;
  switch (engine_.ReadDirectory(path)) {
    case objlib::DirectoryResult::kBad: {
      // The window names no library now, so nothing may still act on the one before.
      libraryLabel_->clear();
      libraryOpen_ = false;
      libraryPath_.clear();
      const QSignalBlocker quietModules(modules_);
      const QSignalBlocker quietDetails(details_);
      modules_->clear();
      details_->clear();
      DisableActions();
      return;
    }
    case objlib::DirectoryResult::kLoaded:
      FillModuleLists();
      break;
    case objlib::DirectoryResult::kMissing:
      // A failed create leaves the window as it was, still on any library opened before.
      if (!engine_.Create(path)) return;
      justCreated_ = true;
      {
        const QSignalBlocker quietModules(modules_);
        const QSignalBlocker quietDetails(details_);
        modules_->clear();
        details_->clear();
      }
      break;
  }
  // From here on, ADD, EXTract and Delete work on the engine's checked path, not on the name the
  // user chose; for example, "core" becomes "core.LIB" in the tests.
  libraryOpen_ = true;
  libraryPath_ = Latin(path);
  libraryFolder_ = QFileInfo(libraryPath_).absolutePath();
  libraryLabel_->setText(libraryPath_);
  drives_->setEnabled(true);
  folders_->setEnabled(true);
  objects_->setEnabled(true);
  // This fills the object list for the first time, and the browsing lists become usable only now.
  FillFolderLists();
  // Nothing is selected after the refills, so every button starts off.
  DisableActions();
}

void QuiverWindow::OnAdd() {
  QListWidgetItem* item = objects_->currentItem();
  if (item == nullptr) return;
  // The item check comes first, so an empty selection stays silent, while a selection made with no
  // library open says why nothing happens.
  if (!libraryOpen_) {
    ShowMessage(QString::fromLatin1(objlib::text::kNoName));
    return;
  }
  const QString name = item->text();
  // The list is rebuilt from the engine's directory whether Add succeeded or not, so a refused add
  // leaves it showing what the library holds.
  engine_.Add(Narrow(libraryPath_), Narrow(currentFolder_ + '/' + name), Narrow(name));
  FillModuleLists();
  justCreated_ = false;
}

void QuiverWindow::OnExtract() {
  QListWidgetItem* item = modules_->currentItem();
  if (!libraryOpen_ || item == nullptr) return;
  const QString name = item->text();
  // The directory is read again before every extract, so a library damaged on disk since it was
  // opened is reported instead of used.
  if (engine_.ReadDirectory(Narrow(libraryPath_)) == objlib::DirectoryResult::kBad) {
    ShowMessage(QString::fromLatin1(objlib::text::kIncorrect));
    return;
  }
  // Any file in the browsed folder whose name starts with the module's name, in any case, blocks
  // the extract; for example, module "BETA.OBJ" meets "beta.obj". Clearing the selection notifies,
  // so the buttons go off.
  for (int i = 0; i < objects_->count(); ++i)
    if (objects_->item(i)->text().startsWith(name, Qt::CaseInsensitive)) {
      ShowMessage(QStringLiteral("%1 already exist in the directory").arg(name));
      modules_->clearSelection();
      return;
    }
  // The extracted file is appended to the object list, which sorts itself, so the folder need not
  // be listed again.
  if (engine_.Extract(Narrow(libraryPath_), Narrow(name))) objects_->addItem(name);
}

void QuiverWindow::OnDelete() {
  QListWidgetItem* item = modules_->currentItem();
  if (!libraryOpen_ || item == nullptr) return;
  // The row is taken before the refill replaces every item.
  const int row = modules_->row(item);
  const QString name = item->text();
  if (engine_.ReadDirectory(Narrow(libraryPath_)) == objlib::DirectoryResult::kBad) {
    ShowMessage(QString::fromLatin1(objlib::text::kIncorrect));
    return;
  }
  if (!engine_.Delete(Narrow(libraryPath_), Narrow(name))) return;
  FillModuleLists();
  if (modules_->count() == 0) {
    extract_->setEnabled(false);
    delete_->setEnabled(false);
    return;
  }
  // Selecting from here changes no button, as a selection made by the program does not notify.
  const QSignalBlocker quiet(modules_);
  // The row above the deleted one becomes current, or row 0 when the first row was deleted;
  // extract and delete stay enabled from the earlier selection.
  modules_->setCurrentRow(row == 0 ? 0 : row - 1);
}

void QuiverWindow::OnAbout() { QuiverAbout(this).exec(); }

void QuiverWindow::OnModuleSelected() {
  DisableActions();
  QListWidgetItem* item = modules_->currentItem();
  // Clearing a selection can leave a current item that is not selected, and that item must not
  // enable anything.
  if (item == nullptr || !item->isSelected()) return;
  extract_->setEnabled(true);
  delete_->setEnabled(true);
  const QSignalBlocker quiet(details_);
  // Detail lines after the name begin with a space, so the search stops at the first line that
  // starts with the module's name.
  for (int i = 0; i < details_->count(); ++i)
    if (details_->item(i)->text().startsWith(item->text())) {
      details_->setCurrentRow(i);
      break;
    }
}

void QuiverWindow::OnObjectSelected() {
  DisableActions();
  // ADD is enabled only while the object list has entries.
  add_->setEnabled(objects_->count() > 0);
}

void QuiverWindow::OnFolderActivated() {
  QListWidgetItem* item = folders_->currentItem();
  if (item == nullptr) return;
  QString name = item->text();
  // The brackets are stripped, so "[out]" becomes "out".
  if (name.startsWith('[') && name.endsWith(']')) name = name.mid(1, name.size() - 2);
  QDir target(currentFolder_);
  // Above a root lies the root itself: "/.." would stand in every later path.
  if (name == QStringLiteral("..") ? !target.cdUp() && !target.isRoot() : !target.cd(name)) return;
  // absolutePath, cleaned by SetCurrentFolder, keeps the folder in one form for the label, the
  // engine and the later lookups.
  SetCurrentFolder(target.absolutePath());
  folderLabel_->setText(currentFolder_);
  FillFolderLists();
}

void QuiverWindow::OnDriveSelected(int index) {
  DisableActions();
  const QString root = drives_->itemText(index);
  // An empty entry leaves the folder unchanged.
  if (root.isEmpty()) return;
  SetCurrentFolder(root);
  // Only the folder list is refilled; the object list keeps the files of the folder shown before.
  FillFolderList();
  folderLabel_->setText(DriveLabel(root));
}

}  // namespace quiver
