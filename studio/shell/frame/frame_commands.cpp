// The frame's commands on the open documents as a whole, its tool commands,
// the example menus and the check for files changed outside the editor.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include "app/brisstudio_app.h"
#include "brb_doc.h"
#include "brb_view.h"
#include "child_frame.h"
#include "common/file_helpers.h"
#include "common/message_box.h"
#include "common/prompts.h"
#include "common/string_table.h"
#include "custom_edit_ctrl.h"
#include "dialogs/folder_font_dialogs.h"
#include "dialogs/small_dialogs.h"
#include "frame/command_table.h"
#include "frame/example_files.h"
#include "frame/main_frame.h"
#include "help/help_window.h"
#include "frame/tab_groups.h"
#include "function_list.h"
#include "platform/paths.h"
#include "settings/profile_store.h"
#include "source_doc_template.h"

namespace studio {

using namespace commands;

namespace {

// The open windows, the active one of each group first, as closing the active one again and again meets them.
QList<QMdiSubWindow*> OpenWindows(const TabGroups& groups) {
  QList<QMdiSubWindow*> open;
  for (QMdiArea* area : groups.Areas()) {
    const QList<QMdiSubWindow*> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.crbegin(); it != history.crend(); ++it)
      if (!(*it)->isHidden()) open << *it;
  }
  return open;
}

// A fixed name of the program folder, as it is spelled there.
QString ProgramFile(const char* name) {
  const std::string folder = GetProgramFolder().toStdString();
  return QString::fromStdString(plat::ResolveFixedName(folder, name));
}

}  // namespace

bool CMainFrame::AnyDocumentModified() const {
  // The views keep each document's flag in step with its text.
  for (editor::CbrbDoc* doc : docTemplate_->Documents())
    if (doc->IsModified()) return true;
  return false;
}

bool CMainFrame::SaveAllDocuments() {
  for (editor::CbrbDoc* doc : QList<editor::CbrbDoc*>(docTemplate_->Documents())) {
    if (!doc->Views().isEmpty()) doc->Views().first()->SyncModifiedState();
    if (!doc->SaveDocument()) return false;  // the later documents are left as they are
  }
  return true;
}

// Each window asks about its own changes; a Cancel ends the whole command.
bool CMainFrame::CloseAllDocuments() {
  for (QMdiSubWindow* w : OpenWindows(*groups_)) {
    QPointer<QMdiSubWindow> window = w;
    if (window && !window->isHidden() && !window->close()) {
      ActivateWindow(window);  // the window the user kept is the one in front
      return false;
    }
  }
  return true;
}

bool CMainFrame::CloseAllButThis() {
  QPointer<QMdiSubWindow> keep = ActiveWindow();
  if (!keep) return false;
  bool closedAll = true;
  for (QMdiSubWindow* w : OpenWindows(*groups_)) {
    if (w == keep) continue;
    QPointer<QMdiSubWindow> window = w;
    if (window && !window->isHidden() && !window->close()) {
      closedAll = false;
      break;
    }
  }
  if (keep) ActivateWindow(keep);
  return closedAll;
}

