#include "app/brisstudio_app.h"
#include "preferences/sys_profile_dlg.h"

#include <QFileInfo>
#include <cstdio>

#include "app/about_dialog.h"
#include "app/dde_command.h"
#include "app/file_type_registration.h"
#include "app/motion_editor_link.h"
#include "app/resource_library.h"
#include "app/single_instance.h"
#include "common/file_helpers.h"
#include "common/message_box.h"
#include "dialogs/splash_wnd.h"
#include "frame/main_frame.h"
#include "settings/colour_model.h"
#include "settings/profile_store.h"

namespace studio {
namespace {
CBrisStudioApp* gApp = nullptr;
// How long the end waits for a desktop database update it started: longer than any takes on a sound disk.
constexpr int kDatabaseUpdateWaitMs = 10000;
}  // namespace

CBrisStudioApp::CBrisStudioApp(QString commandText, QObject* parent)
    : CBrisStudioApp(std::move(commandText), QStringList{}, parent) {}

CBrisStudioApp::CBrisStudioApp(QString commandText, const QStringList& arguments, QObject* parent)
    : QObject(parent), commandText_(std::move(commandText)), paths_(CommandLinePaths(commandText_, arguments)) {
  gApp = this;
}

CBrisStudioApp::~CBrisStudioApp() {
  frame_.reset();
  FinishShellFileTypeUpdates(kDatabaseUpdateWaitMs);
  if (gApp == this) gApp = nullptr;
}

CBrisStudioApp* CBrisStudioApp::Instance() { return gApp; }

bool CBrisStudioApp::CheckSingleInstance() {
  // The first instance may run in another folder: it is handed full paths.
  QStringList commands;
  for (const QString& path : paths_) commands << MakeDdeOpen(QFileInfo(path).absoluteFilePath());
  if (commands.isEmpty()) commands << QString();  // only come forward
  instance_ = std::make_unique<SingleInstance>();
  QString why;
  switch (instance_->CheckAndHandOver(commands, &why)) {
    case SingleInstance::Outcome::kHandedOver:
      TellWhereTheFilesWent(instance_->FirstDisplay());
      return true;
    case SingleInstance::Outcome::kRefused:
      MessageBoxKind(3, QStringLiteral("BrisBASIC Studio2 cannot start: %1.").arg(why));
      return true;
    case SingleInstance::Outcome::kUnanswered:
      firstUnanswered_ = true;
      break;
    case SingleInstance::Outcome::kFirst:
      break;
  }
  connect(instance_.get(), &SingleInstance::Activated, this, [this](const QString& handed) {
    BringForward();
    if (!handed.isEmpty()) OnDDECommand(handed);
  });
  return false;
}

// A start on another display than the running IDE's would end without a
// trace on its own: the user learns where the files went, in a box here and
// on standard error.
void CBrisStudioApp::TellWhereTheFilesWent(const QString& firstDisplay) const {
  if (firstDisplay.isEmpty() || firstDisplay == ThisDisplay()) return;
  QString text = QStringLiteral("BrisBASIC Studio2 already runs on display %1.").arg(firstDisplay);
  for (const QString& path : paths_)
    text += QStringLiteral("\n%1 was opened there.").arg(QFileInfo(path).absoluteFilePath());
  if (paths_.isEmpty()) text += QStringLiteral("\nIt was brought forward there.");
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  MessageBoxKind(0, text);
}

void CBrisStudioApp::TellThisOneRunsInstead() const {
  QString text = QStringLiteral("BrisBASIC Studio2 already runs, but it does not answer (it may be stopped or busy).");
  for (const QString& path : paths_)
    text += QStringLiteral("\n%1 was opened in this new BrisBASIC Studio2.").arg(QFileInfo(path).absoluteFilePath());
  if (paths_.isEmpty()) text += QStringLiteral("\nThis new BrisBASIC Studio2 runs beside it.");
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  MessageBoxKind(1, text);
}

bool CBrisStudioApp::InitInstance() {
  if (CheckSingleInstance()) return false;
  started_ = false;
  resourceLibraryLoaded_ = LoadResourceLibrary(GetProgramFolder());
  CSplashWnd::EnableSplashScreen(true);
  template_ = DocumentTemplateTexts::Current();

  frame_ = std::make_unique<CMainFrame>();
  // A file handed over while the user says whether the IDE closes waits for
  // the answer; from the close on it would open in a frame that is going away.
  connect(frame_.get(), &CMainFrame::CloseAsked, instance_.get(), &SingleInstance::Hold);
  connect(frame_.get(), &CMainFrame::CloseRefused, instance_.get(), &SingleInstance::Release);
  connect(frame_.get(), &CMainFrame::Closed, instance_.get(), &SingleInstance::Stop);
  connect(frame_.get(), &CMainFrame::FilesDropped, this, [this](const QStringList& paths) {
    for (const QString& p : paths) OpenDocumentFile(p);
  });
  connect(frame_.get(), &CMainFrame::AboutRequested, this, &CBrisStudioApp::ShowAbout);
  connect(frame_.get(), &CMainFrame::PreferencesRequested, this, [this] { RunPreferencesDialog(*frame_); });
  frame_->openDocument = [this](const QString& path) { return OpenDocumentFile(path); };
  QString why;
  if (!RegisterShellFileTypes(GetProgramFolder() + QStringLiteral("BrisStudio2"), template_, &why) && !why.isEmpty())
    std::fprintf(stderr, "BrisStudio2: %s.\n", why.toLocal8Bit().constData());

  LoadColourSettings();

  for (const QString& path : paths_) OpenDocumentFile(path);
  frame_->RestorePlacement();
  frame_->show();
  started_ = true;
  // Said over the shown frame, once the event loop runs.
  if (firstUnanswered_) QMetaObject::invokeMethod(this, [this] { TellThisOneRunsInstead(); }, Qt::QueuedConnection);
  return true;
}

int CBrisStudioApp::ExitInstance(int exitCode) {
  frame_.reset();
  return exitCode;
}

void CBrisStudioApp::LoadColourSettings() { studio::LoadColourSettings(Colours(), CProfileStore()); }

QWidget* CBrisStudioApp::OpenDocumentFile(const QString& path) {
  if (!frame_) return nullptr;
  QWidget* document = frame_->OpenDocument(path);
  if (document) frame_->RecentFiles().Add(QFileInfo(path).absoluteFilePath());
  return document;
}

void CBrisStudioApp::OnDDECommand(const QString& command) {
  if (auto path = ParseDdeOpen(command)) OpenDocumentFile(*path);
}

void CBrisStudioApp::NotifyMotionEditor() { studio::NotifyMotionEditor(); }

void CBrisStudioApp::ShowAbout() {
  CAboutDlg dialog(frame_.get());
  dialog.exec();
}

void CBrisStudioApp::BringForward() {
  if (!frame_) return;
  if (frame_->isMinimized()) frame_->showNormal();
  frame_->raise();
  frame_->activateWindow();
}

}  // namespace studio
