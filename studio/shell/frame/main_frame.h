// CMainFrame: the IDE's one top-level window: MDI area, menus, toolbars,
// status bar and the four docking panes. Other programs find it in the
// message layer by its window class "BRIS-ST".
#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/recent_files.h"
#include "frame/document_host.h"
#include "platform/message.h"
#include "settings/log_font.h"

class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

namespace plat::qt {
class MessagePump;
}

namespace editor {
class CChildFrame;
class CbrbDoc;
class CChildFrame;
class CbrbView;
class CFindDialog;
class CFunctionListView;
class SourceDocTemplate;
}  // namespace editor

namespace studio {

class ActiveDocumentWindow;
class TabGroups;
class COutputWnd;
class ShellEditorSettings;
class ShellEditorPrompts;
class PrinterSetup;
namespace commands {
struct MenuEntry;
}

inline constexpr char kFrameWindowClass[] = "BRIS-ST";

class CMainFrame : public QMainWindow, public DocumentHost {
  Q_OBJECT
 public:
  static constexpr int kMinimumWidth = 780;
  static constexpr int kMinimumHeight = 550;
  static constexpr int kTimerPeriodMs = 3000;
  static constexpr char kHelpFile[] = "BrisStudio2.html";
  static constexpr char kMotionEditorProgram[] = "KinemoraIII";

  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  bool Created() const { return created_; }
  // The first tab group: where documents open, and the only area of plain MDI windows.
  QMdiArea* MdiArea() const { return mdi_; }
  TabGroups& Groups() const { return *groups_; }
  // The action of a command number (null for an unknown one).
  QAction* Command(int id) const { return actions_.value(id); }
  QDockWidget* Pane(int controlId) const;
  QToolBar* ToolBar(int controlId) const;
  COutputWnd* Output() const { return output_; }
  QTimer* FrameTimer() const { return timer_; }
  RecentFileList& RecentFiles() { return recentFiles_; }

  bool TabbedMdi() const { return tabbedMdi_; }
  void SetTabbedMdi(bool on);

  const LogFont& EditorFont() const { return editorFont_; }
  const LogFont& PrinterFont() const { return printerFont_; }
  int PrinterFontSize() const { return printerFontSize_; }

  // The lines collected from the tools of the last Compile or Build, and the
  // sources that build was made of.
  QStringList toolErrorLines;
  QStringList linkerErrorLines;
  QStringList buildSources;

  // The message layer's window of the frame; 0 when it could not be made.
  plat::msg::Handle WindowHandle() const;
  // Handles what other programs send to the frame's window.
  void SetMessageHandler(plat::msg::Handler handler);
  // A frame command carried out by another part of the IDE, enabled while `enabled` says so.
  void SetCommandHandler(int id, std::function<void()> run, std::function<bool()> enabled = {});
  // The source window the user works in, its view and its document: what
  // every command, menu state, pane and hand-off acts on; null while none is open.
  editor::CChildFrame* ActiveWindow() const;
  editor::CbrbDoc* ActiveDocument() const;
  // Brings a source window to the front of its group and makes it the active one.
  void ActivateWindow(QMdiSubWindow* window);

  // The application's document opening, used by Open, drops and output lines.
  std::function<QWidget*(const QString&)> openDocument;
  // Asked before the frame closes; false keeps the program open.
  std::function<bool()> saveAllModified;

  // What a Compile or Build under way answers when the frame is to close.
  enum class WorkOnClose {
    kNone,      // nothing runs: the close goes on
    kKeepOpen,  // the user keeps the program open, the work goes on
    kWaiting,   // the close waits: for the user's answer, or for the work to stop, which then closes the frame
  };
  // Asked first whenever the frame is to close.
  std::function<WorkOnClose()> workOnClose;

  // Stops the debug terminal's worker, when one runs, so that the USB device is free.
  std::function<void()> stopDebugWorker;

  // An object of the frame (its child) that hooks into it: its handlers, the
  // document template's questions. It ends while the frame is still whole,
  // after the source windows, the last added first.
  void AddExtension(QObject* extension);

  QWidget* OpenDocument(const QString& path) override;
  bool AnyDocumentModified() const;
  // Saves every document in order; false at the first one that failed or was
  // cancelled (the later ones are not saved).
  bool SaveAllDocuments();
  // false when the user cancelled at a window, which then stays open with the later ones.
  bool CloseAllDocuments();
  bool CloseAllButThis();
  // The motion editor's request: open (or reload) the file, then Build it.
  void OpenAndBuildFile(const QString& path);
  // Asks whether the document takes its file, changed outside since it last
  // looked, and reloads it on Yes; on No the document keeps its own text.
  void OfferReload(editor::CbrbDoc* doc);
  // Asks about open files changed outside the editor since it last looked;
  // false while the program is still starting, or while it waits: one
  // question at a time, so it asks only once the command that runs (which
  // may ask) has ended and no other question stands.
  bool CheckChangedDocuments();
  void ApplyFontToEditors(const LogFont& font, bool printer);
  void ApplyPreferencesToEditors();
  const QStringList& ExampleBasicFiles() const { return exampleBasicFiles_; }
  const QStringList& ExampleModuleFiles() const { return exampleModuleFiles_; }
  QString MotionEditorPath() const;
  class CFileView* FileView() const { return fileView_; }
  editor::CFunctionListView* FunctionList() const { return functionList_; }
  // File New: an untitled source document in a new window.
  QWidget* NewDocument();
  editor::SourceDocTemplate* DocTemplate() const { return docTemplate_; }
  editor::CbrbView* ActiveView() const;
  // The printer and page settings that Print and Print Preview start from.
  PrinterSetup& Printer() { return *printerSetup_; }
  // Set while a source view shows its print preview.
  bool PrintPreviewOn() const { return printPreviewOn_; }
  // Shows a document's window (a new one is tied to the frame first) and activates it.
  QWidget* ShowDocumentWindow(editor::CChildFrame* child);
  // Restores the saved placement; false when none was saved.
  bool RestorePlacement();

