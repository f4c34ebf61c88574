/*
 * Implements the Qt dialogs behind Prompts and a process-wide switch to an installed replacement.
 * A message box is beeped, owned by the window BoxOwner picks, widened, placed and run through
 * ExecOnHeap. File, folder and font dialogs are parented to the active window and also run through
 * ExecOnHeap. CurrentPrompts returns the installed object under a mutex, else the static
 * QtPrompts, and InstallPrompts swaps it and returns the previous one.
 */
#include "platform_qt/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <mutex>

#include "platform_qt/box_owner.h"

namespace plat::qt {
namespace {

// None leaves the switch and gets NoIcon, as would any unlisted value.
QMessageBox::Icon ToQtIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// Ok alone is the fallback, so an unlisted value still gives a box with a button.
QMessageBox::StandardButtons ToQtButtons(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case BoxButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::Ok: break;
  }
  return QMessageBox::Ok;
}

// Only the four buttons ToQtButtons can add map back; anything else, NoButton included, becomes
// None.
Button FromQtButton(int button) {
  switch (button) {
    case QMessageBox::Ok: return Button::Ok;
    case QMessageBox::Cancel: return Button::Cancel;
    case QMessageBox::Yes: return Button::Yes;
    case QMessageBox::No: return Button::No;
    default: return Button::None;
  }
}

// A short text would make the box narrower than its caption, and a box
// centred over a short owner would hide the owner's title: the box is made
// wide enough for its caption and kept below the owner's title bar.
void PlaceBox(QMessageBox& box, const QString& caption) {
  // The spacer fills a new bottom row across all columns: a caption 200 px wide asks for at least
  // 320 px.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    constexpr int kTitleButtons = 120;  // the window manager's icon and buttons beside the caption
    const int width = box.fontMetrics().horizontalAdvance(caption) + kTitleButtons;
    grid->addItem(new QSpacerItem(width, 0), grid->rowCount(), 0, 1, grid->columnCount());
  }
  const QWidget* owner = box.parentWidget() ? box.parentWidget()->window() : nullptr;
  if (!owner || !owner->isVisible()) return;
  box.adjustSize();
  const QRect area = owner->geometry();  // the owner's client area, below its title bar
  // The top is clamped to the owner's top: a 300 px box over a 200 px owner at y=100 would centre
  // at y=50 and is moved to y=100.
  QPoint at = area.center() - QPoint(box.width() / 2, box.height() / 2);
  at.setY(std::max(at.y(), area.top()));
  box.move(at);
}

Button ShowQtBox(const MessageBoxRequest& r) {
  if (r.beep != Beep::None) QApplication::beep();
  auto* box = new QMessageBox(ToQtIcon(r.icon), r.caption, r.text, ToQtButtons(r.buttons), plat::qt::BoxOwner());
  // A system-modal request blocks every window of the application; otherwise only the owner's
  // window chain is blocked.
  box->setWindowModality(r.systemModal ? Qt::ApplicationModal : Qt::WindowModal);
  PlaceBox(*box, r.caption);
  int pressed = QMessageBox::NoButton;
  // If the owner went away during exec, ExecOnHeap skips the reader, so pressed stays NoButton and
  // the answer is None.
  ExecOnHeap(box, [&pressed](QMessageBox&, int result) { pressed = result; });
  return FromQtButton(pressed);
}