void CMainFrame::ShowHelp() {
  const QString file = ProgramFile(kHelpFile);
  if (!FileExists(file)) {
    // Said plainly: the page is missing from the program folder, not merely unopened.
    MessageBoxKind(1, LoadString(61703) + QStringLiteral("\n\nThe help file %1 does not exist.").arg(file));
    return;
  }
  auto* window = findChild<help::CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
  if (!window) window = new help::CHelpWindow(this);
  if (!window->ShowPage(file)) {
    MessageBoxKind(1, LoadString(61703) + QStringLiteral("\n\nThe help file %1 cannot be read.").arg(file));
    return;
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void CMainFrame::OnPrinterFont() {
  // Opens at the size in use, which is the size stored.
  CFontSelDlg dialog(printerFont_, printerFontSize_);
  dialog.SetCaption(LoadString(204));
  dialog.SetFixedPitchOnly(true);
  if (dialog.DoModal() != 1) return;
  printerFont_ = dialog.Font();
  // By the rule the size is read back with, so that a restart finds the size in use.
  if (dialog.PointSizeTenths() > 0)
    printerFontSize_ = settings::Accepted(settings::kPrinterFontSize, dialog.PointSizeTenths());
  const CProfileStore store;
  store.WriteFont(0, printerFont_);
  store.WriteInt(QString::fromUtf8(settings::kPrinterFontSize.section),
                 QString::fromUtf8(settings::kPrinterFontSize.name), printerFontSize_);
  ApplyFontToEditors(printerFont_, true);
}

void CMainFrame::ApplyFontToEditors(const LogFont& font, bool printer) {
  if (printer) printerFont_ = font;
  else editorFont_ = font;
  QFont qfont = ToQFont(font);
  if (printer) qfont.setPointSizeF(printerFontSize_ / 10.0);
  for (editor::CbrbDoc* doc : docTemplate_->Documents()) {
    for (editor::CbrbView* view : doc->Views()) {
      if (printer) {
        view->EditControl()->SetPrinterFont(qfont);
      } else {
        view->EditControl()->SetScreenFont(qfont);
        view->update();
      }
    }
  }
}

void CMainFrame::ApplyPreferencesToEditors() {
  const bool outlining = CProfileStore().GetOutlining() != 0;
  for (editor::CbrbDoc* doc : docTemplate_->Documents()) {
    for (editor::CbrbView* view : doc->Views()) {
      view->EditControl()->ApplyEditorPreferences(true);
      view->SetOutlining(outlining);
      view->update();
    }
  }
}

QString CMainFrame::MotionEditorPath() const { return ProgramFile(kMotionEditorProgram); }

void CMainFrame::StartMotionEditor() {
  // The motion editor opens the USB device: the debug worker lets go of it first.
  if (stopDebugWorker) stopDebugWorker();
  QProcess::startDetached(MotionEditorPath(), {});
}

void CMainFrame::ScanExamples() {
  const CProfileStore store;
  const ExampleLists lists = ScanExampleFolders(ExampleRoot(store.GetExampleFolder(), GetProgramFolder()));
  exampleBasicFiles_ = lists.basic;
  exampleModuleFiles_ = lists.module;
}

// The placeholder item of an Example sub-menu gives way to one item per file.
void CMainFrame::FillExampleMenu(QMenu* menu, const QStringList& files, int firstCommand) {
  for (QAction* a : menu->actions()) {
    if (a->property("example").toBool()) {
      menu->removeAction(a);
      a->deleteLater();
    } else {
      a->setVisible(false);
    }
  }
  for (int k = 0; k < files.size(); ++k) {
    auto* a = new QAction(ExampleTitle(files[k]), menu);
    a->setObjectName(QString::number(firstCommand + k));
    a->setProperty("example", true);
    a->setToolTip(files[k]);
    menu->addAction(a);
    connect(a, &QAction::triggered, this, [this, id = firstCommand + k] { OpenExample(id); });
  }
}

void CMainFrame::OpenExample(int id) {
  const bool basic = id < kExampleModuleFirst;
  const QStringList& list = basic ? exampleBasicFiles_ : exampleModuleFiles_;
  const QString path = list.value(id - (basic ? kExampleBasicFirst : kExampleModuleFirst));
  if (!path.isEmpty() && FileExists(path) && openDocument) openDocument(path);
}

// The Window menu ends with one entry per open document window.
void CMainFrame::ShowWindowList(QMenu* menu) {
  for (QAction* a : menu->actions()) {
    if (a->property("windowEntry").toBool()) {
      menu->removeAction(a);
      a->deleteLater();
    }
  }
  const QList<QMdiSubWindow*> windows = [this] {
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* w : groups_->Windows())
      if (!w->isHidden()) open << w;
    return open;
  }();
  if (windows.isEmpty()) return;
  menu->addSeparator()->setProperty("windowEntry", true);
  for (int i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* w = windows[i];
    auto* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(w->windowTitle()));
    a->setProperty("windowEntry", true);
    a->setObjectName(QStringLiteral("window%1").arg(i + 1));
    a->setCheckable(true);
    a->setChecked(w == ActiveWindow());
    QPointer<QMdiSubWindow> target = w;
    connect(a, &QAction::triggered, this, [this, target] {
      if (target) ActivateWindow(target);
    });
  }
}

namespace {

// The files the motion editor writes with the program it hands over: the
// program and its list (.frs), named after the range program's list when a
// range ("~~<name>_<from>_<to>.brb") is handed over.
QStringList FilesHandedWith(const QString& full) {
  const QFileInfo handed(full);
  static const QRegularExpression range(QStringLiteral("^~~(.+)_\\d+_\\d+\\.brb$"));
  const QRegularExpressionMatch match = range.match(handed.fileName());
  const QString name = match.hasMatch() ? match.captured(1) : handed.completeBaseName();
  const QDir folder = handed.absoluteDir();
  return {folder.absoluteFilePath(name + QStringLiteral(".brb")), folder.absoluteFilePath(name + QStringLiteral(".frs"))};
}

}  // namespace

