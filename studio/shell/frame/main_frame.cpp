#include "frame/main_frame.h"

#include <algorithm>
#include <utility>

#include "function_list.h"
#include "keyword_tables.h"

#include <QAction>
#include <QCloseEvent>
#include <QShowEvent>
#include <QWindow>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "app/document_template.h"
#include "brb_doc.h"
#include "brb_view.h"
#include "child_frame.h"
#include "source_doc_template.h"
#include "common/file_helpers.h"
#include "common/message_box.h"
#include "common/screen_fit.h"
#include "common/prompts.h"
#include "common/string_table.h"
#include "dialogs/output_msg_dialog.h"
#include "dialogs/splash_wnd.h"
#include "frame/active_document.h"
#include "frame/command_icons.h"
#include "frame/command_table.h"
#include "frame/editor_services_adapter.h"
#include "frame/example_files.h"
#include "frame/file_drops.h"
#include "frame/keyboard_state_panes.h"
#include "frame/print_setup.h"
#include "frame/tab_groups.h"
#include "frame/toolbar_customize.h"
#include "frame/window_commands.h"
#include "panes/file_view.h"
#include "panes/output_wnd.h"
#include "platform_qt/message_pump.h"
#include "settings/profile_store.h"

namespace studio {

using namespace commands;

namespace {

constexpr char kWorkspaceSection[] = "Workspace";
constexpr char kFrameStateValue[] = "Frame State";
constexpr char kFrameGeometryValue[] = "Frame Geometry";

bool Checkable(int id) {
  switch (id) {
    case kMainToolBar: case kStatusBar: case kEditorBar: case kBuildToolBar: case kBookmarkToolBar:
    case kTerminalWindow: case kFileViewWindow: case kOutputViewWindow: case kFunctionViewWindow:
    case kTabbedMdi:
      return true;
    default:
      return false;
  }
}

QWidget* PanePlaceholder(const QString& name) {
  auto* w = new QWidget;
  w->setObjectName(name);
  return w;
}

}  // namespace

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent),
      mdi_(new QMdiArea(this)),
      groups_(new TabGroups(mdi_, this)),
      active_(new ActiveDocumentWindow(mdi_)) {
  setObjectName(QStringLiteral("128"));
  setWindowTitle(LoadString(ids::kMainTitle));
  setCentralWidget(groups_->Widget());
  setAcceptDrops(true);
  new FileDrops(*this, [this](const QStringList& paths) { emit FilesDropped(paths); });
  setDockNestingEnabled(true);
  resize(1024, 720);

  const CProfileStore store;
  tabbedMdi_ = store.Get(settings::kTabbedMdi) != 0;
  mdi_->setTabsClosable(true);
  mdi_->setTabsMovable(true);
  mdi_->setDocumentMode(true);
  mdi_->setViewMode(tabbedMdi_ ? QMdiArea::TabbedView : QMdiArea::SubWindowView);

  editorSettings_ = std::make_unique<ShellEditorSettings>(*this);
  printerSetup_ = std::make_unique<PrinterSetup>();
  editorPrompts_ = std::make_unique<ShellEditorPrompts>(*printerSetup_);
  docTemplate_ = new editor::SourceDocTemplate({*editorSettings_, *editorPrompts_}, mdi_, this);
  saveAllModified = [this] { return docTemplate_->SaveAllModifiedDocuments() != 0; };

  editor::LoadKeywordTable(GetProgramFolder());
  ScanExamples();
  CreateCommands();
  InstallTabMenu(mdi_);
  CreateMenus();
  CreateToolBars();
  CreateStatusBar();
  CreatePanes();
  ConnectCommands();
  InstallTabGroups();
  InstallWindowCommands(*this);
  InstallPrintSetupCommands(*this, *printerSetup_);
  InstallToolbarCustomize(*this);  // user toolbars exist before the saved layout places them

  editorFont_ = store.GetFont(1);
  printerFont_ = store.GetFont(0);
  printerFontSize_ = store.GetPrinterFontSize();

  const QByteArray state = QByteArray::fromBase64(
      store.GetString(kWorkspaceSection, kFrameStateValue).toLatin1());
  if (!state.isEmpty()) restoreState(state);
  // A floating pane shown before the frame is on the screen would be placed
  // behind it, the frame not yet being a window it can stay in front of: it
  // is shown once the frame is exposed.
  for (QDockWidget* dock : panes_) {
    if (!dock->isFloating() || dock->isHidden()) continue;
    dock->hide();
    floatingAtStart_ << dock;
  }

  created_ = true;
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  CSplashWnd::ShowSplash(this);

  timer_ = new QTimer(this);
  timer_->setObjectName(QString::number(kFrameTimerId));
  timer_->setInterval(kTimerPeriodMs);
  connect(timer_, &QTimer::timeout, this, &CMainFrame::FileViewRefreshDue);
  connect(timer_, &QTimer::timeout, fileView_, &CFileView::Refresh);
  // Whether the motion editor is there is looked at now and then, not at every keystroke.
  auto lookForMotionEditor = [this] {
    const bool present = FileExists(MotionEditorPath());
    if (present == motionEditorPresent_) return;
    motionEditorPresent_ = present;
    UpdateCommandUI();
  };
  connect(timer_, &QTimer::timeout, this, lookForMotionEditor);
  for (QMenu* menu : findChildren<QMenu*>())
    if (menu->title().remove(u'&') == QStringLiteral("Tools")) connect(menu, &QMenu::aboutToShow, this, lookForMotionEditor);
  motionEditorPresent_ = FileExists(MotionEditorPath());
  timer_->start();

  pump_ = std::make_unique<plat::qt::MessagePump>();
  window_ = plat::msg::Window::Create(kFrameWindowClass, windowTitle().toStdString(),
                                     [](const plat::msg::Message&) -> std::uint32_t { return 0; });

  UpdateMenuBar();
  UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
  destroying_ = true;
  // Children die after this object stops being a CMainFrame: no signal of theirs may reach it.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
  if (!stateWritten_) WriteState();
  // Source windows (also closed ones awaiting deletion) use the editor services, which die with this object.
  qDeleteAll(findChildren<editor::CChildFrame*>());
  while (!extensions_.isEmpty()) delete extensions_.takeLast();
  window_.reset();
}