 signals:
  void FilesDropped(const QStringList& paths);
  void AboutRequested();
  // Tools > Preference...: the preferences dialog, once there is one, answers this.
  void PreferencesRequested();
  // Timer 10: the file view lists its folder again.
  void FileViewRefreshDue();
  // Build > Download...: the download dialog (run by the IDE's build part).
  void DownloadDialogRequested();
  // The frame asks whether it may close (its documents' questions stand)...
  void CloseAsked();
  // ...and stays open: the user cancelled, or a window would not close.
  void CloseRefused();
  // The frame has agreed to close: the IDE ends.
  void Closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The program and list written with a handed-over file, when their files
  // changed and they hold no edits of their own, take the new text without a question.
  void TakeUpdatedFilesBeside(const QString& full);
  // The user's answer about a changed file: the document reloads it or keeps its own text.
  void TakeAnswer(editor::CbrbDoc* doc, bool reload);
  editor::CbrbDoc* DocumentOf(const QString& full) const;
  void CreateCommands();
  QMenu* BuildMenu(const commands::MenuEntry& entry);
  void CreateMenus();
  void CreateToolBars();
  void CreateStatusBar();
  void CreatePanes();
  void ConnectCommands();
  void InstallTabMenu(QMdiArea* area);
  void InstallTabGroups();
  void ShowTabMenu(QMdiSubWindow* window, const QPoint& at);
  void UpdateMenuBar();
  void ShowRecentFiles(QMenu* file);
  void UpdateCommandUI();
  // The bars and panes that View commands show and hide, by command.
  std::vector<std::pair<int, QWidget*>> ToggledWidgets() const;
  void ToggleWidget(QWidget* widget);
  void OpenWithDialog();
  void ShowHelp();
  void OnPrinterFont();
  void StartMotionEditor();
  void ScanExamples();
  void FillExampleMenu(QMenu* menu, const QStringList& files, int firstCommand);
  void OpenExample(int id);
  void ShowWindowList(QMenu* menu);
  void ShowWindowsDialog();
  void OpenSourceLine(const QString& path, int line);
  void WriteState();
  // Shows a document's first window.
  QWidget* ShowDocument(editor::CbrbDoc* doc);
  // Carries out a command: the active view's when it has one, else the frame's.
  void OnCommand(int id);
  // Lays a document window out for the current MDI mode.
  void PlaceDocument(QMdiSubWindow* window);
  void OnActiveWindowChanged(editor::CChildFrame* window);

  bool created_ = false;
  bool tabbedMdi_ = true;
  bool stateWritten_ = false;
  bool placed_ = false;  // the first show has fitted the frame to its screen
  bool destroying_ = false;
  QMdiArea* mdi_;
  TabGroups* groups_;
  ActiveDocumentWindow* active_;
  QHash<int, QAction*> actions_;
  // The frame's own commands; every other one belongs to the view or is not built.
  QHash<int, std::function<void()>> handlers_;
  QHash<int, std::function<bool()>> enablers_;
  QList<QMenu*> noDocumentMenus_;
  QList<QMenu*> documentMenus_;
  bool documentMenuShown_ = false;
  QHash<int, QToolBar*> toolBars_;
  QHash<int, QDockWidget*> panes_;
  // Floating panes of the saved layout, shown once the frame is on the screen.
  QList<QPointer<QDockWidget>> floatingAtStart_;
  COutputWnd* output_ = nullptr;
  QTimer* timer_ = nullptr;
  RecentFileList recentFiles_;
  LogFont editorFont_;
  LogFont printerFont_;
  int printerFontSize_ = 100;
  std::unique_ptr<plat::qt::MessagePump> pump_;
  std::unique_ptr<plat::msg::Window> window_;
  std::unique_ptr<ShellEditorSettings> editorSettings_;
  std::unique_ptr<PrinterSetup> printerSetup_;
  std::unique_ptr<ShellEditorPrompts> editorPrompts_;
  editor::SourceDocTemplate* docTemplate_ = nullptr;
  QList<QPointer<QObject>> extensions_;
  bool printPreviewOn_ = false;
  QStringList exampleBasicFiles_;
  QStringList exampleModuleFiles_;
  bool motionEditorPresent_ = false;
  bool checkArmed_ = false;
  bool checkRunning_ = false;
  int commandsRunning_ = 0;
  bool checkWaits_ = false;          // the check runs once the command under way ends
  QPointer<QWidget> checkWaitsOn_;   // the check runs once this question is gone
  QString pathUnderCheck_;
  class CFileView* fileView_ = nullptr;
  editor::CFunctionListView* functionList_ = nullptr;
  editor::CFindDialog* findDialog_ = nullptr;
};

}  // namespace studio
