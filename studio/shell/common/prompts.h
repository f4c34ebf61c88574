// Every message box the IDE shows goes through one Prompts object, so that
// tests can answer the boxes and read back the exact texts.
#pragma once
#include <QFont>
#include <QString>
#include <optional>
#include <functional>
#include <memory>

class QPrinter;

namespace studio {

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
  // The Save As dialog, offering `proposedPath`; empty when cancelled. The
  // Qt dialog unless overridden.
  virtual QString SaveFileName(const QString& caption, const QString& proposedPath, const QString& filter);
  // The reload question (dialog 152) for a file changed outside the editor;
  // one of the ReloadChoice values. Dialog 152 unless overridden.
  virtual int AskReload(const QString& path);
  // The go-to-line dialog (dialog 139) of a text of `lineCount` lines: a line
  // from 1, or 0 when cancelled.
  virtual int AskGoToLine(int lineCount);
  // The print dialog; false when cancelled.
  virtual bool ChoosePrinter(QPrinter& printer);
  // Print preview: `paint` draws the pages on the printer it is given.
  virtual void RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint);
  // Follows a hyperlink of a text.
  virtual void OpenLink(const QString& url);
  // The plain beep of a refused operation.
  virtual void Beep();
  virtual FolderChoice BrowseFolder(const QString& title, const QString& initialFolder) = 0;
  // The font dialog; nullopt when cancelled.
  virtual std::optional<QFont> ChooseFont(const QString& caption, const QFont& initial, bool fixedPitchOnly) = 0;
};

// The prompts in use; the Qt dialogs unless a test installed its own.
Prompts& CurrentPrompts();
// Installs `prompts` (nullptr restores the Qt dialogs); returns the previous one.
std::shared_ptr<Prompts> InstallPrompts(std::shared_ptr<Prompts> prompts);

}  // namespace studio