void CMainFrame::AddExtension(QObject* extension) {
  extension->setParent(this);
  extensions_.append(extension);
}

void CMainFrame::CreateCommands() {
  // Without a desktop theme (a bare session) the common one still gives its pictures.
  if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QStringLiteral("hicolor"))
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
  auto add = [this](int id) {
    if (actions_.contains(id)) return;
    auto* a = new QAction(id == kWindows ? LoadString(133) : CommandText(id), this);
    a->setObjectName(QString::number(id));
    a->setIcon(CommandIcon(id, style()));
    a->setIconVisibleInMenu(false);
    a->setCheckable(Checkable(id));
    a->setEnabled(false);
    a->setShortcuts(Accelerators(id));
    a->setShortcutContext(Qt::WindowShortcut);
    a->setToolTip(a->text().section(u'\t', 0, 0).remove(u'&'));
    a->setStatusTip(a->toolTip());
    addAction(a);  // accelerators work whichever menu is shown
    actions_.insert(id, a);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
  };
  for (int id : FrameCommands()) add(id);
}

QMenu* CMainFrame::BuildMenu(const MenuEntry& entry) {
  auto* menu = new QMenu(entry.title, this);
  menu->setObjectName(entry.title);
  for (const MenuEntry& e : entry.entries) {
    if (e.IsSeparator()) menu->addSeparator();
    else if (e.IsSubMenu()) menu->addMenu(BuildMenu(e));
    else menu->addAction(actions_.value(e.id));
  }
  return menu;
}