void CMainFrame::OpenAndBuildFile(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  if (!FileExists(full)) {
    // The opening reports it, once the program that asked has its answer and
    // is not left waiting on the message box; nothing else is built instead.
    QMetaObject::invokeMethod(
        this, [this, full] { if (openDocument) openDocument(full); }, Qt::QueuedConnection);
    return;
  }
  editor::CbrbDoc* open = DocumentOf(full);
  if (!openDocument || !openDocument(full)) return;
  QPointer<editor::CbrbDoc> edited;
  if (open && open->IsModified()) {
    edited = open;
  } else if (open) {
    open->ReloadFromFile(full);
    open->UpdateAllViews();
  }
  TakeUpdatedFilesBeside(full);
  functionList_->Refresh();  // the reloaded text
  // The question about edits and the Build wait until the request that asked
  // for them has been answered; the Build takes the text the answer leaves.
  QMetaObject::invokeMethod(
      this,
      [this, edited] {
        if (edited) OfferReload(edited);
        OnCommand(kBuild);
      },
      Qt::QueuedConnection);
}

editor::CbrbDoc* CMainFrame::DocumentOf(const QString& full) const { return docTemplate_->DocumentOfFile(full); }

void CMainFrame::OfferReload(editor::CbrbDoc* doc) {
  // The changed-file check may have asked about this change already.
  if (!doc->FileChangedOutside()) return;
  QPointer<editor::CbrbDoc> guard = doc;
  const QString path = doc->PathName();
  const bool checking = checkRunning_;
  checkRunning_ = true;  // the question's own focus change arms no check
  const auto choice = static_cast<ReloadChoice>(CurrentPrompts().AskReload(path));
  checkRunning_ = checking;
  if (!guard) return;
  TakeAnswer(doc, choice == ReloadChoice::Yes || choice == ReloadChoice::YesAll);
  functionList_->Refresh();
}

void CMainFrame::TakeAnswer(editor::CbrbDoc* doc, bool reload) {
  if (reload) {
    doc->ReloadFromFile(doc->PathName());
    doc->UpdateAllViews();
  } else {
    doc->KeepTextOverFile();  // saved before it is compiled, and asked about on close
  }
}

void CMainFrame::TakeUpdatedFilesBeside(const QString& full) {
  // The motion editor writes the program and its list and hands over a range
  // program beside them; those open here follow their files while they hold no
  // edits. Other documents, and any with edits, are left to the changed-file
  // check, which asks.
  for (const QString& path : FilesHandedWith(full)) {
    editor::CbrbDoc* doc = path == full ? nullptr : DocumentOf(path);
    if (!doc || doc->IsModified() || !doc->FileChangedOutside()) continue;
    doc->ReloadFromFile(doc->PathName());
    doc->UpdateAllViews();
  }
}

bool CMainFrame::CheckChangedDocuments() {
  if (!checkArmed_) return true;
  if (CBrisStudioApp* app = CBrisStudioApp::Instance(); app && !app->Started()) return false;
  // A save that asks whether to write over the changed file, or any other
  // question, is answered first; the check follows it.
  if (commandsRunning_ > 0) {
    checkWaits_ = true;
    return false;
  }
  if (QWidget* question = QApplication::activeModalWidget()) {
    if (checkWaitsOn_ != question) {
      checkWaitsOn_ = question;
      connect(question, &QObject::destroyed, this,
              [this] { QMetaObject::invokeMethod(this, [this] { CheckChangedDocuments(); }, Qt::QueuedConnection); });
    }
    return false;
  }
  checkArmed_ = false;
  checkRunning_ = false;
  enum class Mode { kAsk, kReloadAll, kSkipAll } mode = Mode::kAsk;
  for (editor::CbrbDoc* doc : QList<editor::CbrbDoc*>(docTemplate_->Documents())) {
    QPointer<editor::CbrbDoc> guard = doc;
    pathUnderCheck_ = doc->PathName();
    doc->FollowFileGoneOrBack();  // a file gone is not asked about; its document holds the only copy
    if (!doc->FileChangedOutside()) continue;
    bool reload = mode == Mode::kReloadAll;
    if (mode == Mode::kAsk) {
      checkRunning_ = true;
      switch (static_cast<ReloadChoice>(CurrentPrompts().AskReload(pathUnderCheck_))) {
        case ReloadChoice::Yes: reload = true; break;
        case ReloadChoice::YesAll: reload = true; mode = Mode::kReloadAll; break;
        case ReloadChoice::NoToAll: mode = Mode::kSkipAll; break;
        default: break;
      }
    }
    if (guard) TakeAnswer(doc, reload);
  }
  checkRunning_ = false;
  return true;
}

void CMainFrame::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    if (!isActiveWindow()) {
      if (!checkRunning_) checkArmed_ = true;
    } else if (checkArmed_) {
      // Never inside the focus change itself.
      QMetaObject::invokeMethod(this, [this] { CheckChangedDocuments(); }, Qt::QueuedConnection);
    }
  }
  QMainWindow::changeEvent(event);
}

}  // namespace studio
