// CMainFrame: the IDE's one top-level window: MDI area, menus, toolbars,
// status bar and the four docking panes. Other programs find it in the
// message layer by its window class "BRIS-ST".
#pragma once
#include <QHash>
#include <QMainWindow>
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
class QMenu;
class QTimer;
class QToolBar;

namespace plat::qt {
class MessagePump;
}

namespace editor {
class CbrbDoc;
class CbrbView;
class SourceDocTemplate;
}  // namespace editor

namespace studio {

class COutputWnd;
class ShellEditorSettings;
class ShellEditorPrompts;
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

  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  bool Created() const { return created_; }
  QMdiArea* MdiArea() const { return mdi_; }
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

  // The application's document opening, used by Open, drops and output lines.
  std::function<QWidget*(const QString&)> openDocument;
  // Asked before the frame closes; false keeps the program open.
  std::function<bool()> saveAllModified;

  QWidget* OpenDocument(const QString& path) override;
  // File New: an untitled source document in a new window.
  QWidget* NewDocument();
  editor::SourceDocTemplate* DocTemplate() const { return docTemplate_; }
  // The source view of the active window, or null.
  editor::CbrbView* ActiveView() const;
  // Set while a source view shows its print preview.
  bool PrintPreviewOn() const { return printPreviewOn_; }
  // Restores the saved placement; false when none was saved.
  bool RestorePlacement();

 signals:
  void FilesDropped(const QStringList& paths);
  void AboutRequested();
  // Timer 10: the file view lists its folder again.
  void FileViewRefreshDue();
  // The output list asks for a source line (-1: none) to be shown.
  void GoToLineRequested(int line);
  // Build > Download...: the download dialog (run by the IDE's build part).
  void DownloadDialogRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateCommands();
  QMenu* BuildMenu(const commands::MenuEntry& entry);
  void CreateMenus();
  void CreateToolBars();
  void CreateStatusBar();
  void CreatePanes();
  void ConnectCommands();
  void InstallTabMenu();
  void UpdateMenuBar();
  void ShowRecentFiles(QMenu* file);
  void UpdateCommandUI();
  // The bars and panes that View commands show and hide, by command.
  std::vector<std::pair<int, QWidget*>> ToggledWidgets() const;
  void ToggleWidget(QWidget* widget);
  void OpenWithDialog();
  void ShowWindowsDialog();
  void OpenSourceLine(const QString& path, int line);
  void WriteState();
  // Shows a document's window and ties its signals to the frame.
  QWidget* ShowDocument(editor::CbrbDoc* doc);
  // Hands a File command to the active source view.
  void RunInActiveView(int command);

  bool created_ = false;
  bool tabbedMdi_ = true;
  bool stateWritten_ = false;
  bool destroying_ = false;
  QMdiArea* mdi_;
  QHash<int, QAction*> actions_;
  QList<QMenu*> noDocumentMenus_;
  QList<QMenu*> documentMenus_;
  bool documentMenuShown_ = false;
  QHash<int, QToolBar*> toolBars_;
  QHash<int, QDockWidget*> panes_;
  COutputWnd* output_ = nullptr;
  QTimer* timer_ = nullptr;
  RecentFileList recentFiles_;
  LogFont editorFont_;
  LogFont printerFont_;
  int printerFontSize_ = 100;
  std::unique_ptr<plat::qt::MessagePump> pump_;
  std::unique_ptr<plat::msg::Window> window_;
  std::unique_ptr<ShellEditorSettings> editorSettings_;
  std::unique_ptr<ShellEditorPrompts> editorPrompts_;
  editor::SourceDocTemplate* docTemplate_ = nullptr;
  bool printPreviewOn_ = false;
};

}  // namespace studio
