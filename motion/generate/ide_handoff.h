// Handing a generated program to the IDE: a BuildFileRequest (the path as a
// copy-data text) to the IDE's main window, which opens the file and builds
// it. Without a running IDE, the IDE is started with the path first.
#pragma once
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

#include "generate/ide_window.h"

namespace motion {

inline constexpr std::uint32_t kBuildFileRequestWord = 0x100800;
inline constexpr char kIdeProgram[] = "BrisStudio2";
// The path travels with its terminating zero in at most this many bytes.
inline constexpr int kHandOffPathLimit = 260;

struct IdeHandOffTimings {
  std::chrono::milliseconds pollPause{50};       // between looks for the started IDE's window
  std::chrono::milliseconds startLimit{30000};   // how long a started IDE may take to show it
  std::chrono::milliseconds requestLimit{30000}; // how long the IDE may take to answer the request
};

enum class HandOffResult {
  kSent,
  kPathRefused,    // too long for the request, or holding a line end
  kIdeNotStarted,  // no window came up within the limit
  kNotAnswered,    // the window went away or did not answer
};

// True when `path` can travel in a BuildFileRequest.
bool HandOffPathFits(const QString& path);

// Finds the IDE (starting it from the program folder when none runs), sends
// it the path and returns once the IDE has taken the request.
// `started` receives the IDE's main window when this call started the IDE and lowered it.
HandOffResult OpenProgramInIde(const QString& path, const IdeHandOffTimings& timings = {},
                               std::optional<ShownIdeWindow>* started = nullptr);

}  // namespace motion
