// The files a CBuildProject writes, run by the staged Ferrule32 with the real
// tools: an example's C file, wrapped in the event OS, becomes an object, a
// task file and the .MTP image, linked with the core run-time library that the
// staged core archive holds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "build_fixture.h"
#include "build_project.h"
#include "core_archive.h"
#include "event_os_source.h"
#include "mcu_config.h"
#include "platform/paths.h"
#include "toolshared/record.h"
#include "tooltesting/tool_run.h"

namespace studio {
namespace {

namespace fs = std::filesystem;

// An object library without modules, as the library manager creates it.
void WriteEmptyLibrary(const std::string& path) {
  const std::string title = "Varnek Cross Library Utility V5.0";
  std::vector<std::uint8_t> head{static_cast<std::uint8_t>(path.size())};
  head.insert(head.end(), path.begin(), path.end());
  const std::size_t headSize = 3 + head.size() + 2 + 4 + 4 + 1 + title.size() + 1;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) head.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  head.insert(head.end(), {0, 0});
  put32(static_cast<std::uint32_t>(headSize));
  put32(static_cast<std::uint32_t>(headSize + 5));
  head.push_back(static_cast<std::uint8_t>(title.size()));
  head.insert(head.end(), title.begin(), title.end());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::uint8_t none[] = {0};
  EXPECT_EQ(toolshared::WriteToolRecord(f, 0xA4, head), toolshared::kRecordOk);
  EXPECT_EQ(toolshared::WriteToolRecord(f, 0xA7, none), toolshared::kRecordOk);
  EXPECT_EQ(toolshared::WriteToolRecord(f, 0xAA, none), toolshared::kRecordOk);
  std::fclose(f);
}

class ToolchainRoad : public testing::ProgramFolderTest {
 protected:
  // A program folder whose Bin holds the staged tools (linked, so that they
  // find their own neighbours) and a toolchain INI of its own.
  void SetUp() override {
    ProgramFolderTest::SetUp();
    for (const auto& entry : fs::directory_iterator(STAGE_BIN)) {
      const std::string name = entry.path().filename().string();
      if (name != "VK-Sorrel.INI") fs::create_symlink(entry.path(), Path("prog/Bin/" + name));
    }
    WriteEmptyLibrary(Path("prog/Lib/User.lib"));
    Write("prog/Lib/OS1.lib", "never linked");
    fs::copy_file(std::string(STAGE_DIR) + "/Lib/KSM1.cor", Path("prog/Lib/KSM1.cor"));
    fs::create_directories(Path("prog/Def"));
    for (const auto& entry : fs::directory_iterator(std::string(STAGE_DIR) + "/Def"))
      fs::create_symlink(entry.path(), Path("prog/Def/" + entry.path().filename().string()));
    UseTmp("tmp");
  }
};

TEST_F(ToolchainRoad, TheProjectsFilesBuildTheImageAndOnlyTheRunsFilesAreDeleted) {
  // Files of a user and of another IDE in the temporary folder.
  Write("tmp/notes.txt", "user");
  Write("tmp/~~$$frame1", "another IDE's final C file");
  // The example as a user opens it from the program folder.
  Write("src/ServoSweep.brb", plat::testing::ReadBytes(std::string(STAGE_DIR) + "/Example/ServoSweep.brb"));

  CMCUConfig chip;
  BuildSettings settings;
  settings.programFolder = QPath("prog/");
  settings.toolchainIni = QPath("prog/Bin/VK-Sorrel.INI");
  settings.toolName = QStringLiteral("BrisBASIC Studio");
  CBuildProject project(settings, chip);
  ASSERT_EQ(chip.Load(project.GetChipName(), project.GetBinFolder()), kMcuLoaded);
  ASSERT_EQ(chip.EepromDataMode(), 0);

  project.SetMainFile(QPath("src/ServoSweep.brb"), true, false);
  QString args;
  ASSERT_TRUE(project.MakeCompilerTempNames(QPath("src/ServoSweep.brb"), args));
  ASSERT_TRUE(args.startsWith(QStringLiteral("/HIDE=00000000 ")));
  const tooltesting::ToolRun compile = tooltesting::RunToolWithWindow(BRISBC_PATH, args.mid(15).toStdString());
  ASSERT_EQ(compile.exitStatus, 0);
  // The final C file around brisbc's.
  const EventOsRun generated = GenerateEventOsSource(Path("prog/"), project.GetFinalCFile().toStdString(),
                                                     project.GetCompilerCFile().toStdString());
  ASSERT_EQ(generated.result, kEventOsWritten) << generated.message;
  EXPECT_EQ(project.GetFinalCFile(), QPath("tmp/~~$$frame2"));

  project.SetMainFile(project.GetFinalCFile(), false, true);
  project.SetOptionFileName(QStringLiteral("vk58g21.OPT"));
  project.PrefixBinFolder();
  QString optionChip;
  ASSERT_TRUE(project.ReadOptionChipName(optionChip));
  EXPECT_EQ(optionChip.compare(project.GetChipName(), Qt::CaseInsensitive), 0);
  const QString makeFile = project.MakeProjectPath(QStringLiteral(".MAK"));
  ASSERT_TRUE(project.WriteBuildScript(makeFile)) << project.LastError().toStdString();
  // The core library that the core archive holds, unpacked beside the final C file.
  QStringList extracted;
  ASSERT_TRUE(ExtractCoreArchives(CoreArchivePath(QPath("prog/"), -1), &extracted));
  EXPECT_EQ(extracted, QStringList{QPath("tmp/~Temp.a")});

  const auto ferrule = plat::SearchAlong(std::getenv("VKBIN"), "FERRULE32.EXE");
  ASSERT_TRUE(ferrule);
  const tooltesting::ToolRun build =
      tooltesting::RunToolWithWindow(*ferrule, "/All \"" + makeFile.toStdString() + "\"", std::chrono::seconds(60));
  const std::vector<std::string> reports = build.Described();
  for (const char* finished : {"256 finished 0", "4 finished 0", "64 finished 0"})
    EXPECT_NE(std::find(reports.begin(), reports.end(), finished), reports.end()) << finished << "\n"
                                                                                  << ::testing::PrintToString(reports);
  // Both sections of /ADDR: exist, and the run-time calls resolve from ~Temp.a.
  for (const std::string& line : reports) EXPECT_EQ(line.find("Warning(L"), std::string::npos) << line;
  const std::string mtp = Read("tmp/~~$$frame2.MTP");
  ASSERT_GE(mtp.size(), 55u + 16384u);
  const std::string image = mtp.substr(55, 16384);
  EXPECT_NE(image, std::string(image.size(), '\xFF'));

  // The loader arrives with its own work; until then the builder stops at its first line.
  if (!plat::FindFixedName(STAGE_BIN, "Ferry32")) {
    EXPECT_EQ(reports.back(), "16 finished 1");
    EXPECT_NE(reports[reports.size() - 2].find("FERRY32.EXE"), std::string::npos) << reports[reports.size() - 2];
  }

  project.DeleteTempFiles();
  project.DeleteCompilerLists();
  project.DeleteDownloadFile();
  EXPECT_TRUE(project.TempFiles().isEmpty()) << project.TempFiles().join(u' ').toStdString();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(Path("tmp"))) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"ListObject5.tmp", "notes.txt", "~Temp.a", "~~$$frame1"}));
  FreeRunTimeEventList();
  EXPECT_EQ(Read("tmp/~~$$frame1"), "another IDE's final C file");
}