void CMainFrame::CreateMenus() {
  menuBar()->setObjectName(QString::number(kMenuBarId));
  for (const MenuEntry& e : NoDocumentMenu()) noDocumentMenus_ << BuildMenu(e);
  for (const MenuEntry& e : DocumentMenu()) documentMenus_ << BuildMenu(e);
  recentFiles_.Load();
  for (QMenu* file : {noDocumentMenus_.first(), documentMenus_.first()})
    connect(file, &QMenu::aboutToShow, this, [this, file] { ShowRecentFiles(file); });
  for (QMenu* menu : findChildren<QMenu*>()) {
    if (menu->title() == QStringLiteral("Basic"))
      connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillExampleMenu(menu, exampleBasicFiles_, kExampleBasicFirst); });
    else if (menu->title() == QStringLiteral("Module"))
      connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillExampleMenu(menu, exampleModuleFiles_, kExampleModuleFirst); });
    else if (menu->title() == QStringLiteral("&Window"))
      connect(menu, &QMenu::aboutToShow, this, [this, menu] { ShowWindowList(menu); });
  }
}

// The recent files stand in place of the "Recent File" item, which shows
// grayed while the list is empty.
void CMainFrame::ShowRecentFiles(QMenu* file) {
  for (QAction* a : file->actions()) {
    if (a->property("recent").toBool()) {
      file->removeAction(a);
      a->deleteLater();
    }
  }
  QAction* placeholder = actions_.value(kRecentFile);
  const QStringList entries = recentFiles_.Entries();
  placeholder->setVisible(entries.isEmpty());
  for (int i = 0; i < entries.size(); ++i) {
    auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(entries[i]), file);
    a->setObjectName(QString::number(kRecentFile + i));
    a->setProperty("recent", true);
    file->insertAction(placeholder, a);
    const QString path = entries[i];
    connect(a, &QAction::triggered, this, [this, path] {
      if (!openDocument || !openDocument(path)) recentFiles_.Remove(path);
    });
  }
}

void CMainFrame::CreateToolBars() {
  for (const ToolBarSpec& spec : ToolBars()) {
    auto* bar = new QToolBar(LoadString(spec.titleString), this);
    bar->setObjectName(QString::number(spec.controlId));
    bar->setIconSize(QSize(16, 16));
    for (int id : spec.buttons) {
      if (id == 0) bar->addSeparator();
      else bar->addAction(actions_.value(id));
    }
    toolBars_.insert(spec.controlId, bar);
  }
  // Standard beside Build on the first row, Edit beside Bookmark on the second.
  addToolBar(Qt::TopToolBarArea, toolBars_.value(kStandardBarId));
  addToolBar(Qt::TopToolBarArea, toolBars_.value(kBuildBarId));
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, toolBars_.value(kEditBarId));
  addToolBar(Qt::TopToolBarArea, toolBars_.value(kBookmarkBarId));
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QString::number(kStatusBarId));
  auto pane = [bar](unsigned id, int minWidth) {
    auto* label = new QLabel(LoadString(id), bar);
    label->setObjectName(QString::number(id));
    label->setAlignment(Qt::AlignCenter);
    if (minWidth > 0) label->setMinimumWidth(minWidth);
    bar->addPermanentWidget(label);
    return label;
  };
  pane(59143, 200);
  // The string is the pane's width; the pane shows the active view's caret, or nothing.
  QLabel* caret = pane(59142, 0);
  caret->setMinimumWidth(caret->sizeHint().width());
  caret->clear();
  for (unsigned id : {59137u, 59138u, 59139u}) pane(id, 0);
  new KeyboardStatePanes(bar);
}

