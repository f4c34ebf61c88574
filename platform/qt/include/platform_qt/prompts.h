// Every message box and file dialog of our Qt programs goes through one
// Prompts object, so that tests can answer them and read back the exact texts.
#pragma once
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>
#include <optional>
#include <functional>
#include <memory>

namespace plat::qt {

// Runs a modal dialog made on the heap, hands it to `read` with its result,
// and deletes it. An owner that goes away while the dialog runs takes the
// dialog with it (one on the stack would then be deleted twice): `read` is
// skipped and the answer is Rejected.
template <typename Dialog, typename Read>
int ExecOnHeap(Dialog* dialog, Read read) {
  const QPointer<Dialog> alive(dialog);
  const int result = dialog->exec();
  if (!alive) return QDialog::Rejected;
  read(*dialog, result);
  delete dialog;
  return result;
}

// Button results, numbered as the system's message-box results.
enum class Button : int { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

enum class BoxIcon { None, Information, Warning, Question, Error };
enum class BoxButtons { Ok, OkCancel, YesNoCancel, YesNo };
// The beep that goes with a box: none, the plain beep, or the sound of an icon.
enum class Beep { None, Simple, Warning, Question, Error };

struct MessageBoxRequest {
  QString caption;
  QString text;
  BoxIcon icon = BoxIcon::None;
  BoxButtons buttons = BoxButtons::Ok;
  Beep beep = Beep::None;
  bool systemModal = false;
};

// The folder browser's answer: a chosen folder, a cancel, or a choice
// without a file-system path (never made by the Qt browser).
struct FolderChoice {
  Button result = Button::Cancel;  // Ok, Cancel, or None for "no path"
  QString folder;
};

class Prompts {
 public:
  virtual ~Prompts() = default;
  virtual Button ShowMessageBox(const MessageBoxRequest& request) = 0;
  // The Open dialog; empty when cancelled.
  virtual QString OpenFileName(const QString& caption, const QString& filter) = 0;
  // The Open dialog for a file that may not exist yet, starting in `folder`
  // with `name` in its name field; a new name is taken only after the user
  // agrees to create the file, with `defaultSuffix` added when it has none.
  // Empty when cancelled.
  virtual QString OpenOrCreateFileName(const QString& caption, const QString& filter, const QString& folder,
                                       const QString& defaultSuffix, const QString& name = {}) {
    (void)folder;
    (void)defaultSuffix;
    (void)name;
    return OpenFileName(caption, filter);
  }
  // The Save dialog, starting in `folder` with `name` preset; `defaultSuffix`
  // is added to a name without one. It asks no overwrite question: callers
  // that replace files ask their own. Empty when cancelled.
  virtual QString SaveFileName(const QString& caption, const QString& filter, const QString& folder,
                               const QString& name, const QString& defaultSuffix) {
    return OpenOrCreateFileName(caption, filter, folder, defaultSuffix, name);
  }
  virtual FolderChoice BrowseFolder(const QString& title, const QString& initialFolder) = 0;
  // The font dialog; nullopt when cancelled.
  virtual std::optional<QFont> ChooseFont(const QString& caption, const QFont& initial, bool fixedPitchOnly) = 0;
};

// The prompts in use; the Qt dialogs unless a test installed its own.
Prompts& CurrentPrompts();
// The Qt dialogs themselves, whatever is installed.
Prompts& QtDialogPrompts();
// Installs `prompts` (nullptr restores the Qt dialogs); returns the previous one.
std::shared_ptr<Prompts> InstallPrompts(std::shared_ptr<Prompts> prompts);

}  // namespace plat::qt
