// The acceptance corpus: programs as hobbyists write them, each built the way
// a Build does: brisbc, the event-OS generator's final C file, the C compiler
// (whose host C check must take the final C) and the linker with the core
// run-time library, to a task image. A program
// whose first line reads "' expect: <line> <text>" is a mistake that brisbc
// must refuse: its first error is at that line and its message holds the text.
// A line "' expect C: <text>" names a piece that brisbc's C must hold, where a
// wrong value would still build. The final C of every program that builds
// passes the strict host compile and runs on the simulated chip and leaves
// exactly the record its "' host: " lines state (corpus/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "compiler_process.h"
#include "hostrun/host_run.h"
#include "hostrun/runtime_sources.h"
#include "hostrun/scenario.h"
#include "hostrun/strict_compile.h"
#include "hostrun/tool_folder.h"

namespace brisbc_test {
namespace {

namespace fs = std::filesystem;

// Programs that meet a fault whose fix is under way; each is expected to fail
// until then, and a pending program that builds is reported so that its mark
// goes. Each entry: the program's name and the fault.
const std::map<std::string, std::string> kPendingFix = {};

// What went wrong on the road of one program; empty when it went as expected.
std::string Travel(const fs::path& program) {
  const std::string source = hostrun::FileText(program);
  const hostrun::Scenario expected = hostrun::ScenarioOf(source);
  if (!expected.error.empty()) return "its comment lines, " + expected.error;
  const std::string name = program.stem().string();
  Scratch s;
  s.Write(name + ".brb", source);
  const RunResult compile = s.Run("/BAS=" + s.Path(name + ".brb") + " /C=" + s.Path(name + ".C") +
                                  " /Map=" + s.Path(name + ".map"), {"TMP=" + s.Dir()});
  const auto errors = ErrorsOf(compile.err);
  if (expected.refusalLine != 0) {
    if (!errors.empty() && errors[0].first == expected.refusalLine &&
        errors[0].second.find(expected.refusalText) != std::string::npos)
      return "";
    return "brisbc was to refuse line " + std::to_string(expected.refusalLine) + " with \"" + expected.refusalText +
           "\", it reported:\n" + compile.err;
  }
  if (!errors.empty() || compile.err.find("QUILL(0x8000,0x0000)") == std::string::npos)
    return "brisbc:\n" + compile.out + compile.err;
  const std::string c = s.Read(name + ".C");
  for (const std::string& piece : expected.cPieces)
    if (c.find(piece) == std::string::npos) return "brisbc's C lacks \"" + piece + "\":\n" + c;

  // What the board's C compiler takes: the final C file of the IDE's event-OS
  // generator, which declares the program's functions ahead of Main.
  const hostrun::FinalC finalC = hostrun::GenerateFinalC(c, s.Dir());
  if (!finalC.failure.empty()) return finalC.failure;
  const std::string finalName = name + "_final.C";
  s.Write(finalName, finalC.text);
  // The strict host compile and the host run need only the final C: they go
  // beside the board's compiler and linker, so that on a busy machine the
  // road is not one long chain of programs each waiting on the last. A road
  // that fails early still waits for them as it returns.
  std::future<std::string> strict = std::async(std::launch::async, [&finalC] {
    return hostrun::StrictCompileErrors(hostrun::WithoutAssembly(finalC.text));
  });
  std::future<hostrun::Record> record;
  if (expected.Runs())
    record = std::async(std::launch::async, [&] { return hostrun::RunOnHost(source, c, finalC, expected); });
  // The host C check's memory stays in the scratch folder.
  const std::vector<std::string> env = {"TMP=" + s.Dir(), "XDG_CACHE_HOME=" + s.Dir()};
  const RunResult object = s.RunProgram(std::string(BRISBC_STAGE_BIN) + "/Crucible32", "/CHIP=VK58G21 /NOLOGO \"" + s.Path(finalName) +
                                                                    "\" \"" + s.Path(name + ".OBJ") + "\"", env);
  if (object.exitCode != 0 || !s.Exists(name + ".OBJ")) return "Crucible32:\n" + object.out + object.err;

  s.Write("link.bat", "\"" + s.Path(name + ".OBJ") + "\",\r\n\"" + s.Path(name + ".TSK") + "\",\r\n,\r\n,\r\n\"" +
                          std::string(BRISBC_CORE_LIBRARY) + "\"+\r\n;");
  const RunResult link = s.RunProgram(std::string(BRISBC_STAGE_BIN) + "/TetherW32",
                                      "/ADDR:Master_OS=0000 @\"" + s.Path("link.bat") + "\"", env);
  const std::string task = s.Read(name + ".TSK");
  if (link.exitCode != 0 || task.size() <= 32 || link.err.find("Error(L") != std::string::npos ||
      link.err.find("Warning(L") != std::string::npos)
    return "TetherW32:\n" + link.out + link.err;

  const std::string strictErrors = strict.get();
  if (!strictErrors.empty()) return "the strict host compile:\n" + strictErrors;
  if (!expected.Runs()) return "the program builds and states no record (\"' host: \" lines)";
  const std::string differences = hostrun::CompareRecord(expected.expected, record.get());
  return differences.empty() ? "" : "the host run: " + differences;
}

std::vector<fs::path> CorpusPrograms() {
  std::vector<fs::path> programs;
  for (const auto& entry : fs::directory_iterator(BRISBC_CORPUS))
    if (entry.path().extension() == ".brb") programs.push_back(entry.path());
  std::sort(programs.begin(), programs.end());
  return programs;
}

// The programs' names as the build found them in the corpus folder, so that
// every program is a test of its own (a new one makes the build list it).
const std::vector<std::string> kPrograms = {
#include "corpus_programs.inc"
};

class CorpusProgram : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusProgram, BuildsToAnImageOrIsRefusedAtItsLine) {
  const std::string& name = GetParam();
  const std::string failure = Travel(fs::path(BRISBC_CORPUS) / (name + ".brb"));
  const auto pending = kPendingFix.find(name);
  if (pending == kPendingFix.end())
    EXPECT_EQ(failure, "");
  else
    EXPECT_NE(failure, "") << name << " goes through now: remove its mark (" << pending->second << ")";
}

// A test's name holds letters, digits and underscores only.
std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusProgram, ::testing::ValuesIn(kPrograms), TestName);

