// The receiver's text path and dispatch, case by case.
#include "tool_message_receiver.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/toolreport.h"

namespace studio::build {
namespace {

namespace rp = plat::report;

// Selects which running flags StateFor sets. kCompileToolchain is a Build whose toolchain compile
// step is under way.
enum class Run { kNone, kCompile, kBuild, kCompileToolchain };

// Records what the hooks saw during one message, plus the state's error lists copied after the
// call.
struct Outcome {
  std::uint32_t result = 0;
  QStringList shown;
  QStringList toolErrors;
  QStringList linkerErrors;
  int rearms = 0;
  bool failureShown = false;
};

ToolBuildState StateFor(Run run) {
  ToolBuildState s;
  s.mainPath = QStringLiteral("/home/u/Blink.brb");
  s.finalCPath = QStringLiteral("/tmp/~~$$frame2");
  s.finalLineMap = {{123, 40}};
  s.basicLineMap = {{40, 12}};
  switch (run) {
    case Run::kNone: break;
    case Run::kCompile: s.compilerRunning = true; break;
    case Run::kBuild: s.builderRunning = true; s.cCompilerUnderBuilder = true; break;
    case Run::kCompileToolchain:
      s.builderRunning = true;
      s.compileToolchainRunning = true;
      s.cCompilerUnderBuilder = true;
      break;
  }
  return s;
}

// Appends the terminating zero that text data carries, so "hello" becomes 6 bytes.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  std::vector<std::uint8_t> b(text.begin(), text.end());
  b.push_back(0);
  return b;
}

// DataWord takes the type first and the tool kind second. linkOpen reports a closed link, and the
// abort and open hooks do nothing, so only line, failure and re-arm effects are counted.
Outcome Receive(ToolBuildState& state, std::uint16_t kind, std::uint16_t type,
                std::optional<std::vector<std::uint8_t>> data) {
  Outcome o;
  ReceiverHooks hooks;
  hooks.appendLine = [&](const QString& l) { o.shown.append(l); };
  hooks.appendMessageFailure = [&] { o.failureShown = true; };
  hooks.rearm = [&] { ++o.rearms; };
  hooks.linkOpen = [] { return false; };
  hooks.abortLink = [] {};
  hooks.openAndBuild = [](const QString&) {};
  o.result = OnCopyData(state, {rp::DataWord(type, kind), std::move(data)}, hooks);
  o.toolErrors = state.toolErrorLines;
  o.linkerErrors = state.linkerErrorLines;
  return o;
}

// One text message: the tool state, the sending tool, the text, and the exact lines shown,
// collected as tool errors or linker errors, plus the re-arm count.
struct TextCase {
  const char* name;
  Run run;
  std::uint16_t kind;
  std::string text;
  QStringList shown;
  QStringList toolErrors;
  QStringList linkerErrors;
  int rearms;
};

TEST(ToolMessageReceiver, TextPathTable) {
  const QStringList none;
  const std::vector<TextCase> cases = {
      {"no tool runs: dropped, deadline untouched", Run::kNone, rp::kLinker, "hello", none, none, none, 0},
      {"loader progress ending in CR", Run::kBuild, rp::kLoader, "Writing 40%\r", none, none, none, 1},
      {"empty text", Run::kBuild, rp::kLoader, "", none, none, none, 1},
      {"leading line feeds skipped, cut at the next", Run::kBuild, rp::kLoader, "\n\nfirst\nsecond", {"first"}, none,
       none, 1},
      {"only line feeds", Run::kBuild, rp::kLoader, "\n\n", none, none, none, 1},
      {"builder's Building... neither shows nor re-arms", Run::kBuild, rp::kBuilder, "Building... x", none, none, none,
       0},
      {"banner dropped without re-arm", Run::kBuild, rp::kLinker, "TETHER linker Version 5", none, none, none, 0},
      {"Compiling banner", Run::kBuild, rp::kCCompiler, "Compiling x.c", none, none, none, 0},
      {".MTP during Build", Run::kBuild, rp::kCodeGenerator, "writing /tmp/a.MTP", {"Generating download file..."},
       none, none, 1},
      {".CV during Build dropped", Run::kBuild, rp::kCodeGenerator, "writing /tmp/a.CV", none, none, none, 0},
      {".MTP during Compile is ordinary", Run::kCompileToolchain, rp::kCodeGenerator, "writing /tmp/a.MTP",
       {"writing /tmp/a.MTP"}, none, none, 1},
      {".CV during Compile is ordinary", Run::kCompileToolchain, rp::kCodeGenerator, "writing /tmp/a.CV",
       {"writing /tmp/a.CV"}, none, none, 1},
      {"code generator progress during Compile", Run::kCompileToolchain, rp::kCodeGenerator, "Generating code",
       none, none, none, 1},
      {"linker summary during Build keeps the count", Run::kBuild, rp::kLinker,
       "Total 2 error(s), Total 0 Warning(s)", {"Total 2 error(s)"}, none, none, 1},
      {"linker summary during Compile not shown", Run::kCompileToolchain, rp::kLinker,
       "Total 2 error(s), Total 0 Warning(s)", none, none, none, 1},
      {"missing core library", Run::kBuild, rp::kLinker, "Fatal: Library file '~Temp.a' does not exist (L1)",
       {"Fatal:  Internal link error ! (L1)"}, none, none, 1},
      {"linker error collected apart", Run::kBuild, rp::kLinker, "Error(L2) undefined _x", none, none,
       {"Error(L2) undefined _x"}, 1},
      {"lower-case error shown", Run::kBuild, rp::kLoader, "error reading port", {"error reading port"}, none, none,
       1},
      {"line ending in errors hidden", Run::kBuild, rp::kLoader, "found 2 errors", none, none, none, 1},
      {"warning hidden", Run::kBuild, rp::kLoader, "WARNING: slow", none, none, none, 1},
      {"Linking shown as Linking...", Run::kBuild, rp::kLinker, "linking objects", {"Linking..."}, none, none, 1},
      {"C compiler line without Error in Compile is skipped", Run::kCompileToolchain, rp::kCCompiler, "2 functions",
       none, none, none, 1},
      {"C compiler line in Build is shown", Run::kBuild, rp::kCCompiler, "2 functions", {"2 functions"}, none, none,
       1},
      {"brisbc error collected with the long path", Run::kCompile, rp::kBrisCompiler,
       "Error /tmp/BLINK~1.BRB 3 : Syntax error", none, {"Error /home/u/Blink.brb 3 : Syntax error"}, none, 1},
      {"brisbc error whose path holds a colon", Run::kCompile, rp::kBrisCompiler,
       "Error /home/u/robots 10:30/Blink.brb 3 : Syntax error", none, {"Error /home/u/Blink.brb 3 : Syntax error"},
       none, 1},
      {"brisbc line without path and number", Run::kCompile, rp::kBrisCompiler, "Error: out of memory", none,
       {"Error: /home/u/Blink.brb 0  out of memory"}, none, 1},
      {"brisbc line without a colon", Run::kCompile, rp::kBrisCompiler, "Error /tmp/BLINK~1.BRB 4 stopped", none,
       {"Error /home/u/Blink.brb 0  /tmp/BLINK~1.BRB 4 stopped"}, none, 1},
      {"brisbc line without a blank", Run::kCompile, rp::kBrisCompiler, "Aborted", {" /home/u/Blink.brb 0 Aborted"},
       none, none, 1},
      {"brisbc line whose number is not a number", Run::kCompile, rp::kBrisCompiler, "No error: done",
       {"No /home/u/Blink.brb 0 : done"}, none, none, 1},
      {"C error mapped to the BrisBASIC line", Run::kBuild, rp::kCCompiler,
       "Error /tmp/~~$$frame2 123 : bad 123 type", none, {"Error /home/u/Blink.brb 12 : bad 123 type"}, none, 1},
      {"C error on an unmapped line reads 0", Run::kBuild, rp::kCCompiler, "Error /tmp/~~$$frame2 7 : x", none,
       {"Error /home/u/Blink.brb 0 : x"}, none, 1},
      {"the loader names the task file it loads", Run::kBuild, rp::kLoader, "Download /tmp/~~$$frame2.TSK ...",
       {"Download /tmp/~~$$frame2.TSK ..."}, none, none, 1},
      {"another file of the project keeps its name", Run::kBuild, rp::kLinker,
       "Error(L3) /tmp/~~$$frame2.OBJ 12 : bad record", none, none, {"Error(L3) /tmp/~~$$frame2.OBJ 12 : bad record"}, 1},
      {"toolchain line without the C file unchanged", Run::kBuild, rp::kCCompiler, "Error : no memory 123", none,
       {"Error : no memory 123"}, none, 1},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    ToolBuildState state = StateFor(c.run);
    const Outcome o = Receive(state, c.kind, rp::kText, Bytes(c.text));
    // The result is 1 whenever a tool runs and 0 when none does, whatever the text.
    EXPECT_EQ(o.result, c.run == Run::kNone ? 0u : 1u);
    EXPECT_EQ(o.shown, c.shown);
    EXPECT_EQ(o.toolErrors, c.toolErrors);
    EXPECT_EQ(o.linkerErrors, c.linkerErrors);
    EXPECT_EQ(o.rearms, c.rearms);
  }
}

// A text message with no data reports the failure and still re-arms once.
TEST(ToolMessageReceiver, TextWithoutDataReportsTheFailure) {
  ToolBuildState state = StateFor(Run::kBuild);
  const Outcome o = Receive(state, rp::kLoader, rp::kText, std::nullopt);
  EXPECT_TRUE(o.failureShown);
  EXPECT_EQ(o.rearms, 1);
}

// Builder data {2, 0} ends the builder and shows its memory error line. A C compiler end under the
// builder keeps the toolchain step running. Once it is not under the builder, even one byte of
// data, read as 0, ends that step.
TEST(ToolMessageReceiver, FinishedMessagesClearTheirFlags) {
  const std::vector<std::uint8_t> two{2, 0};
  {
    ToolBuildState s = StateFor(Run::kCompile);
    Receive(s, rp::kBrisCompiler, rp::kFinished, std::vector<std::uint8_t>{0, 0});
    EXPECT_FALSE(s.compilerRunning);
  }
  {
    ToolBuildState s = StateFor(Run::kBuild);
    const Outcome o = Receive(s, rp::kBuilder, rp::kFinished, two);
    EXPECT_FALSE(s.builderRunning);
    EXPECT_EQ(o.shown, QStringList{"Builder memory allocation error."});
  }
  {
    // Under the builder the C compiler's end does not end the toolchain step.
    ToolBuildState s = StateFor(Run::kCompileToolchain);
    Receive(s, rp::kCCompiler, rp::kFinished, std::vector<std::uint8_t>{0, 0});
    EXPECT_TRUE(s.compileToolchainRunning);
    s.cCompilerUnderBuilder = false;
    Receive(s, rp::kCCompiler, rp::kFinished, std::vector<std::uint8_t>{1});  // short data reads 0
    EXPECT_FALSE(s.compileToolchainRunning);
  }
}

// With no tool running, a build-file request skips leading line feeds and opens the path up to the
// next one. A USB release with the link open aborts it once and shows the disconnect line. Each
// release stops the debug worker, and re-arming is never allowed here.
TEST(ToolMessageReceiver, MotionEditorRequestsAreServedWhenNoToolRuns) {
  ToolBuildState s = StateFor(Run::kNone);
  QString opened;
  int stops = 0, aborts = 0;
  QStringList shown;
  bool open = true;
  ReceiverHooks hooks;
  hooks.appendLine = [&](const QString& l) { shown.append(l); };
  hooks.rearm = [] { FAIL() << "re-armed"; };
  hooks.stopDebugWorker = [&] { ++stops; };
  hooks.linkOpen = [&] { return open; };
  hooks.abortLink = [&] { ++aborts; open = false; };
  hooks.openAndBuild = [&](const QString& p) { opened = p; };
  EXPECT_EQ(OnCopyData(s, {rp::DataWord(rp::kBuildFile, rp::kMotionEditor), Bytes("\n/home/u/Arm.brb\nrest")}, hooks), 1u);
  EXPECT_EQ(opened, QStringLiteral("/home/u/Arm.brb"));
  EXPECT_EQ(OnCopyData(s, {rp::DataWord(rp::kUsbRelease, rp::kMotionEditor), std::nullopt}, hooks), 1u);
  EXPECT_EQ(aborts, 1);
  EXPECT_EQ(shown, QStringList{"Disconnect USB for motion editor."});
  // Channel closed and no tool runs: only the worker stops.
  EXPECT_EQ(OnCopyData(s, {rp::DataWord(rp::kUsbRelease, rp::kMotionEditor), std::nullopt}, hooks), 0u);
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(aborts, 1);
}

// Each 8-byte record is two little-endian ints (a, b) stored as map[b] = a, with later records
// replacing earlier ones. So (3,40) then (4,40) give {40: 4}, and the 3 trailing bytes are
// ignored. A missing file gives an empty map.
TEST(ToolMessageReceiver, LineMapFileTakesWholeRecordsOnly) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("map.bin"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  const char records[] = {3, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 40, 0, 0, 0, 9, 0, 0};
  f.write(records, sizeof records);
  f.close();
  EXPECT_EQ(ReadLineMapFile(path), (std::map<int, int>{{40, 4}}));
  EXPECT_TRUE(ReadLineMapFile(dir.filePath(QStringLiteral("none"))).empty());
}

}  // namespace
}  // namespace studio::build