void CMainFrame::CreatePanes() {
  auto make = [this](int id, unsigned caption, QWidget* content) {
    auto* dock = new QDockWidget(LoadString(caption), this);
    dock->setObjectName(QString::number(id));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                      QDockWidget::DockWidgetFloatable);
    dock->setWidget(content);
    panes_.insert(id, dock);
    return dock;
  };
  QDockWidget* terminal = make(kTerminalPaneId, 156, PanePlaceholder(QStringLiteral("CDebugView")));
  fileView_ = new CFileView;
  QDockWidget* fileView = make(kFileViewPaneId, 155, fileView_);
  fileView_->openFile = [this](const QString& path) {
    if (openDocument) openDocument(path);
  };
  fileView_->fileRenamed = [this](const QString& from, const QString& to) {
    const QString old = QFileInfo(from).absoluteFilePath();
    for (editor::CbrbDoc* doc : docTemplate_->Documents())
      if (!doc->PathName().isEmpty() && QFileInfo(doc->PathName()).absoluteFilePath() == old) doc->Rename(to);
  };
  output_ = new COutputWnd;
  QDockWidget* output = make(kOutputPaneId, 157, output_);
  functionList_ = new editor::CFunctionListView([this] { return ActiveView(); });
  QDockWidget* functions = make(kFunctionListPaneId, 159, functionList_);

  addDockWidget(Qt::LeftDockWidgetArea, fileView);
  addDockWidget(Qt::RightDockWidgetArea, terminal);
  addDockWidget(Qt::BottomDockWidgetArea, output);
  addDockWidget(Qt::RightDockWidgetArea, functions);
  tabifyDockWidget(terminal, functions);
  functions->raise();
  // The terminal's lines are long: its side gets the room for them.
  resizeDocks({fileView, terminal}, {200, 360}, Qt::Horizontal);
  resizeDocks({output}, {100}, Qt::Vertical);

  COutputMsgDlg* list = output_->MessageList();
  list->toolErrorLines = [this] { return toolErrorLines; };
  list->buildSources = [this] { return buildSources; };
  list->isBuildSource = [this](const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    for (const QString& s : buildSources)
      if (QFileInfo(s).absoluteFilePath() == full) return true;
    return false;
  };
  connect(list, &COutputMsgDlg::OpenSourceLine, this, &CMainFrame::OpenSourceLine);
}

void CMainFrame::ConnectCommands() {
  auto on = [this](int id, std::function<void()> handler) { handlers_.insert(id, std::move(handler)); };
  on(kOpen, [this] { OpenWithDialog(); });
  on(kNew, [this] { NewDocument(); });
  on(kClose, [this] {
    if (QMdiSubWindow* window = ActiveWindow()) window->close();
    functionList_->Refresh();
  });
  on(kExit, [this] { close(); });
  on(kAbout, [this] { emit AboutRequested(); });
  on(kDownload, [this] { emit DownloadDialogRequested(); });
  on(kWindows, [this] { ShowWindowsDialog(); });
  on(kTabbedMdi, [this] { SetTabbedMdi(!tabbedMdi_); });
  on(kSaveAll, [this] { SaveAllDocuments(); });
  on(kCloseAll, [this] {
    CloseAllDocuments();
    functionList_->Refresh();
  });
  on(kCloseAllButThis, [this] {
    CloseAllButThis();
    functionList_->Refresh();
  });
  on(kHelpTopics, [this] { ShowHelp(); });
  on(kPrintFonts, [this] { OnPrinterFont(); });
  on(kPreference, [this] { emit PreferencesRequested(); });
  on(kMotionEditor, [this] { StartMotionEditor(); });
  on(kCascade, [this] { mdi_->cascadeSubWindows(); });
  for (const auto& [id, widget] : ToggledWidgets()) {
    QWidget* w = widget;
    on(id, [this, w] { ToggleWidget(w); });
  }
  for (QDockWidget* dock : panes_) connect(dock, &QDockWidget::visibilityChanged, this, &CMainFrame::UpdateCommandUI);
  // One Find and Replace dialog for every window: it acts on the document in front.
  findDialog_ = new editor::CFindDialog(this);
  const auto toActiveView = [this](void (editor::CbrbView::*act)(const editor::SearchRequest&)) {
    return [this, act](const editor::SearchRequest& request) {
      if (editor::CbrbView* view = ActiveView()) (view->*act)(request);
    };
  };
  connect(findDialog_, &editor::CFindDialog::findNext, this, toActiveView(&editor::CbrbView::FindRequested));
  connect(findDialog_, &editor::CFindDialog::replaceOne, this, toActiveView(&editor::CbrbView::ReplaceOne));
  connect(findDialog_, &editor::CFindDialog::replaceAll, this, toActiveView(&editor::CbrbView::ReplaceAll));
  // Ctrl+S saves the document in front while the dialog has the keys too.
  findDialog_->addAction(actions_.value(kSave));
  connect(active_, &ActiveDocumentWindow::changed, this, &CMainFrame::OnActiveWindowChanged);
}