// The list of tests is the corpus folder, and a program marked pending is in it.
TEST(Corpus, EveryProgramIsATest) {
  std::vector<std::string> programs;
  for (const fs::path& program : CorpusPrograms()) programs.push_back(program.stem().string());
  EXPECT_GE(programs.size(), 25u);
  EXPECT_EQ(programs, kPrograms) << "the build lists another corpus than the folder holds: build again";
  for (const auto& [name, why] : kPendingFix)
    EXPECT_NE(std::find(programs.begin(), programs.end(), name), programs.end()) << name;
}

// A program of the corpus that builds and states no record, or states it in
// a line the test does not read, fails: it would be built and never checked.
TEST(Corpus, AProgramThatBuildsStatesItsRecordInLinesThatAreRead) {
  hostrun::Folder folder;
  const fs::path program = folder.path() / "Quiet.brb";
  hostrun::WriteFile(program, "Sub Main()\n    SEROUT 1, BAUD9600, [\"ok\"]\nEnd Sub\n");
  EXPECT_NE(Travel(program).find("states no record"), std::string::npos) << Travel(program);
  hostrun::WriteFile(program, "' host: serial 1: \"ok\"\nSub Main()\n    SEROUT 1, BAUD9600, [\"ok\"]\nEnd Sub\n");
  EXPECT_EQ(Travel(program), "");
  hostrun::WriteFile(program,
                     "' host:serial 1: \"ok\"\n' time:1000\nSub Main()\n    SEROUT 1, BAUD9600, [\"ok\"]\nEnd Sub\n");
  EXPECT_NE(Travel(program).find("line 1: "), std::string::npos) << Travel(program);
}

// The corpus declares a peripheral of every shipped module.
TEST(Corpus, UsesEveryShippedModule) {
  std::string corpus;
  for (const fs::path& program : CorpusPrograms()) corpus += hostrun::FileText(program);
  for (const auto& entry : fs::directory_iterator(BRISBC_DEFINITIONS)) {
    const std::string module = entry.path().stem().string();
    if (entry.path().extension() != ".txt" || module == "System") continue;
    EXPECT_NE(corpus.find(" As " + module + " @ "), std::string::npos) << module;
  }
}

}  // namespace
}  // namespace brisbc_test
