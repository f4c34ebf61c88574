#include "compiler_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "catalog_bridge.h"
#include "codegen.h"
#include "command_line.h"
#include "errors.h"
#include "ide_channel.h"
#include "parser.h"
#include "prescan.h"
#include "platform/heap_room.h"
#include "platform/process.h"
#include "platform/temp_folder.h"
#include "platform/text.h"
#include "scanner.h"
#include "symbols.h"
#include "target_float.h"

namespace brisbc {

int g_floatSize = 4;

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

int Finish(const IdeChannel& channel, int result) {
  channel.SendStatus(IdeChannel::kFinished, static_cast<std::uint16_t>(result));
  return result;
}

// The reader of the source and the parser's tables, built in that order.
struct Compilation {
  Compilation(std::unique_ptr<CScanner> tokens, CErrorReporter& errors, PreScan& preScan)
      : scanner(std::move(tokens)), parser(*scanner, errors, preScan), symbols(parser) {}
  std::unique_ptr<CScanner> scanner;
  CParser parser;
  CSymbolTable symbols;
};

// Which of a name's differing heads the #if conditions keep, read by the
// directives' own code before the parse: a call above the heads is then typed
// by the one in the program, as a call below them is. What the reading
// refuses, the parse refuses again and tells.
void ChooseHeadsAhead(const std::string& path, PreScan& preScan) {
  const IdeChannel untold;
  CErrorReporter errors(untold, path);
  errors.Silence();
  CCodeGenerator code;
  try {
    Compilation ahead(std::make_unique<CScanner>(path), errors, preScan);
    ahead.parser.Attach(ahead.symbols, code);
    ahead.parser.ReadDirectivesAhead();
  } catch (const FatalScanStop&) {
  } catch (const NestingStop&) {
  }
  preScan.KeepChoicesOnly();
}

// What a run left for the process's end, still reachable from here: a leak
// checker sees it kept, not lost.
struct {
  Compilation* compilation = nullptr;
  PreScan* preScan = nullptr;
} gLeftToProcessEnd;

// The run itself, once its start is told.
int Compile(IdeChannel& channel, const std::string& commandText, Teardown teardown) {
  CommandLine cl = ParseCommandLine(commandText);
  channel.SetWindow(cl.window);
  g_floatSize = cl.floatSize;
  if (cl.sourcePath.empty()) {
    channel.SendText("No source file!\n");
    return Finish(channel, kFailure);
  }
  if (cl.cPath.empty()) cl.cPath = DefaultOutputName(cl.sourcePath, ".C");
  if (cl.mapPath.empty()) cl.mapPath = DefaultOutputName(cl.sourcePath, ".map");
  struct stat st {};
  if (stat(cl.sourcePath.c_str(), &st) != 0) {
    channel.SendText("Failed to open '" + cl.sourcePath + "'!\n");
    return Finish(channel, kFailure);
  }

  // A compile holds about three bytes of tables for each byte of its source
  // (names, declarations, the catalog's lists), room made at once.
  constexpr std::size_t kHeapPerSourceByte = 3;
  constexpr std::size_t kMostHeapRoom = std::size_t{64} << 20;
  plat::MakeHeapRoom(std::min(static_cast<std::size_t>(st.st_size) * kHeapPerSourceByte, kMostHeapRoom));

  CErrorReporter errors(channel, cl.sourcePath);
  auto preScan = std::make_unique<PreScan>();
  CCodeGenerator code;
  std::unique_ptr<Compilation> compilation;
  try {
    // The scanner reads the tokens ahead on its own thread while the pre-scan runs.
    auto scanner = std::make_unique<CScanner>(cl.sourcePath);
    preScan->Scan(cl.sourcePath);
    if (preScan->HasDifferingHeads()) ChooseHeadsAhead(cl.sourcePath, *preScan);
    code.StreamTo(cl.cPath, cl.mapPath);
    compilation = std::make_unique<Compilation>(std::move(scanner), errors, *preScan);
    compilation->parser.Attach(compilation->symbols, code);
    code.SetSymbolTable(&compilation->symbols);
    compilation->parser.Parse();
  } catch (const FatalScanStop& stop) {
    // The compile ends here, but the IDE still hears that it finished.
    std::fputs(stop.what(), stdout);
    std::fflush(stdout);
    return Finish(channel, kFailure);
  } catch (const NestingStop&) {
    // Reported already; the C file and the map so far are written as after
    // any other failed compile.
  }
  code.SetSymbolTable(nullptr);
  if (teardown == Teardown::kLeaveToProcessEnd) {
    // Hundreds of thousands of small entries for a large program: the process's end frees them at once.
    // The scanner's reading thread is ended first; it may still wait for room after a parse that stopped early.
    if (compilation) compilation->scanner.reset();
    gLeftToProcessEnd.compilation = compilation.release();
    gLeftToProcessEnd.preScan = preScan.release();
  }

  int result = errors.Count() == 0 ? kSuccess : kFailure;
  const CCodeGenerator::WriteResult written = code.Write(cl.cPath, cl.mapPath);
  if (!written.ok) {
    // The compile's own line, with the writer's reason: a link of another user, a name too long, a full disk.
    std::string why = written.why;
    if (!why.empty()) why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
    channel.SendText("Failed to create '" + written.failedPath + "'!" + (why.empty() ? "" : " " + why) + "\n");
    result = kFailure;
  }
  if (!catalog::ListsSaved()) {
    // The user must learn where and why: another owner, a full disk, no safe folder.
    std::string why;
    const std::optional<std::string> folder = plat::TempFolder(&why);
    const std::string where =
        folder ? "'" + *folder + "': " + std::strerror(catalog::ListsSaveError()) : "no temporary folder: " + why;
    channel.SendText("Failed to save the list files! " + where + "\n");
    result = kFailure;
  }
  return Finish(channel, result);
}

// No memory, no system resource: the compile stops, but says why, and the
// IDE still hears that it finished. The line is made without allocating;
// where not even a message to the IDE can be made, the line and the finished
// status go to the debugger output, and the run still ends by itself.
int Stopped(const IdeChannel& channel, const char* why) {
  char line[256];
  const int n = std::snprintf(line, sizeof line, "Compile stopped: %s\n", why);
  const std::string_view text(line, static_cast<std::size_t>(std::clamp(n, 0, int{sizeof line} - 1)));
  try {
    channel.SendText(text);
    std::fflush(stderr);
    return Finish(channel, kFailure);
  } catch (const std::exception&) {
    IdeChannel().SendText(text);
    return Finish(IdeChannel(), kFailure);
  }
}

// Memory kept for the exception that tells of a shortage: where the heap is
// short, making the exception needs memory too, and the library's own room
// for it may never have been had. The first allocation that fails frees
// this room and throws.
std::atomic<void*> gRoomToStop{nullptr};
constexpr std::size_t kRoomToStop = std::size_t{16} << 10;

void FreeRoomAndStop() {
  std::free(gRoomToStop.exchange(nullptr));
  throw std::bad_alloc();
}

}  // namespace

int RunCompiler(int argc, char** argv, Teardown teardown) {
  static char errorBuffer[1 << 16];
  std::setvbuf(stderr, errorBuffer, _IOFBF, sizeof errorBuffer);
  IdeChannel channel;
  // No window is known before the command text is read.
  channel.SendStatus(IdeChannel::kStarted, 0);
  gRoomToStop.store(std::malloc(kRoomToStop));
  if (!gRoomToStop.load()) return Stopped(channel, std::bad_alloc().what());
  const std::new_handler previous = std::set_new_handler(FreeRoomAndStop);
  int result;
  try {
    result = Compile(channel, plat::CommandText(argc, argv), teardown);
  } catch (const std::exception& stop) {
    result = Stopped(channel, stop.what());
  }
  // A caller that runs the compiler again, or goes on after it, gets its own
  // handler back and the room is not kept past the run.
  std::set_new_handler(previous);
  std::free(gRoomToStop.exchange(nullptr));
  return result;
}

}  // namespace brisbc