void CMainFrame::OnActiveWindowChanged(editor::CChildFrame* window) {
  if (destroying_) return;
  if (window && tabbedMdi_ && !window->isMaximized()) window->showMaximized();
  if (!window) findDialog_->hide();  // nothing left to find in
  UpdateMenuBar();
  UpdateCommandUI();
  functionList_->Refresh();
}

// Commands go to the active view first, as the framework routes them, then
// to the frame; each key of the accelerator table has this one owner.
void CMainFrame::OnCommand(int id) {
  ++commandsRunning_;
  if (editor::CbrbView* view = ActiveView(); view && view->Handles(id)) {
    QAction* own = view->Action(id);
    if (own && own->isEnabled()) view->Run(id);
  } else if (auto handler = handlers_.constFind(id); handler != handlers_.constEnd()) {
    (*handler)();
  }
  --commandsRunning_;
  UpdateCommandUI();
  // The changed-file check that waited for the command asks now.
  if (commandsRunning_ == 0 && std::exchange(checkWaits_, false))
    QMetaObject::invokeMethod(this, [this] { CheckChangedDocuments(); }, Qt::QueuedConnection);
}

std::vector<std::pair<int, QWidget*>> CMainFrame::ToggledWidgets() const {
  return {
      {kMainToolBar, toolBars_.value(kStandardBarId)}, {kEditorBar, toolBars_.value(kEditBarId)},
      {kBuildToolBar, toolBars_.value(kBuildBarId)},   {kBookmarkToolBar, toolBars_.value(kBookmarkBarId)},
      {kStatusBar, statusBar()},                       {kTerminalWindow, panes_.value(kTerminalPaneId)},
      {kFileViewWindow, panes_.value(kFileViewPaneId)}, {kOutputViewWindow, panes_.value(kOutputPaneId)},
      {kFunctionViewWindow, panes_.value(kFunctionListPaneId)},
  };
}

void CMainFrame::ToggleWidget(QWidget* widget) {
  if (widget->isHidden()) {
    widget->show();
    if (auto* dock = qobject_cast<QDockWidget*>(widget)) dock->raise();
  } else {
    widget->hide();
  }
  UpdateCommandUI();
}

void CMainFrame::UpdateMenuBar() {
  if (destroying_) return;
  // A closed window leaves the list only when it is deleted, later.
  const QList<QMdiSubWindow*> windows = groups_->Windows();
  const bool document = std::any_of(windows.begin(), windows.end(), [](QMdiSubWindow* w) { return !w->isHidden(); });
  if (document == documentMenuShown_ && !menuBar()->actions().isEmpty()) return;
  documentMenuShown_ = document;
  menuBar()->clear();
  for (QMenu* m : document ? documentMenus_ : noDocumentMenus_) menuBar()->addMenu(m);
}

void CMainFrame::UpdateCommandUI() {
  if (destroying_) return;
  editor::CbrbView* view = ActiveView();
  for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
    const int id = it.key();
    QAction* action = it.value();
    if (view && view->Handles(id)) {
      const QAction* own = view->Action(id);
      action->setEnabled(own->isEnabled());
      if (own->isCheckable()) {
        action->setCheckable(true);
        action->setChecked(own->isChecked());
      }
    } else {
      const auto enabler = enablers_.constFind(id);
      action->setEnabled(handlers_.contains(id) && (enabler == enablers_.constEnd() || (*enabler)()));
    }
  }
  for (const auto& [id, widget] : ToggledWidgets()) actions_.value(id)->setChecked(!widget->isHidden());
  actions_.value(kTabbedMdi)->setChecked(tabbedMdi_);
  for (int id : {kCascade, kTileHorizontally, kTileVertically}) actions_.value(id)->setEnabled(!tabbedMdi_);
  actions_.value(kClose)->setEnabled(ActiveWindow() != nullptr);
  actions_.value(kCloseAll)->setEnabled(ActiveWindow() != nullptr);
  actions_.value(kCloseAllButThis)->setEnabled(docTemplate_->Documents().size() > 1);
  actions_.value(kSaveAll)->setEnabled(AnyDocumentModified());
  actions_.value(kPrintFonts)->setEnabled(!printPreviewOn_);
  actions_.value(kMotionEditor)->setEnabled(motionEditorPresent_);
  // A closed window stays the current one, hidden, until it is deleted.
  const editor::CChildFrame* child = view ? editor::CChildFrame::FrameOf(view) : nullptr;
  if (auto* caret = statusBar()->findChild<QLabel*>(QStringLiteral("59142")))
    caret->setText(child && !child->isHidden() ? view->CaretPositionText() : QString());
}

