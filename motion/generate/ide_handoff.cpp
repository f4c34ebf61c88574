#include "generate/ide_handoff.h"

#include <optional>

#include "common/motion_paths.h"
#include "generate/ide_window.h"
#include "link/robot_link.h"
#include "platform/message.h"
#include "platform/process.h"

namespace motion {

namespace {

// The IDE this editor started; kept so that it is reaped once it ends.
std::optional<plat::ChildProcess>& StartedIde() {
  static std::optional<plat::ChildProcess> ide;
  return ide;
}

plat::msg::Handle FindIde() { return plat::msg::FindWindow(kIdeWindowClass, ""); }

plat::msg::Handle StartIdeAndWait(const QString& path, const IdeHandOffTimings& timings,
                                  std::optional<ShownIdeWindow>& shown) {
  const QString program = ProgramFolderPath(QString::fromLatin1(kIdeProgram));
  plat::StartOptions options;
  options.hidden = false;
  options.workingFolder = ProgramFolder().toLocal8Bit().toStdString();
  StartedIde() = plat::ChildProcess::Start(program.toLocal8Bit().toStdString(), path.toLocal8Bit().toStdString(), options);
  if (!StartedIde()) return 0;
  const auto deadline = std::chrono::steady_clock::now() + timings.startLimit;
  for (;;) {
    if (const plat::msg::Handle ide = FindIde()) {
      // Its main window goes to the bottom of the stack once it is shown; the
      // editor comes to the top after the hand-over.
      shown = LowerShownWindowOf(StartedIde()->Pid(),
                                 std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
                                 timings.pollPause);
      return ide;
    }
    if (!StartedIde()->Running() || std::chrono::steady_clock::now() >= deadline) return 0;
    // The message layer is served meanwhile, so a window of ours stays answerable.
    plat::msg::Pump(timings.pollPause);
  }
}

}  // namespace

bool HandOffPathFits(const QString& path) {
  if (path.contains(u'\r') || path.contains(u'\n')) return false;
  return path.toLocal8Bit().size() + 1 <= kHandOffPathLimit;
}

HandOffResult OpenProgramInIde(const QString& path, const IdeHandOffTimings& timings,
                               std::optional<ShownIdeWindow>* started) {
  if (!HandOffPathFits(path)) return HandOffResult::kPathRefused;
  plat::msg::Handle ide = FindIde();
  if (ide == 0) {
    std::optional<ShownIdeWindow> shown;
    ide = StartIdeAndWait(path, timings, shown);
    if (started) *started = shown;
    if (ide == 0) return HandOffResult::kIdeNotStarted;
  }
  const QByteArray text = path.toLocal8Bit();
  const auto answer = plat::msg::SendCopyData(ide, ide, kBuildFileRequestWord, text.constData(),
                                              static_cast<std::size_t>(text.size()) + 1, timings.requestLimit);
  return answer ? HandOffResult::kSent : HandOffResult::kNotAnswered;
}

}  // namespace motion
