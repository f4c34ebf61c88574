#include "build_sequence.h"

#include "build_commands.h"
#include "debug/dbg_dlg.h"
#include "debug/debug_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <utility>

#include "app/motion_editor_link.h"
#include "brb_doc.h"
#include "catalog/debug_info.h"
#include "catalog/global_lists.h"
#include "common/message_box.h"
#include "core_archive.h"
#include "event_os_source.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "ide_link_host.h"
#include "source_doc_template.h"
#include "source_file_format.h"
#include "panes/output_wnd.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform_qt/child_reaper.h"
#include "settings/profile_store.h"
#include "target_download.h"
#include "tool_paths.h"
#include "usb/target_link.h"

namespace studio::build {
namespace {

// How often a wait looks whether its tool is still alive.
constexpr std::chrono::milliseconds kAliveCheck{20};
using commands::kBuild;
using commands::kCompile;
using commands::kOutputPaneId;
using commands::kTerminalPaneId;

QString Fmt(const char* format, const QString& value) { return QString::fromUtf8(format).arg(value); }

QString NoDocument(const QString& command) { return QStringLiteral("No document is active. %1 abort !").arg(command); }

}  // namespace

BuildSequencer::BuildSequencer(CMainFrame& frame, IdeLinkHost* host)
    : QObject(&frame),
      frame_(frame),
      host_(host),
      programFolderBytes_(plat::ProgramFolder()),
      programFolder_(CProfileStore().ProgramFolder()) {
  frame_.SetMessageHandler([this](const plat::msg::Message& m) -> std::uint32_t {
    if (m.id != plat::msg::WM_COPYDATA) return 0;
    ReceivedToolMessage received{m.dataWord, {}};
    if (!m.data.empty()) received.data = m.data;
    return OnCopyData(received);
  });
  frame_.SetCommandHandler(kCompile, [this] { OnCompile(); }, [this] { return Enabled(); });
  frame_.SetCommandHandler(kBuild, [this] { OnBuild(); }, [this] { return Enabled(); });
  frame_.workOnClose = [this] { return OnFrameClose(); };
  frame_.DocTemplate()->mayClose = [this](const editor::CbrbDoc* doc) { return OnDocumentClose(doc); };
  frame_.AddExtension(this);
}

BuildSequencer::~BuildSequencer() {
  frame_.SetMessageHandler([](const plat::msg::Message&) { return 0u; });
  frame_.workOnClose = nullptr;
  frame_.DocTemplate()->mayClose = nullptr;
}

CMainFrame::WorkOnClose BuildSequencer::OnFrameClose() {
  if (!buildRunning_) return CMainFrame::WorkOnClose::kNone;
  // A second close while the question stands, or while the command stops, changes nothing
  // but that the frame closes once it has stopped.
  if (askingToStop_) return CMainFrame::WorkOnClose::kWaiting;
  if (Stopped()) {
    stopFor_ = StopFor::kFrame;
    return CMainFrame::WorkOnClose::kWaiting;
  }
  if (!AskToStop(QStringLiteral("BrisBASIC Studio2"), StopFor::kFrame)) return CMainFrame::WorkOnClose::kKeepOpen;
  return CMainFrame::WorkOnClose::kWaiting;
}

bool BuildSequencer::OnDocumentClose(const editor::CbrbDoc* doc) {
  if (!buildRunning_ || doc != commandDocument_ || Stopped()) return true;
  if (askingToStop_) return false;
  const QString title = editor::CbrbDoc::StripMark(doc->Title());
  if (!AskToStop(title, StopFor::kDocument)) return false;
  closedTitle_ = title;
  return true;
}

bool BuildSequencer::AskToStop(const QString& what, StopFor stopFor) {
  // The command waits below this question: nothing of it goes on until the user has answered.
  const QString question = QStringLiteral("A %1 is running. Stop it and close %2?\n"
                                          "A download to the board that has begun is finished first.")
                               .arg(CommandName(), what);
  askingToStop_ = true;
  const bool stop = MessageBoxKind(6, question) == Button::Yes;
  askingToStop_ = false;
  if (!stop) return false;
  stopFor_ = stopFor;
  if (wait_) wait_->quit();
  return true;
}

QString BuildSequencer::CommandName() const {
  return building_ ? QStringLiteral("Build") : QStringLiteral("Compile");
}

void BuildSequencer::PrintStopped() {
  const QString command = CommandName();
  if (stopFor_ == StopFor::kFrame) Print(QStringLiteral("%1 stopped: BrisBASIC Studio2 is closing.").arg(command));
  else Print(QStringLiteral("%1 stopped: %2 was closed.").arg(command, closedTitle_));
}

void BuildSequencer::EndCommand() {
  if (Stopped()) PrintStopped();
  // Whatever way the command took, it does not end on a pane that says nothing of it.
  else if (!printed_) Abort(QStringLiteral("%1 ended without a result.").arg(CommandName()));
  PublishErrors();
  state_.compilerRunning = state_.builderRunning = state_.compileToolchainRunning = false;
  buildRunning_ = false;
  commandDocument_ = nullptr;
  if (std::exchange(stopFor_, StopFor::kNothing) == StopFor::kFrame)
    QMetaObject::invokeMethod(&frame_, [frame = &frame_] { frame->close(); }, Qt::QueuedConnection);
}

bool BuildSequencer::Enabled() const { return frame_.ActiveDocument() != nullptr; }

std::uint32_t BuildSequencer::OnCopyData(const ReceivedToolMessage& message) {
  ReceiverHooks hooks;
  hooks.appendLine = [this](const QString& line) { Print(line); };
  hooks.appendMessageFailure = [this] {
    printed_ = true;
    frame_.Output()->AppendMessageFailure();
  };
  hooks.rearm = [this] { deadline_ = std::chrono::steady_clock::now() + timings_.toolWait; };
  hooks.stopDebugWorker = [this] {
    if (frame_.stopDebugWorker) frame_.stopDebugWorker();
  };
  hooks.linkOpen = [] { return usb::CTargetLink::Instance().IsOpen(); };
  hooks.abortLink = [] { usb::CTargetLink::Instance().Abort(); };
  hooks.openAndBuild = [this](const QString& path) { frame_.OpenAndBuildFile(path); };
  const std::uint32_t result = build::OnCopyData(state_, message, hooks);
  if (wait_ && !*waitFlag_) wait_->quit();
  return result;
}

void BuildSequencer::Print(const QString& line) {
  printed_ = true;
  frame_.Output()->AppendLine(line);
}

bool BuildSequencer::Abort(const QString& why) {
  if (Stopped()) return false;
  ShowOutput(!outputCleared_);
  Print(why);
  return false;
}

QString BuildSequencer::ProjectFault(const QString& otherwise) const {
  return project_ && !project_->LastError().isEmpty() ? project_->LastError() : otherwise;
}

void BuildSequencer::StopTerminal() {
  // A new run starts on an empty terminal: the worker stops and the screen is cleared.
  if (CDebugView* view = TerminalView(frame_)) view->Dialog()->StopDebugThread(true);
}

void BuildSequencer::RefreshTerminal() {
  if (CDebugView* view = TerminalView(frame_)) view->RefreshTerminal();
  frame_.update();
}

void BuildSequencer::ShowOutput(bool clear) {
  if (QDockWidget* pane = frame_.Pane(kOutputPaneId)) {
    pane->show();
    pane->raise();
  }
  if (clear) {
    frame_.Output()->OnClearAll();
    outputCleared_ = true;
    printed_ = false;
  }
}

bool BuildSequencer::NewProject() {
  // The program folder came as the system's bytes: one the IDE's text cannot carry back names no tool.
  if (const QString fault = NativePathFault(programFolderBytes_); !fault.isEmpty()) return Abort(fault);
  project_.reset();
  runFolder_.reset();
  runFolder_ = std::make_unique<plat::ScopedTempFolder>();
  if (!runFolder_->Ready())
    return Abort(QStringLiteral("No folder for the build's files: %1.").arg(QString::fromStdString(runFolder_->Error())));
  {
    // The lists remember the files of the run before, whose folder is gone: each finds this run's anew.
    std::lock_guard lock(catalog::GlobalListsMutex());
    for (std::int32_t type = 0; type <= 6; ++type) catalog::GlobalList(type)->path.clear();
  }
  CProfileStore store;
  BuildSettings settings;
  settings.programFolder = programFolder_;
  const auto ini = plat::FindFixedName(programFolder_.toStdString(), "Bin/VK-Sorrel.INI");
  settings.toolchainIni = ini ? QString::fromStdString(*ini) : programFolder_ + QStringLiteral("Bin/VK-Sorrel.INI");
  settings.codeName = store.GetCodeName();
  settings.cCompilerName = store.GetCName();
  settings.toolName = QStringLiteral("BrisBASIC Studio");
  settings.mainWindow = frame_.WindowHandle();
  project_ = std::make_unique<CBuildProject>(settings, chip_);
  chip_.Load(project_->GetChipName(), project_->GetBinFolder());
  state_ = ToolBuildState{};
  return true;
}

std::optional<plat::ChildProcess> BuildSequencer::StartTool(const QString& program, const QString& arguments) {
  // The program and its one argument text go to the child as they are: no shell reads them.
  // In a session of its own, so that a stop ends it with every tool it started.
  plat::StartOptions options;
  options.newSession = true;
  return plat::ChildProcess::Start(program.toStdString(), arguments.trimmed().toStdString(), options);
}

BuildSequencer::WaitEnd BuildSequencer::WaitWhile(const bool& running, plat::ChildProcess& child) {
  deadline_ = std::chrono::steady_clock::now() + timings_.toolWait;
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(kAliveCheck);
  WaitEnd end = WaitEnd::kFinished;
  auto check = [&] {
    if (!running) return loop.quit();
    if (!child.Running()) {
      // Reports are sent and answered before a tool ends: what is left is no report.
      QCoreApplication::processEvents();
      if (running) end = WaitEnd::kDied;
      return loop.quit();
    }
    if (std::chrono::steady_clock::now() > deadline_) {
      end = WaitEnd::kTimedOut;
      loop.quit();
    }
  };
  if (!running) return end;
  connect(&tick, &QTimer::timeout, &loop, check);
  tick.start();
  wait_ = &loop;
  waitFlag_ = &running;
  if (!Stopped()) loop.exec();
  wait_ = nullptr;
  waitFlag_ = nullptr;
  if (Stopped()) {
    // Its results are not wanted any more.
    child.Kill();
    return WaitEnd::kStopped;
  }
  return end;
}

void BuildSequencer::Pause(std::chrono::milliseconds pause) {
  if (pause.count() <= 0) return;
  QEventLoop loop;
  QTimer::singleShot(pause, &loop, &QEventLoop::quit);
  loop.exec();
}

bool BuildSequencer::CompileDocument() {
  const QString noDocument = NoDocument(CommandName());
  const QString cannotSave = QStringLiteral("Current file can't save. Compile abort !");
  QPointer<editor::CbrbDoc> doc = frame_.ActiveDocument();
  if (!doc) return Abort(noDocument);
  // What is compiled is what the editor shows: a change made to the file
  // outside is asked about first, and the text the user keeps is saved.
  frame_.OfferReload(doc);
  if (!doc) return Abort(noDocument);
  if (doc->PathName().isEmpty() && !doc->SaveDocument()) return Abort(cannotSave);
  QString source = doc->PathName();
  project_->SetMainFile(source, true, false);
  state_.mainPath = source;
  if (project_->GetSourceExt().compare(QStringLiteral(".brb"), Qt::CaseInsensitive) != 0)
    return Abort(QStringLiteral("%1 is no BrisBASIC source (.brb). Compile abort !").arg(source));
  ShowOutput(true);
  if (!project_->ToolchainIniNotice().isEmpty()) Print(project_->ToolchainIniNotice());
  // A file that holds the text in a form brisbc reads is compiled as it
  // stands, its bytes untouched; wide text is saved narrow first.
  doc->SyncFromViews();
  if (!doc->CompilerReadsText() && !doc->SaveDocument()) return Abort(cannotSave);
  if (doc->PathName() != source) {
    // A write-protected file was saved under a new name: that copy is what is built.
    source = doc->PathName();
    project_->SetMainFile(source, true, false);
    state_.mainPath = source;
  }
  // brisbc quotes the source's bytes in its lines: they read as the editor read them.
  state_.decodeSourceText = [encoding = doc->Encoding()](QByteArrayView bytes) {
    return editor::DecodeInEncoding(bytes, encoding);
  };
  QString args;
  if (!project_->MakeCompilerTempNames(source, args))
    return Abort(ProjectFault(QStringLiteral("No temporary file names for %1. Compile abort !").arg(source)));
  const auto brisbc = plat::FindFixedName(programFolder_.toStdString(), "brisbc");
  state_.compilerRunning = true;
  std::optional<plat::ChildProcess> child;
  if (brisbc) child = StartTool(QString::fromStdString(*brisbc), args);
  if (!child) {
    state_.compilerRunning = false;
    Print(Fmt("Fail to execute function in '%1'", programFolder_ + QStringLiteral("brisbc")));
    return false;
  }
  const WaitEnd end = WaitWhile(state_.compilerRunning, *child);
  state_.compilerRunning = false;
  if (end == WaitEnd::kStopped) return false;
  // A compile that did not report its end has no complete result to build on.
  if (end == WaitEnd::kTimedOut) {
    child->Kill();
    Print(QStringLiteral("Call compiler process time out ! "));
    return false;
  }
  plat::qt::ReapWhenEnded(std::move(*child));
  if (end == WaitEnd::kDied) {
    Print(Fmt("'%1' ended without reporting its end.", QStringLiteral("brisbc")));
    return false;
  }
  Pause(timings_.pauseAfterCompiler);
  if (Stopped()) return false;
  for (const QString& line : state_.toolErrorLines)
    if (!line.isEmpty()) Print(line);
  if (!state_.toolErrorLines.isEmpty()) {
    Print(QStringLiteral("Total error = %1").arg(state_.toolErrorLines.size()));
    return false;
  }
  const EventOsRun generated = GenerateEventOsSource(programFolder_.toStdString(),
                                                     project_->GetFinalCFile().toStdString(),
                                                     project_->GetCompilerCFile().toStdString());
  if (generated.result != kEventOsWritten) {
    // Without the final C file there is nothing for the builder.
    Print(generated.message.empty() ? QStringLiteral("Event OS source not created.")
                                    : QString::fromStdString(generated.message));
    FreeRunTimeEventList();
    return false;
  }
  state_.finalLineMap.clear();
  for (const FinalLinePair& pair : FinalLinePairs()) state_.finalLineMap[pair.finalLine] = pair.compilerLine;
  hasDebugCommands_ = false;
  catalog::LoadDebugInfoFromTemp(false);
  const std::size_t records = catalog::GlobalList(4) ? catalog::GlobalList(4)->Count() : 0;
  catalog::FreeGlobalList(4);
  hasDebugCommands_ = records != 0;
  FreeRunTimeEventList();
  return true;
}

void BuildSequencer::ReadLineMap() { state_.basicLineMap = ReadLineMapFile(project_->GetLineMapFile()); }

bool BuildSequencer::ReadTargetId(int& id) {
  int previous = -1, current = -1, runs = 0, changes = 0;
  for (;;) {
    usb::CTargetLink::Instance().QueryTargetState(current);
    if (current == previous) {
      if (++runs == 5) {
        id = current;
        return true;
      }
    } else {
      runs = 0;
      if (++changes == 5) {
        id = -1;
        return false;
      }
    }
    previous = current;
  }
}

bool BuildSequencer::WriteMakeFile(QString& builderArgs) {
  const QString makePath = project_->MakeProjectPath(QStringLiteral(".MAK"));
  builderArgs = QStringLiteral("/All \"%1\"").arg(makePath);
  const bool written = project_->WriteBuildScript(makePath);
  if (!written) {
    Print(QStringLiteral("Failed to create the make file."));
    if (!project_->LastError().isEmpty()) Print(project_->LastError());
  }
  return written;
}

bool BuildSequencer::BuildProject() {
  if (Stopped()) return false;
  if (!ReadTargetId(targetId_)) {
    Print(QStringLiteral("Incorrect TPX ID !"));
    return false;
  }
  usb::CTargetLink::Instance().Open();
  state_.cCompilerUnderBuilder = true;
  ReadLineMap();
  if (const plat::msg::Handle lcd = plat::msg::FindWindow(kLcdSimulatorClass, ""))
    plat::msg::SendMessage(lcd, kLcdNoticeMessage, 0, 0, timings_.lcdNoticeLimit);
  ShowOutput(false);
  QString optionChip;
  if (!project_->ReadOptionChipName(optionChip)) {
    Print(Fmt("%1 file not found. Build abort !", project_->GetOptionFile()));
    return false;
  }
  if (optionChip.compare(project_->GetChipName(), Qt::CaseInsensitive) != 0) {
    Print(QStringLiteral("Controller type mismatch !"));
    return false;
  }
  state_.builderRunning = false;
  const char* vkbin = std::getenv("VKBIN");
  const auto builder = plat::SearchAlong(vkbin ? vkbin : "", "FERRULE32.EXE");
  if (!builder) {
    Print(Fmt("Can't found'%1'.", QStringLiteral("FERRULE32.EXE")));
    return false;
  }
  QString makeArgs;
  if (!WriteMakeFile(makeArgs)) return false;
  const QString dbg = project_->MakeProjectPath(QStringLiteral(".DBG"));
  if (QFileInfo(dbg).isFile()) QFile::remove(dbg);
  const QString builderText =
      QStringLiteral("/HIDE=%1 %2").arg(frame_.WindowHandle() & 0xFFFF, 8, 16, QChar(u'0')).arg(makeArgs);
  state_.builderRunning = true;
  state_.builderResult = 0;
  QStringList coreFiles;
  if (!ExtractCoreArchives(CoreArchivePath(programFolder_, targetId_), &coreFiles)) {
    state_.builderRunning = false;
    for (const QString& file : coreFiles) QFile::remove(file);
    const QString missing = QStringLiteral("Core file not found ! Please reinstall BrisBASIC Studio.");
    MessageBoxKind(3, missing);
    return Abort(missing);
  }
  std::optional<plat::ChildProcess> child = StartTool(QString::fromStdString(*builder), builderText);
  bool failed = false;
  if (!child) {
    Print(Fmt("Fail to execute function in '%1'", QString::fromStdString(*builder)));
    state_.builderRunning = false;
    failed = true;
  } else {
    const WaitEnd end = WaitWhile(state_.builderRunning, *child);
    state_.builderRunning = false;
    if (end == WaitEnd::kStopped) {
      for (const QString& file : coreFiles) QFile::remove(file);
      return false;
    }
    if (end != WaitEnd::kFinished) {
      Print(end == WaitEnd::kTimedOut ? QStringLiteral("Build process time out ! ")
                                      : Fmt("'%1' ended without reporting its end.", QStringLiteral("FERRULE32.EXE")));
      if (end == WaitEnd::kTimedOut) child->Kill();
      for (const QString& file : coreFiles) QFile::remove(file);
      return false;
    }
    plat::qt::ReapWhenEnded(std::move(*child));
  }
  for (const QString& file : coreFiles) QFile::remove(file);
  for (const QString& line : state_.toolErrorLines) Print(line);
  for (const QString& line : state_.linkerErrorLines) Print(line);
  const qsizetype errors = state_.toolErrorLines.size() + state_.linkerErrorLines.size();
  // Every error line fails the build, the linker's first one included.
  if (errors > 0) {
    Print(QStringLiteral("        %1 Error(s)").arg(errors));
    return false;
  }
  if (failed) return false;
  // A builder that reports a failure without an error line still fails with a line of its own
  // (the result 2 has had its line from the receiver).
  if (state_.builderResult != 0 && state_.builderResult != 2)
    Print(QStringLiteral("'%1' ended with result %2.").arg(QStringLiteral("FERRULE32.EXE")).arg(state_.builderResult));
  return state_.builderResult == 0;
}

bool BuildSequencer::TakeFinalC() {
  const QString finalC = project_->GetFinalCFile();
  if (finalC.isEmpty()) return Abort(QStringLiteral("No final C file was made. %1 abort !").arg(CommandName()));
  project_->SetMainFile(finalC, false, true);
  state_.finalCPath = finalC;
  project_->SetOptionFileName(QString::fromLatin1(kBuildOptionFile));
  project_->PrefixBinFolder();
  return true;
}

void BuildSequencer::BuildSequence() {
  // OnBuild has stopped the worker before the run's folder changes TMP under it.
  if (!NewProject()) return;
  noDebugCommands_ = false;
  state_.compileToolchainRunning = false;
  if (!CompileDocument() || Stopped() || !TakeFinalC()) return;
  NotifyMotionEditor();
  if (BuildProject() && !Stopped()) {
    catalog::LoadDebugInfoFromTemp(false);
    const std::size_t records = catalog::GlobalList(4) ? catalog::GlobalList(4)->Count() : 0;
    if (records == 0) noDebugCommands_ = true;
    // The EEPROM data lives in the compile's list files: it is taken before they go.
    const std::vector<catalog::RomDataRecord> romData = LoadCompiledRomData();
    project_->DeleteTempFiles();
    project_->DeleteCompilerLists();
    if (records > static_cast<std::size_t>(kMaxDebugCommands)) {
      Print(QStringLiteral("Error! Exceeds 255 debug commands!"));
    } else {
      RefreshTerminal();
      DownloadContext context;
      context.link = &usb::CTargetLink::Instance();
      context.host = host_;
      context.projectPath = project_->MakeProjectPath(QString());
      context.noDebugCommands = noDebugCommands_;
      context.targetId = targetId_;
      context.appendLine = [this](const QString& line) { Print(line); };
      context.releaseDevice = [] { NotifyMotionEditor(); };
      context.romData = [&romData] { return romData; };
      DownloadToTarget(context, false);
      project_->DeleteDownloadFile();
      if (usb::CTargetLink::Instance().IsOpen() && hasDebugCommands_)
        if (QDockWidget* terminal = frame_.Pane(kTerminalPaneId)) {
          terminal->show();
          terminal->raise();  // in front of the panes that share its place
          // The program talks on its debug channel from now on: the terminal listens.
          if (CDebugView* view = TerminalView(frame_)) view->Dialog()->StartDebugThread(true);
        }
    }
    project_->DeleteDownloadFile();
  }
  // Without a board the build still reports the size; the pane ends on what was not sent, and why.
  if (targetId_ == -1 && !Stopped()) {
    Print(QStringLiteral("USB not ready !"));
    const std::string& why = usb::CTargetLink::Instance().NotFoundReason();
    if (!why.empty()) Print(QStringLiteral("No board was found: %1.").arg(QString::fromStdString(why)));
  }
}

void BuildSequencer::CompileSequence() {
  // The worker ends, and its screen clears, before the run's folder changes TMP under it.
  StopTerminal();
  if (!NewProject()) return;
  if (!CompileDocument() || !TakeFinalC()) return;
  state_.compileToolchainRunning = true;
  ReadLineMap();
  const bool built = BuildProject();
  if (Stopped()) {
    state_.compileToolchainRunning = false;
    return;
  }
  if (built) {
    project_->DeleteTempFiles();
    project_->DeleteCompilerLists();
    RefreshTerminal();
    DownloadContext context;
    context.link = &usb::CTargetLink::Instance();
    context.host = host_;
    context.projectPath = project_->MakeProjectPath(QString());
    context.targetId = targetId_;
    context.appendLine = [this](const QString& line) { Print(line); };
    context.releaseDevice = [] { NotifyMotionEditor(); };
    DownloadToTarget(context, true);
    for (const QString& line : state_.toolErrorLines) Print(line);
    state_.compileToolchainRunning = false;
    project_->DeleteDownloadFile();
    return;
  }
  // The builder failed: the C compiler alone, so that its errors reach the pane.
  // The builder's lines are printed already: of this run's, the pane gets those it lacks.
  const QStringList shown = state_.toolErrorLines + state_.linkerErrorLines;
  state_.cCompilerUnderBuilder = false;
  state_.toolErrorLines.clear();
  state_.linkerErrorLines.clear();
  QString command;
  if (!project_->WriteCArgumentFile(command, true)) {
    state_.compileToolchainRunning = false;
    Abort(ProjectFault(QStringLiteral("The C compiler's argument file was not written.")));
    return;
  }
  state_.compileToolchainRunning = true;
  ReadLineMap();
  const QString compiler = project_->GetCCompilerPath();
  std::optional<plat::ChildProcess> child;
  if (!compiler.isEmpty()) child = StartTool(compiler, command);
  if (!child) {
    state_.compileToolchainRunning = false;
    Abort(compiler.isEmpty() ? ProjectFault(QStringLiteral("No C compiler."))
                             : Fmt("Fail to execute function in '%1'", compiler));
    return;
  }
  const WaitEnd end = WaitWhile(state_.compileToolchainRunning, *child);
  state_.compileToolchainRunning = false;
  if (end == WaitEnd::kTimedOut) {
    child->Kill();
    Print(QStringLiteral("Call compiler process time out ! "));
  }
  if (end == WaitEnd::kDied) Print(Fmt("'%1' ended without reporting its end.", QFileInfo(compiler).fileName()));
  plat::qt::ReapWhenEnded(std::move(*child));
  for (const QString& line : state_.toolErrorLines)
    if (!shown.contains(line)) Print(line);
  project_->DeleteTempFiles();
  project_->DeleteCompilerLists();
}

void BuildSequencer::PublishErrors() {
  // The output list opens the source of an error line the tools reported for this build.
  frame_.toolErrorLines = state_.toolErrorLines + state_.linkerErrorLines;
  frame_.buildSources = state_.mainPath ? QStringList{*state_.mainPath} : QStringList{};
}

void BuildSequencer::RefuseFileType() {
  const QString refused = QStringLiteral("Incorrect file type! %1 aborted.").arg(CommandName());
  MessageBoxKind(3, refused);
  Abort(refused);
}

bool BuildSequencer::BeginCommand(bool building) {
  const QString command = building ? QStringLiteral("Build") : QStringLiteral("Compile");
  if (buildRunning_) {
    // The pane is the running command's: the line joins it.
    Print(QStringLiteral("A %1 is running: this %2 is not started.").arg(CommandName(), command));
    return false;
  }
  building_ = building;
  outputCleared_ = printed_ = false;
  editor::CbrbDoc* doc = frame_.ActiveDocument();
  if (!doc) return Abort(NoDocument(command));
  buildRunning_ = true;
  commandDocument_ = doc;
  return true;
}

void BuildSequencer::OnCompile() {
  if (!BeginCommand(false)) return;
  const editor::CbrbDoc* doc = commandDocument_;
  if (doc->IsCompilable()) CompileSequence();
  else RefuseFileType();
  EndCommand();
}

void BuildSequencer::OnBuild() {
  if (!BeginCommand(true)) return;
  const editor::CbrbDoc* doc = commandDocument_;
  StopTerminal();
  if (doc->IsCompilable()) BuildSequence();
  else RefuseFileType();
  EndCommand();
}

}  // namespace studio::build
