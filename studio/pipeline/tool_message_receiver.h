// The IDE's receiver of tool messages: ends the waits of Compile and Build
// when a tool reports that it has finished, re-arms their deadline, filters
// and rewrites the tools' lines for the output pane, collects error lines and
// turns C line numbers back into BrisBASIC line numbers.
#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace studio::build {

// The frame's build state that the receiver reads and writes.
struct ToolBuildState {
  bool compilerRunning = false;
  bool builderRunning = false;
  bool compileToolchainRunning = false;
  bool cCompilerUnderBuilder = false;
  int builderResult = 0;  // the builder's finished value
  QStringList toolErrorLines;
  QStringList linkerErrorLines;
  // Present while a build project exists: the BrisBASIC source's full path
  // and the final C file's path (its current folder + title).
  std::optional<QString> mainPath;
  QString finalCPath;
  std::map<int, int> finalLineMap;  // final C line -> brisbc's C line
  std::map<int, int> basicLineMap;  // brisbc's C line -> BrisBASIC line
  // How the source's own bytes that brisbc's lines quote read, as the editor
  // read the source; empty: as UTF-8.
  std::function<QString(QByteArrayView)> decodeSourceText;

  bool ToolRuns() const { return builderRunning || compileToolchainRunning || compilerRunning; }
};

// What the receiver does outside the state.
struct ReceiverHooks {
  std::function<void(const QString&)> appendLine;
  std::function<void()> appendMessageFailure;
  std::function<void()> rearm;                      // deadline = now + the tool wait
  std::function<void()> stopDebugWorker;            // stops and joins the debug terminal's worker
  std::function<bool()> linkOpen;                   // the USB channel is open
  std::function<void()> abortLink;                  // closes the USB channel
  std::function<void(const QString&)> openAndBuild; // the motion editor's program
};

// One received copy-data message: the data word and the bytes (none: no data).
struct ReceivedToolMessage {
  std::uint32_t dataWord = 0;
  std::optional<std::vector<std::uint8_t>> data;
};

inline constexpr char kBuilderMemoryError[] = "Builder memory allocation error.";   // 20006
inline constexpr char kDownloadFileLine[] = "Generating download file...";       // 400
inline constexpr char kInternalLinkError[] = "Internal link error !";             // 1025
inline constexpr char kLinkingLine[] = "Linking...";                              // 10014
inline constexpr char kDisconnectForMotionEditor[] = "Disconnect USB for motion editor.";  // 10016

// The handler's result: 0 when the message was dropped because no tool runs.
std::uint32_t OnCopyData(ToolBuildState& state, const ReceivedToolMessage& message, const ReceiverHooks& hooks);

// brisbc's "Error <path> <n> : <text>" with the source's long path. Every line
// is rebuilt in that shape: a missing number reads 0, a missing colon leaves the
// text after the first blank as the message.
QString TranslateCompilerLine(const QString& line, const QString& mainPath);
// A toolchain line naming the final C file and its line: the BrisBASIC source
// and line in their place; a line that does not name the file is unchanged.
QString TranslateToolchainLine(const QString& line, const ToolBuildState& state);

// The line map brisbc writes: 8-byte little-endian records {BrisBASIC line, C line}.
// A trailing partial record is ignored; a file that does not open gives an empty map.
std::map<int, int> ReadLineMapFile(const QString& path);

}  // namespace studio::build