void CMainFrame::SetTabbedMdi(bool on) {
  // The area hides and shows its windows while it changes mode, which looks
  // like the active one going away: the window in front stays the active one.
  const QPointer<editor::CChildFrame> front = ActiveWindow();
  tabbedMdi_ = on;
  if (!on) groups_->MergeAll();
  mdi_->setViewMode(on ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    if (window->isHidden()) continue;
    window->setProperty("placed", false);
    PlaceDocument(window);
  }
  InstallTabMenu(mdi_);
  if (front && !front->isHidden()) active_->Set(front);
  UpdateCommandUI();
}

// A right click on a document tab activates it and offers menu 311.
void CMainFrame::InstallTabMenu(QMdiArea* area) {
  QTabBar* tabs = area->findChild<QTabBar*>();
  if (!tabs || tabs->contextMenuPolicy() == Qt::CustomContextMenu) return;
  tabs->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tabs, &QWidget::customContextMenuRequested, this, [this, area, tabs](const QPoint& at) {
    const int tab = tabs->tabAt(at);
    if (tab < 0) return;
    tabs->setCurrentIndex(tab);
    // The area keeps its windows in tab order.
    ShowTabMenu(area->subWindowList().value(tab), tabs->mapToGlobal(at));
  });
}

QDockWidget* CMainFrame::Pane(int controlId) const { return panes_.value(controlId); }
QToolBar* CMainFrame::ToolBar(int controlId) const { return toolBars_.value(controlId); }

plat::msg::Handle CMainFrame::WindowHandle() const { return window_ ? window_->GetHandle() : 0; }

void CMainFrame::SetMessageHandler(plat::msg::Handler handler) {
  if (window_) window_->SetHandler(std::move(handler));
}

void CMainFrame::SetCommandHandler(int id, std::function<void()> run, std::function<bool()> enabled) {
  handlers_.insert(id, std::move(run));
  if (enabled) enablers_.insert(id, std::move(enabled));
  else enablers_.remove(id);
  UpdateCommandUI();
}

editor::CChildFrame* CMainFrame::ActiveWindow() const { return active_->Window(); }

void CMainFrame::ActivateWindow(QMdiSubWindow* window) { active_->Set(window); }

editor::CbrbDoc* CMainFrame::ActiveDocument() const {
  editor::CbrbView* view = ActiveView();
  return view ? view->Document() : nullptr;
}

QWidget* CMainFrame::OpenDocument(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  if (IsSpecialFile(full)) {
    // A named pipe or device would block reading; it is never a source.
    MessageBoxKind(1, QStringLiteral("%1 is not an ordinary file and cannot be opened.").arg(full));
    return nullptr;
  }
  if (!FileExists(full)) {
    MessageBoxKind(1, FailedToOpenText(full, WhyNotAReadableFile(full)));
    return nullptr;
  }
  const editor::CChildFrame* before = ActiveWindow();
  editor::CbrbDoc* doc = docTemplate_->OpenDocumentFile(full);
  QWidget* window = doc ? ShowDocument(doc) : nullptr;
  // A change of the active window refreshed the list already; opening the
  // document in front again re-reads its text from the file.
  if (window && ActiveWindow() == before) functionList_->Refresh();
  return window;
}

QWidget* CMainFrame::NewDocument() { return ShowDocument(docTemplate_->OpenNewDocument()); }

editor::CbrbView* CMainFrame::ActiveView() const { return active_->View(); }

QWidget* CMainFrame::ShowDocument(editor::CbrbDoc* doc) {
  return ShowDocumentWindow(editor::CChildFrame::FrameOf(doc->Views().value(0)));
}