class QtPrompts : public Prompts {
 public:
  Button ShowMessageBox(const MessageBoxRequest& request) override {
    // A worker thread never waits on the user interface: its box is shown
    // later by the GUI thread and the worker goes on.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
      // The request is captured by value because the caller's copy may be gone when the GUI thread
      // runs the lambda; the box's answer is dropped.
      QMetaObject::invokeMethod(QCoreApplication::instance(), [request] { ShowQtBox(request); },
                                Qt::QueuedConnection);
      return Button::None;
    }
    return ShowQtBox(request);
  }

  QString OpenFileName(const QString& caption, const QString& filter) override {
    auto* dialog = new QFileDialog(QApplication::activeWindow(), caption, QString(), filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return ChosenFile(dialog);
  }

  QString OpenOrCreateFileName(const QString& caption, const QString& filter, const QString& folder,
                               const QString& defaultSuffix, const QString& name) override {
    QString from = folder;
    // Repeats until a path exists, the user cancels, or the user agrees to create a missing file.
    // After a No, the dialog reopens in the rejected path's folder, and the preset name is used
    // only on the first pass.
    for (bool first = true;; first = false) {
      auto* dialog = new QFileDialog(QApplication::activeWindow(), caption, from, filter);
      dialog->setAcceptMode(QFileDialog::AcceptOpen);
      dialog->setFileMode(QFileDialog::AnyFile);
      dialog->setDefaultSuffix(defaultSuffix);
      if (first && !name.isEmpty()) dialog->selectFile(name);
      const QString path = ChosenFile(dialog);
      if (path.isEmpty() || QFileInfo::exists(path)) return path;
      MessageBoxRequest question;
      question.caption = caption;
      question.text = QStringLiteral("%1\nThis file does not exist.\nCreate the file?").arg(path);
      question.icon = BoxIcon::Question;
      question.buttons = BoxButtons::YesNo;
      // This question goes straight to the Qt box, not through CurrentPrompts, so an installed
      // prompts object never sees it.
      if (ShowQtBox(question) == Button::Yes) return path;
      from = QFileInfo(path).absolutePath();
    }
  }

  QString SaveFileName(const QString& caption, const QString& filter, const QString& folder, const QString& name,
                       const QString& defaultSuffix) override {
    auto* dialog = new QFileDialog(QApplication::activeWindow(), caption, folder, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setDefaultSuffix(defaultSuffix);
    if (!name.isEmpty()) dialog->selectFile(name);
    return ChosenFile(dialog);
  }

  FolderChoice BrowseFolder(const QString& title, const QString& initialFolder) override {
    auto* dialog = new QFileDialog(QApplication::activeWindow(), title, initialFolder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    const QString folder = ChosenFile(dialog);
    // A cancel and an accepted dialog with no selection both give Cancel.
    if (folder.isEmpty()) return {Button::Cancel, QString()};
    return {Button::Ok, folder};
  }

  std::optional<QFont> ChooseFont(const QString& caption, const QFont& initial, bool fixedPitchOnly) override {
    auto* dialog = new QFontDialog(initial, QApplication::activeWindow());
    dialog->setWindowTitle(caption);
    if (fixedPitchOnly) dialog->setOptions(QFontDialog::MonospacedFonts);
    std::optional<QFont> chosen;
    ExecOnHeap(dialog, [&chosen](QFontDialog& d, int result) {
      if (result == QDialog::Accepted) chosen = d.selectedFont();
    });
    return chosen;
  }

 private:
  // The first file chosen in a file dialog made on the heap, empty when none.
  static QString ChosenFile(QFileDialog* dialog) {
    QString chosen;
    ExecOnHeap(dialog, [&chosen](QFileDialog& d, int result) {
      // Only the first selected file is taken; an accepted dialog with an empty selection yields
      // an empty string, as a cancel does.
      if (result == QDialog::Accepted && !d.selectedFiles().isEmpty()) chosen = d.selectedFiles().front();
    });
    return chosen;
  }
};

std::mutex gLock;
std::shared_ptr<Prompts>& Installed() {
  static std::shared_ptr<Prompts> prompts;
  return prompts;
}

}  // namespace

Prompts& QtDialogPrompts() {
  static QtPrompts qtPrompts;
  return qtPrompts;
}

Prompts& CurrentPrompts() {
  Prompts& qtPrompts = QtDialogPrompts();
  std::lock_guard<std::mutex> lock(gLock);
  // An installed object wins; a null one, as after InstallPrompts(nullptr), falls back to the Qt
  // dialogs.
  if (auto& p = Installed()) return *p;
  return qtPrompts;
}

std::shared_ptr<Prompts> InstallPrompts(std::shared_ptr<Prompts> prompts) {
  std::lock_guard<std::mutex> lock(gLock);
  // Copied before the move so the caller gets the old pointer back, which is how ScopedPrompts
  // restores it.
  auto previous = Installed();
  Installed() = std::move(prompts);
  return previous;
}

}  // namespace plat::qt