// Every shipped example, compiled by brisbc and put through the generator,
// compiles and links against the core library of KSM1.cor with nothing left
// unresolved; the map shows the reset entry at 0000H and the event OS at 03E0H.
TEST_F(ToolchainRoad, EveryExampleLinksItsRunTimeCallsFromTheCoreLibrary) {
  ASSERT_TRUE(ExtractCoreArchives(CoreArchivePath(QPath("prog/"), -1)));
  std::vector<std::string> examples;
  for (const auto& entry : fs::directory_iterator(std::string(STAGE_DIR) + "/Example"))
    if (entry.path().extension() == ".brb") examples.push_back(entry.path().stem().string());
  std::sort(examples.begin(), examples.end());
  ASSERT_GE(examples.size(), 5u);
  for (const std::string& name : examples) {
    SCOPED_TRACE(name);
    Write("src/" + name + ".brb", plat::testing::ReadBytes(std::string(STAGE_DIR) + "/Example/" + name + ".brb"));
    const std::string c = Path("tmp/" + name + ".C");
    const tooltesting::ToolRun compile = tooltesting::RunToolWithWindow(
        BRISBC_PATH, "/BAS=" + Path("src/" + name + ".brb") + " /C=" + c + " /Map=" + Path("tmp/" + name + ".map"));
    ASSERT_EQ(compile.exitStatus, 0);
    const std::string final = Path("tmp/" + name + ".final.c");
    const EventOsRun generated = GenerateEventOsSource(Path("prog/"), final, c);
    ASSERT_EQ(generated.result, kEventOsWritten) << generated.message;

    const tooltesting::ToolRun object = tooltesting::RunToolWithWindow(
        std::string(STAGE_BIN) + "/Crucible32", "/CHIP=VK58G21 /NOLOGO \"" + final + "\" \"" + final + ".OBJ\"");
    ASSERT_EQ(object.exitStatus, 0) << ::testing::PrintToString(object.Described());
    const std::string q = "\"";
    Write("tmp/link.bat", q + final + ".OBJ" + q + ",\r\n" + q + final + ".TSK" + q + ",\r\n" + q + final + ".MAP" + q +
                              ",\r\n,\r\n" + q + Path("tmp/~Temp.a") + q + "+\r\n;");
    const tooltesting::ToolRun link = tooltesting::RunToolWithWindow(
        std::string(STAGE_BIN) + "/TetherW32", "/NOLOGO /ADDR:Master_OS=0000,@_event_os=03e0 @\"" + Path("tmp/link.bat") + "\"");
    const std::vector<std::string> reports = link.Described();
    EXPECT_EQ(reports.back(), "4 finished 0") << ::testing::PrintToString(reports);
    for (const std::string& line : reports) {
      EXPECT_EQ(line.find("Warning(L"), std::string::npos) << line;
      EXPECT_EQ(line.find("Error(L"), std::string::npos) << line;
    }
    const std::string map = Read("tmp/" + name + ".final.c.MAP");
    EXPECT_NE(map.find("Input Library File: " + Path("tmp/~Temp.a")), std::string::npos);
    EXPECT_NE(map.find("     00h     0000h"), std::string::npos);
    EXPECT_LT(map.find("     00h     0000h"), map.find("Master_OS ("));
    EXPECT_NE(map.find("     00h     03e0h"), std::string::npos);
    EXPECT_LT(map.find("     00h     03e0h"), map.find("@_event_os ("));
  }
  FreeRunTimeEventList();
}

}  // namespace
}  // namespace studio
