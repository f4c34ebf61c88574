// The IDE's Compile and Build commands: brisbc on the active source, the
// event-OS source around its C file, the builder over the target toolchain,
// then (Build) the download to the board. The tools report through the
// frame's message window; the receiver turns their reports into output
// lines, collected error lines and the end of each wait.
#pragma once
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "build_project.h"
#include "frame/main_frame.h"
#include "mcu_config.h"
#include "platform/temp_folder.h"
#include "tool_message_receiver.h"

namespace plat {
class ChildProcess;
}
namespace editor {
class CbrbDoc;
}

namespace studio::build {

class IdeLinkHost;

// How long a tool may stay silent before its wait gives up.
inline constexpr std::chrono::milliseconds kToolWait{40000};
// The pause after brisbc.
inline constexpr std::chrono::milliseconds kPauseAfterCompiler{300};
// A window that does not answer message 0x662 holds the build no longer than this.
inline constexpr std::chrono::milliseconds kLcdNoticeLimit{2000};
inline constexpr char kLcdSimulatorClass[] = "VK-LCDS";
inline constexpr std::uint32_t kLcdNoticeMessage = 0x662;
inline constexpr int kMaxDebugCommands = 255;

struct SequenceTimings {
  std::chrono::milliseconds toolWait = kToolWait;
  std::chrono::milliseconds pauseAfterCompiler = kPauseAfterCompiler;
  std::chrono::milliseconds lcdNoticeLimit = kLcdNoticeLimit;
};

class BuildSequencer : public QObject {
  Q_OBJECT
 public:
  BuildSequencer(CMainFrame& frame, IdeLinkHost* host);
  ~BuildSequencer() override;

  void SetTimings(const SequenceTimings& timings) { timings_ = timings; }
  // The program folder (ends in '/'): brisbc, Bin, Lib, Def and Include; as
  // text, or as the system's bytes.
  void SetProgramFolder(const QString& folder) { SetProgramFolder(folder.toStdString()); }
  void SetProgramFolder(const std::string& folder) {
    programFolderBytes_ = folder;
    programFolder_ = QString::fromStdString(folder);
  }

  void OnCompile();
  void OnBuild();
  bool Enabled() const;
  bool Running() const { return buildRunning_; }
  int TargetId() const { return targetId_; }
  ToolBuildState& State() { return state_; }

  // The receiver, as the frame's message window calls it.
  std::uint32_t OnCopyData(const ReceivedToolMessage& message);

 private:
  enum class WaitEnd { kFinished, kTimedOut, kDied, kStopped };

  // What the user closes to stop the command under way.
  enum class StopFor { kNothing, kFrame, kDocument };

  // The frame is to close: a command under way asks whether to stop it.
  CMainFrame::WorkOnClose OnFrameClose();
  // A document is to close: the one a command under way compiles asks whether to stop it.
  bool OnDocumentClose(const editor::CbrbDoc* doc);
  // Whether the user stops the command to close `what`: the question, and the wait stopped on Yes.
  bool AskToStop(const QString& what, StopFor stopFor);
  // The user stopped the command by closing the IDE or its document: nothing more is done, the board is left alone.
  bool Stopped() const { return stopFor_ != StopFor::kNothing; }
  void PrintStopped();
  // Takes on a command for the active document; false, with a line why, when it cannot run.
  bool BeginCommand(bool building);
  // The active document is no source: the box and the pane say so.
  void RefuseFileType();
  // Ends a command; a close of the IDE that stopped it is carried out now.
  void EndCommand();

  void CompileSequence();
  // The final C file brisbc made becomes the builder's main file, with the
  // option file in Bin; false, with a line why, when there is none.
  bool TakeFinalC();
  void BuildSequence();
  bool CompileDocument();
  bool BuildProject();
  bool ReadTargetId(int& id);
  bool WriteMakeFile(QString& builderArgs);
  void ReadLineMap();
  // The run's folder and project; false (with a line in the pane) when the folder cannot be made.
  bool NewProject();
  std::optional<plat::ChildProcess> StartTool(const QString& program, const QString& arguments);
  WaitEnd WaitWhile(const bool& running, plat::ChildProcess& child);
  void Pause(std::chrono::milliseconds pause);
  void Print(const QString& line);
  // The one way a command ends without its result: the Output pane is shown (and cleared
  // when this command has not cleared it yet, so the line is not taken for the last run's)
  // and `why` is added. A stopped command says nothing here: its stop line says why.
  // Always false, for the steps that fail with it.
  bool Abort(const QString& why);
  // The project's own account of its last failure, else `otherwise`.
  QString ProjectFault(const QString& otherwise) const;
  QString CommandName() const;
  // Stops the terminal's worker and clears its screen (Compile and Build).
  void StopTerminal();
  // Repaints the terminal pane and the frame before the download.
  void RefreshTerminal();
  void PublishErrors();
  void ShowOutput(bool clear);

  CMainFrame& frame_;
  IdeLinkHost* host_;
  SequenceTimings timings_;
  std::string programFolderBytes_;  // as the system gave it; programFolder_ holds it as text
  QString programFolder_;
  ToolBuildState state_;
  CMCUConfig chip_;
  // Every file of one run lies in a folder of its own, which TMP names for
  // brisbc, the toolchain and the IDE's own readers: two IDEs that build at
  // once never meet. It outlives the project that deletes files in it.
  std::unique_ptr<plat::ScopedTempFolder> runFolder_;
  std::unique_ptr<CBuildProject> project_;
  std::chrono::steady_clock::time_point deadline_;
  // The wait under way and its flag: a report that clears the flag ends the wait at once.
  QEventLoop* wait_ = nullptr;
  const bool* waitFlag_ = nullptr;
  bool buildRunning_ = false;
  bool building_ = false;  // the command under way is a Build (else a Compile)
  bool outputCleared_ = false;  // the command under way has cleared the Output pane
  bool printed_ = false;        // the command under way has added a line to it
  StopFor stopFor_ = StopFor::kNothing;
  // The document the command under way compiles.
  QPointer<editor::CbrbDoc> commandDocument_;
  QString closedTitle_;  // the document closed to stop it
  bool askingToStop_ = false;  // the question whether to stop for a close stands
  bool hasDebugCommands_ = false;
  bool noDebugCommands_ = false;
  int targetId_ = -1;
};

}  // namespace studio::build