QWidget* CMainFrame::ShowDocumentWindow(editor::CChildFrame* child) {
  if (!child) return nullptr;
  editor::CbrbView* view = child->View();
  editor::CbrbDoc* doc = view->Document();
  if (!child->property("path").isValid()) {
    // First time this window is shown here: tie it to the frame.
    child->setProperty("path", doc->PathName().isEmpty() ? QString() : QFileInfo(doc->PathName()).absoluteFilePath());
    connect(doc, &editor::CbrbDoc::pathChanged, child, [child](const QString& p) {
      child->setProperty("path", QFileInfo(p).absoluteFilePath());
    });
    QLabel* caret = statusBar()->findChild<QLabel*>(QStringLiteral("59142"));
    if (caret) connect(view, &editor::CbrbView::caretPositionChanged, caret, &QLabel::setText);
    connect(view, &editor::CbrbView::printPreviewStarted, this, [this] {
      functionList_->Clear();
      printPreviewOn_ = true;
    });
    connect(view, &editor::CbrbView::printPreviewEnded, this, [this] {
      printPreviewOn_ = false;
      functionList_->Refresh();
    });
    connect(view, &editor::CbrbView::commandStateChanged, this, &CMainFrame::UpdateCommandUI);
    view->UseFindDialog(findDialog_);
    if (!doc->property("tied").toBool()) {  // a further window of a document ties nothing twice
      doc->setProperty("tied", true);
      // The list follows the document at these moments only, never while the user types.
      connect(doc, &editor::CbrbDoc::saved, this, [this] { functionList_->Refresh(); });
      connect(doc, &editor::CbrbDoc::closed, this, [this] { functionList_->Refresh(); });
      // A new name given by Save As joins the recent files, as an opened one does.
      connect(doc, &editor::CbrbDoc::pathChanged, this,
              [this](const QString& p) { recentFiles_.Add(QFileInfo(p).absoluteFilePath()); });
    }
    connect(child, &QObject::destroyed, this, [this] {
      UpdateMenuBar();
      UpdateCommandUI();
      if (!ActiveWindow()) functionList_->Clear();
    });
    child->installEventFilter(this);  // a closed window is hidden long before it is deleted
    child->setWindowIcon(style()->standardIcon(QStyle::SP_FileIcon));
  }
  PlaceDocument(child);
  active_->Set(child);
  UpdateMenuBar();
  UpdateCommandUI();
  return child;
}

void CMainFrame::PlaceDocument(QMdiSubWindow* window) {
  if (tabbedMdi_) {
    window->showMaximized();
    return;
  }
  if (window->isVisible() && !window->isMaximized() && window->property("placed").toBool()) return;
  if (!isVisible()) {
    // The area has no size of its own before the frame shows (start-up opens
    // the files named first): the window is placed once the frame is shown.
    window->setProperty("placed", false);
    window->showNormal();
    return;
  }
  // Two thirds of the area, each next window a step further down and right.
  const QSize area = window->mdiArea()->viewport()->size();
  const QSize size(std::min(area.width(), std::max(400, area.width() * 2 / 3)),
                   std::min(area.height(), std::max(300, area.height() * 2 / 3)));
  const int step = 24 * static_cast<int>(mdi_->subWindowList().indexOf(window) % 8);
  window->showNormal();
  window->setGeometry(QRect(QPoint(std::min(step, std::max(0, area.width() - size.width())),
                                   std::min(step, std::max(0, area.height() - size.height()))),
                            size));
  window->setProperty("placed", true);
}

void CMainFrame::OpenWithDialog() {
  const DocumentTemplateTexts t = DocumentTemplateTexts::Current();
  const QString path = CurrentPrompts().OpenFileName(QStringLiteral("Open"), t.filterName);
  if (!path.isEmpty() && openDocument) openDocument(path);
}

void CMainFrame::OpenSourceLine(const QString& path, int line) {
  if (!openDocument) return;
  // The window just opened or brought forward shows the line; which window the
  // system calls active at this moment depends on where the focus was.
  auto* child = qobject_cast<editor::CChildFrame*>(openDocument(path));
  if (!child || !child->View() || line < 0) return;
  child->View()->GoToLine(line);
  child->View()->repaint();
}

// The nearest form of the kit's Windows dialog: the open windows, to activate or close.
void CMainFrame::ShowWindowsDialog() {
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("131"));
  dialog.setWindowTitle(QStringLiteral("Windows"));
  auto* list = new QListWidget(&dialog);
  const QList<QMdiSubWindow*> windows = groups_->Windows();
  for (QMdiSubWindow* w : windows) list->addItem(w->windowTitle());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QPushButton* activate = buttons->addButton(QStringLiteral("&Activate"), QDialogButtonBox::AcceptRole);
  QPushButton* closeWindow = buttons->addButton(QStringLiteral("&Close Window(s)"), QDialogButtonBox::ActionRole);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  connect(activate, &QPushButton::clicked, &dialog, [&] {
    if (list->currentRow() >= 0) ActivateWindow(windows.value(list->currentRow()));
    dialog.accept();
  });
  connect(closeWindow, &QPushButton::clicked, &dialog, [&] {
    const int row = list->currentRow();
    if (row < 0) return;
    windows.value(row)->close();
    dialog.accept();
  });
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(list);
  layout->addWidget(buttons);
  dialog.exec();
}

bool CMainFrame::RestorePlacement() {
  const QByteArray geometry = QByteArray::fromBase64(
      CProfileStore().GetString(kWorkspaceSection, kFrameGeometryValue).toLatin1());
  return !geometry.isEmpty() && restoreGeometry(geometry);
}

void CMainFrame::WriteState() {
  const CProfileStore store;
  store.WriteFont(1, editorFont_);
  store.WriteInt(QString::fromUtf8(settings::kPreference), QString::fromUtf8(settings::kTabbedMdi.name),
                 tabbedMdi_ ? 1 : 0);
  store.WriteString(kWorkspaceSection, QString::fromUtf8(kFrameStateValue), QString::fromLatin1(saveState().toBase64()));
  store.WriteString(kWorkspaceSection, QString::fromUtf8(kFrameGeometryValue),
                    QString::fromLatin1(saveGeometry().toBase64()));
  stateWritten_ = true;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    windowHandle()->removeEventFilter(this);
    for (QDockWidget* dock : std::exchange(floatingAtStart_, {}))
      if (dock) dock->show();
    return QMainWindow::eventFilter(watched, event);
  }
  // A window is hidden for a moment while the MDI mode changes: the menus follow it back.
  if (event->type() == QEvent::Hide || event->type() == QEvent::Show) {
    UpdateMenuBar();
    UpdateCommandUI();
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::showEvent(QShowEvent* event) {
  // Before the window first reaches the screen, its first placement, default
  // or restored, fits the screen it opens on.
  if (!event->spontaneous() && !std::exchange(placed_, true))
    studio::FitToScreen(*this, QSize(kMinimumWidth, kMinimumHeight));
  QMainWindow::showEvent(event);
  if (!floatingAtStart_.isEmpty() && windowHandle()) windowHandle()->installEventFilter(this);
  if (event->spontaneous() || tabbedMdi_) return;
  // The layout has given the area its size by the time the event loop is back.
  QTimer::singleShot(0, this, [this] {
    if (tabbedMdi_) return;
    for (QMdiSubWindow* window : mdi_->subWindowList())
      if (!window->isHidden() && !window->property("placed").toBool()) PlaceDocument(window);
  });
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  emit CloseAsked();
  if (const WorkOnClose work = workOnClose ? workOnClose() : WorkOnClose::kNone; work != WorkOnClose::kNone) {
    event->ignore();
    if (work == WorkOnClose::kKeepOpen) emit CloseRefused();
    return;
  }
  if (saveAllModified && !saveAllModified()) {
    event->ignore();
    emit CloseRefused();
    return;
  }
  // The user has answered for every document: close them without asking again.
  for (editor::CbrbDoc* doc : QList<editor::CbrbDoc*>(docTemplate_->Documents())) doc->OnCloseDocument();
  for (QMdiArea* area : groups_->Areas()) area->closeAllSubWindows();
  if (!groups_->Windows().isEmpty()) {
    event->ignore();
    emit CloseRefused();
    return;
  }
  timer_->stop();
  WriteState();
  event->accept();
  emit Closed();
}


}  // namespace studio
