// CBuildProject: folders and environment, temporary names, the toolchain's
// files, the option file's chip name and the deletion of a run's files.
#include "build_project.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

#include "build_fixture.h"
#include "mcu_config.h"
#include "platform/ini.h"
#include "toolshared/record.h"

namespace studio {
namespace {

namespace fs = std::filesystem;

// Holds a version line, a ROM range, a stack depth and a four-field EEDATA line; the golden test
// requires this text to load as kMcuLoaded.
constexpr const char* kChipText =
    "[version] 1.0, 4\r\n[program]\r\nROM, 0, 1FFFh, 16\r\nSTACK, 8\r\nEEDATA, 0F000h, 0F0FFh, 256\r\n";

class BuildProjectTest : public testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // An executable Crucible32 in Bin, the program a C compiler setting has to resolve to.
    Write("prog/Bin/Crucible32", "#!/bin/sh\n");
    ::chmod(Path("prog/Bin/Crucible32").c_str(), 0755);
    Write("src/blink.brb", "Sub Main()\r\nEnd Sub\r\n");
  }

  BuildSettings Settings() const {
    BuildSettings s;
    s.programFolder = QPath("prog/");
    s.toolchainIni = QPath("prog/Bin/VK-Sorrel.INI");
    s.toolName = QStringLiteral("BrisBASIC Studio");
    // The window handle appears in arguments as eight lowercase hex digits, so 0xABCD becomes
    // /HIDE=0000abcd.
    s.mainWindow = 0xABCD;
    return s;
  }
  std::unique_ptr<CBuildProject> NewProject(BuildSettings s) {
    return std::make_unique<CBuildProject>(std::move(s), chip_);
  }
  std::unique_ptr<CBuildProject> NewProject() { return NewProject(Settings()); }

  // The calls of one Build up to the make file, with the final C file written
  // as the event-OS generator would write it.
  bool PrepareBuild(CBuildProject& p, const std::string& source = "src/blink.brb") {
    // The steps run in the order a Build calls them, and each later name depends on the earlier
    // one.
    p.SetMainFile(QPath(source), true, false);
    QString args;
    if (!p.MakeCompilerTempNames(QPath(source), args)) return false;
    plat::testing::WriteBytes(p.GetFinalCFile().toStdString(), "void main() {\r\n}\r\n");
    // With the final C file as the main file, MakeProjectPath builds on ~~$$frame1 and gives
    // ~~$$frame1.MAK, .KKK and .OBJ.
    p.SetMainFile(p.GetFinalCFile(), false, true);
    p.SetOptionFileName(QStringLiteral("vk58g21.OPT"));
    // Only after PrefixBinFolder does the bare option name point into Bin, as in
    // prog/Bin/vk58g21.OPT.
    return p.PrefixBinFolder();
  }

  std::string Batch(const CBuildProject& p) const {
    // The link batch is found among the run's listed files by its .BAT ending; the result is empty
    // when none is listed.
    for (const QString& f : p.TempFiles())
      if (f.endsWith(QStringLiteral(".BAT"))) return plat::testing::ReadBytes(f.toStdString());
    return {};
  }

  // Every project of a test shares this chip, so a Load changes what each project made after it
  // sees.
  CMCUConfig chip_;
};

// Construction alone fills the INI's Path keys, keeps its Area Code, and sets each tool variable
// to its folder followed by ';'. With no code name set, the chip name is VK58G21.
TEST_F(BuildProjectTest, ConstructionWritesThePathsAndSetsTheToolchainEnvironment) {
  auto p = NewProject();
  const std::string ini = Path("prog/Bin/VK-Sorrel.INI");
  EXPECT_EQ(plat::ini::ReadString(ini, "Path", "include"), Path("prog/Include"));
  EXPECT_EQ(plat::ini::ReadString(ini, "Path", "lib"), Path("prog/Lib"));
  EXPECT_EQ(plat::ini::ReadString(ini, "Path", "bin"), Path("prog/Bin"));
  EXPECT_EQ(plat::ini::ReadString(ini, "Area Code", "Area"), "0");
  EXPECT_EQ(std::string(std::getenv("VKBIN")), Path("prog/Bin") + ";");
  EXPECT_EQ(std::string(std::getenv("VKINCLUDE")), Path("prog/Include") + ";");
  EXPECT_EQ(std::string(std::getenv("VKLIB")), Path("prog/Lib") + ";");
  EXPECT_EQ(p->GetBinFolder(), QPath("prog/Bin"));
  EXPECT_EQ(p->GetChipName(), QStringLiteral("VK58G21"));
}

// An installation the user may not write: the INI is rewritten only for new
// values, and one that cannot take them leaves a notice but a working project.
TEST_F(BuildProjectTest, TheToolchainIniIsWrittenOnlyWhenItsValuesChangeAndAFailedWriteIsNoError) {
  const std::string ini = Path("prog/Bin/VK-Sorrel.INI");
  NewProject();
  struct stat first {};
  ASSERT_EQ(::stat(ini.c_str(), &first), 0);
  auto again = NewProject();
  struct stat second {};
  ASSERT_EQ(::stat(ini.c_str(), &second), 0);
  // An unchanged inode shows that the second construction left the file alone.
  EXPECT_EQ(second.st_ino, first.st_ino);  // a rewrite replaces the file
  EXPECT_TRUE(again->ToolchainIniNotice().isEmpty());

  BuildSettings s = Settings();
  // A folder that does not exist makes the INI unwritable; the notice names the path, and the Bin
  // folder and VKBIN are still set.
  s.toolchainIni = QPath("prog/NoSuchFolder/VK-Sorrel.INI");
  auto unwritable = NewProject(s);
  EXPECT_TRUE(unwritable->ToolchainIniNotice().contains(s.toolchainIni));
  EXPECT_EQ(unwritable->GetBinFolder(), QPath("prog/Bin"));
  EXPECT_EQ(std::string(std::getenv("VKBIN")), Path("prog/Bin") + ";");
}

TEST_F(BuildProjectTest, WithoutTmpEveryFileOfTheRunLiesBesideTheSource) {
  auto p = NewProject();
  p->SetMainFile(QPath("src/blink.brb"), true, false);
  QString args;
  ASSERT_TRUE(p->MakeCompilerTempNames(QPath("src/blink.brb"), args));
  // Each stem gets the first free number, 1 here, and no extension.
  EXPECT_EQ(p->GetCompilerCFile(), QPath("src/~$$tmp1"));
  EXPECT_EQ(p->GetLineMapFile(), QPath("src/~$$map1"));
  EXPECT_EQ(p->GetFinalCFile(), QPath("src/~~$$frame1"));
  // The compiler arguments carry the hidden window, the BASIC source, the C output and the line
  // map, in that order.
  EXPECT_EQ(args, QStringLiteral("/HIDE=0000abcd /BAS=") + QPath("src/blink.brb") + QStringLiteral(" /C=") +
                      QPath("src/~$$tmp1") + QStringLiteral(" /Map=") + QPath("src/~$$map1"));
  EXPECT_EQ(p->GetMainTitle(), QStringLiteral("blink"));
  EXPECT_EQ(p->GetMainFolder(), QPath("src/"));

  p->SetMainFile(p->GetFinalCFile(), false, true);
  p->SetOptionFileName(QStringLiteral("vk58g21.OPT"));
  p->PrefixBinFolder();
  EXPECT_EQ(p->GetOptionFile(), QPath("prog/Bin/vk58g21.OPT"));
  ASSERT_TRUE(p->WriteBuildScript(p->MakeProjectPath(QStringLiteral(".MAK"))));
  // WriteBuildScript writes the make file, the code generator's .KKK, the compiler argument file
  // ~C1 and the link batch ~LNK1.BAT.
  for (const char* name : {"src/~~$$frame1.MAK", "src/~~$$frame1.KKK", "src/~C1", "src/~LNK1.BAT"})
    EXPECT_TRUE(Exists(name)) << name;
  // With TMP unset nothing lands in tmp.
  EXPECT_TRUE(plat::testing::EntryCount(Path("tmp")) == 0);
}

TEST_F(BuildProjectTest, WithTmpTheRunsFilesGoThere) {
  UseTmp("tmp");
  auto p = NewProject();
  ASSERT_TRUE(PrepareBuild(*p));
  ASSERT_TRUE(p->WriteBuildScript(p->MakeProjectPath(QStringLiteral(".MAK"))));
  for (const char* name : {"tmp/~$$tmp1", "tmp/~$$map1", "tmp/~~$$frame1.MAK", "tmp/~C1", "tmp/~LNK1.BAT"})
    EXPECT_TRUE(Exists(name)) << name;
  // All the run's files go to tmp, leaving only blink.brb in src.
  EXPECT_EQ(plat::testing::EntryCount(Path("src")), 1u);
}

TEST_F(BuildProjectTest, TemporaryNamesPassOverOtherFilesAndLeaveThemAlone) {
  UseTmp("tmp");
  // Another IDE's C file and the object of another run's final C file; a user's file.
  Write("tmp/~$$tmp1", "theirs");
  // No file ~~$$frame1 exists, but this object's stem still takes number 1 from the final C file.
  Write("tmp/~~$$frame1.OBJ", "theirs");
  // Its stem is ~$$map12, so ~$$map1 is still free.
  Write("tmp/~$$map12", "user");
  {
    auto p = NewProject();
    ASSERT_TRUE(PrepareBuild(*p));
    // ~$$tmp1 is taken, so the compiler's C file gets 2 while the line map keeps 1.
    EXPECT_EQ(p->GetCompilerCFile(), QPath("tmp/~$$tmp2"));
    EXPECT_EQ(p->GetLineMapFile(), QPath("tmp/~$$map1"));
    EXPECT_EQ(p->GetFinalCFile(), QPath("tmp/~~$$frame2"));
    ASSERT_TRUE(p->WriteBuildScript(p->MakeProjectPath(QStringLiteral(".MAK"))));
    Write("tmp/~~$$frame2.OBJ", "ours");
    Write("tmp/~~$$frame2.bin", "ours");
  }
  EXPECT_EQ(Read("tmp/~$$tmp1"), "theirs");
  EXPECT_EQ(Read("tmp/~~$$frame1.OBJ"), "theirs");
  EXPECT_EQ(Read("tmp/~$$map12"), "user");
  // When the project goes, every file of its run is deleted, including the .OBJ and .bin named
  // after its stem once the run was under way; only the three files made beforehand remain.
  EXPECT_EQ(plat::testing::EntryCount(Path("tmp")), 3u);
}

TEST_F(BuildProjectTest, AFileThatCannotBeDeletedStaysListedWithTheFilesAfterIt) {
  UseTmp("tmp");
  auto p = NewProject();
  ASSERT_TRUE(PrepareBuild(*p));
  // A folder where the line map should be: unlinking it fails, as a file in use would.
  fs::remove(Path("tmp/~$$map1"));
  // A folder in place of the line map makes its deletion fail.
  fs::create_directory(Path("tmp/~$$map1"));
  p->DeleteTempFiles();
  EXPECT_FALSE(Exists("tmp/~$$tmp1"));
  // Deletion walks the list in order and stops at the first file it cannot remove: ~$$tmp1 before
  // it is gone, while the failed file and everything after it stay listed and on disk.
  EXPECT_EQ(p->TempFiles(), (QStringList{QPath("tmp/~$$map1"), QPath("tmp/~~$$frame1")}));
  EXPECT_TRUE(Exists("tmp/~~$$frame1"));
  p->DeleteTempFiles();
  // A second call stops again at the same entry.
  EXPECT_EQ(p->TempFiles().size(), 2);

  // Once it can go, the destructor's walk takes it and the rest.
  fs::remove(Path("tmp/~$$map1"));
  Write("tmp/~$$map1", "");
  p.reset();
  // The destructor makes the same walk, and once the folder is gone it empties tmp.
  EXPECT_EQ(plat::testing::EntryCount(Path("tmp")), 0u);
}

TEST_F(BuildProjectTest, TheNextRunSweepsOnlyWhatEarlierRunsOfThisIdeLeft) {
  UseTmp("tmp");
  {
    // This project leaves ~$$map1 as a folder, so its run's files outlive it.
    auto p = NewProject();
    ASSERT_TRUE(PrepareBuild(*p));
    fs::remove(Path("tmp/~$$map1"));
    fs::create_directory(Path("tmp/~$$map1"));
  }
  EXPECT_TRUE(Exists("tmp/~~$$frame1"));
  // A file with a run's stem that this IDE never listed.
  Write("tmp/~~$$frame7", "another IDE's");

  QStringList failed;
  BuildSettings s = Settings();
  s.staleDeleteFailed = [&](const QString& path) { failed.append(path); };
  auto p = NewProject(s);
  ASSERT_TRUE(PrepareBuild(*p));
  // By the time PrepareBuild returns, the leftovers of the earlier run are swept, and the one that
  // cannot be removed is reported once through staleDeleteFailed.
  EXPECT_EQ(failed, QStringList{QPath("tmp/~$$map1")});
  EXPECT_FALSE(Exists("tmp/~~$$frame1"));
  // Only what this IDE's earlier runs listed is swept; another IDE's file with the same kind of
  // name stays.
  EXPECT_EQ(Read("tmp/~~$$frame7"), "another IDE's");
  EXPECT_EQ(p->GetFinalCFile(), QPath("tmp/~~$$frame2"));  // the name was still taken when it was made

  fs::remove(Path("tmp/~$$map1"));
  failed.clear();
  auto next = NewProject(s);
  ASSERT_TRUE(PrepareBuild(*next));
  // Once the folder is gone, the next sweep has nothing to report.
  EXPECT_TRUE(failed.isEmpty());
}

TEST_F(BuildProjectTest, ChipNamesWithVk21OrVk24AddTheUSwitch) {
  UseTmp("tmp");
  struct Case {
    const char* codeName;
    const char* chipSwitches;
    const char* projectChip;
  };
  // VK21 or VK24 anywhere in the code name, in any case, adds /U; VK2_4 holds neither. The
  // project's chip name is the code name in capitals.
  const Case cases[] = {
      {"VK58G21", " /CHIP=VK58G21 /NOLOGO /asm=", "VK58G21"},
      {"vk21a", " /CHIP=vk21a /NOLOGO /U /asm=", "VK21A"},
      {"x_Vk24", " /CHIP=x_Vk24 /NOLOGO /U /asm=", "X_VK24"},
      {"VK2_4", " /CHIP=VK2_4 /NOLOGO /asm=", "VK2_4"},
  };
  for (const Case& c : cases) {
    BuildSettings s = Settings();
    s.codeName = QString::fromLatin1(c.codeName);
    auto p = NewProject(s);
    ASSERT_TRUE(PrepareBuild(*p));
    QString command;
    ASSERT_TRUE(p->WriteCArgumentFile(command, true));
    // Two blanks follow the HIDE switch.
    EXPECT_TRUE(command.startsWith(QStringLiteral("/HIDE=0000abcd  /errlog=\""))) << command.toStdString();
    const std::string arguments = Read("tmp/~C1");
    // rfind at position 0 tests only whether the argument file begins with the switches.
    EXPECT_EQ(arguments.rfind(c.chipSwitches, 0), 0u) << arguments;
    // The argument file is a single line without a line feed.
    EXPECT_EQ(arguments.find('\n'), std::string::npos);
    EXPECT_EQ(p->GetChipName(), QString::fromLatin1(c.projectChip));
  }
}

TEST_F(BuildProjectTest, TheLibFolderGivesPlainWritableLibFilesButNeverOs1OrOs2) {
  UseTmp("tmp");
  for (const char* name :
       {"a.lib", "B.LIB", "Z.Lib", "c.lib", ".hidden.lib", "os1.lib", "OS2.LIB", "notes.txt", "x.lib.bak", "oS1x.lib"})
    Write(std::string("prog/Lib/") + name, "");
  ::chmod(Path("prog/Lib/c.lib").c_str(), 0444);
  // A folder named like a library is not listed.
  fs::create_directory(Path("prog/Lib/dir.lib"));
  auto p = NewProject();
  // Only plain, writable, non-hidden files ending in .lib in any case are listed, sorted without
  // regard to case. OS1 and OS2 are dropped only as whole names, so oS1x.lib stays; c.lib is
  // read-only, and x.lib.bak and notes.txt do not end in .lib.
  EXPECT_EQ(p->ListLibraries(), (QStringList{"a.lib", "B.LIB", "oS1x.lib", "Z.Lib"}));
  ASSERT_TRUE(PrepareBuild(*p));
  QString command;
  ASSERT_TRUE(p->WriteLinkBatchFile(command));
  const std::string batch = Batch(*p);
  // The batch ends with ~Temp.a and each library, each followed by "+" and CRLF, then ";".
  const std::string tail =
      "\"" + Path("tmp/") + "~Temp.a\"+\r\n\"a.lib\"+\r\n\"B.LIB\"+\r\n\"oS1x.lib\"+\r\n\"Z.Lib\"+\r\n;";
  ASSERT_GE(batch.size(), tail.size());
  EXPECT_EQ(batch.substr(batch.size() - tail.size()), tail);
}

TEST_F(BuildProjectTest, LongPathsAndManyLibrariesAreWrittenWhole) {
  UseTmp("tmp");
  // The relative part is 5 + 50 + 1 + 50 + 1 + 50 = 157 bytes before the scratch folder's own
  // path.
  const std::string deep = "deep/" + std::string(50, 'x') + "/" + std::string(50, 'y') + "/" + std::string(50, 'z');
  for (const char* folder : {"/Bin", "/Include", "/Lib"}) fs::create_directories(Path(deep + folder));
  for (int i = 0; i < 500; ++i) Write(deep + "/Lib/library" + std::to_string(1000 + i) + ".lib", "");
  BuildSettings s = Settings();
  s.programFolder = QPath(deep + "/");
  auto p = NewProject(s);
  EXPECT_EQ(std::string(std::getenv("VKBIN")), Path(deep + "/Bin") + ";");
  EXPECT_EQ(std::string(std::getenv("VKLIB")), Path(deep + "/Lib") + ";");
  ASSERT_TRUE(PrepareBuild(*p));
  QString command;
  ASSERT_TRUE(p->WriteLinkBatchFile(command));
  const std::string batch = Batch(*p);
  // Five hundred libraries take the batch past 8192 bytes, and it must still be written in full.
  EXPECT_GT(batch.size(), 8192u);
  EXPECT_NE(batch.find("\"library1000.lib\"+\r\n\"library1001.lib\""), std::string::npos);
  // The last 21 bytes are the quoted 15-byte name (17), "+", CRLF and ";".
  EXPECT_EQ(batch.substr(batch.size() - 21), "\"library1499.lib\"+\r\n;");
}

TEST_F(BuildProjectTest, AnEmptyLibFolderEndsTheBatchWithTheCoreLibrary) {
  UseTmp("tmp");
  auto p = NewProject();
  ASSERT_TRUE(PrepareBuild(*p));
  QString command;
  ASSERT_TRUE(p->WriteLinkBatchFile(command));
  // The link command gives the fixed load addresses and then the quoted batch path after "@".
  EXPECT_EQ(command, QStringLiteral("/NOLOGO /ADDR:Master_OS=0000,@_event_os=03e0 @\"") + QPath("tmp/~LNK1.BAT") +
                         QStringLiteral("\""));
  // With no libraries the batch is object, task file, two empty fields, then ~Temp.a alone before
  // ";".
  EXPECT_EQ(Batch(*p), "\"" + Path("tmp/~~$$frame1.OBJ") + "\",\r\n\"" + Path("tmp/~~$$frame1.TSK") +
                           "\",\r\n,\r\n,\r\n\"" + Path("tmp/") + "~Temp.a\"+\r\n;");
}

TEST_F(BuildProjectTest, AnObjectGivenAsASourceLinksUnderItsOwnName) {
  UseTmp("tmp");
  auto p = NewProject();
  ASSERT_TRUE(PrepareBuild(*p));
  // A source given as an object, followed by the final C file set again with its last flag false.
  p->SetMainFile(QPath("src/extra.obj"), false, true);
  p->SetMainFile(p->GetFinalCFile(), false, false);
  QString command;
  ASSERT_TRUE(p->WriteLinkBatchFile(command));
  const std::string objects = "\"" + Path("tmp/~~$$frame1.OBJ") + "\"+\r\n\"" + Path("src/extra.obj") + "\",\r\n";
  // The batch lists the final C file's object first, then extra.obj under its own path, joined by
  // "+" and closed by ",".
  EXPECT_EQ(Batch(*p).substr(0, objects.size()), objects);
}

TEST_F(BuildProjectTest, GeneratorOutputsFollowTheEepromDataMode) {
  UseTmp("tmp");
  struct Case {
    const char* eedata;  // nullptr: no chip loaded
    const char* outputs;
  };
  const std::string t = Path("tmp/~~$$frame1");
  const std::string cod = "OutputCOD=\"\"" + t + ".COD\"\"\r\n", cv = "OutputCV=\"\"" + t + ".CV\"\"\r\n";
  const std::string otp = "OutputOTP=0x00EE0004 \"" + t + ".OTP\"\r\n",
                    mtp = "OutputMTP=0x00EE0005 \"" + t + ".MTP\"\r\n";
  // No chip, and an EEDATA line with a fourth value of 1, give COD, CV and OTP; an EEDATA line of
  // three values gives only CV and MTP. An output that is not made keeps its key with an empty
  // value.
  const std::pair<const char*, std::string> cases[] = {
      {nullptr, cod + cv + otp + "OutputMTP=\r\n"},
      {"EEDATA, 1, 2, 3\r\n", "OutputCOD=\r\n" + cv + "OutputOTP=\r\n" + mtp},
      {"EEDATA, 1, 2, 3, 1\r\n", cod + cv + otp + "OutputMTP=\r\n"},
  };
  for (const auto& [eedata, outputs] : cases) {
    if (eedata) {
      WriteChip("VK58G21", std::string("[version] 1.0\r\n[program]\r\n") + eedata);
      // Load's result is not checked; it only has to set the EEPROM-data mode the next project
      // reads.
      chip_.Load(QStringLiteral("VK58G21"), QPath("prog/Bin"));
    }
    auto p = NewProject();
    ASSERT_TRUE(PrepareBuild(*p));
    // Stale outputs of an earlier run, written before the generator file.
    Write("tmp/~~$$frame1.MTP", "old image");
    Write("tmp/~~$$frame1.TSK", "old task");
    QString command;
    ASSERT_TRUE(p->WriteGeneratorArgumentFile(command));
    EXPECT_EQ(command, QStringLiteral("@\"") + QPath("tmp/~~$$frame1.KKK") + QStringLiteral("\""));
    const std::string kkk = Read("tmp/~~$$frame1.KKK");
    // The .KKK's input line names the task file and the option file inside one pair of doubled
    // quotes, followed by an empty ToolInfo, the outputs and an empty UserData.
    EXPECT_NE(kkk.find("InputFile=\"\"" + t + ".TSK\" \"" + Path("prog/Bin/vk58g21.OPT") + "\"\"\r\nToolInfo=\r\n" +
                       outputs + "UserData=\r\n"),
              std::string::npos)
        << kkk;
    // Writing the generator file removes the image and task file an earlier run left.
    EXPECT_FALSE(Exists("tmp/~~$$frame1.MTP"));
    EXPECT_FALSE(Exists("tmp/~~$$frame1.TSK"));
  }
}

// A tool's file that cannot be written fails its writer with the path and the system's reason.
TEST_F(BuildProjectTest, RefusedPathsAndNamesStopBeforeAnyFileIsWritten) {
  UseTmp("tmp");
  {  // A source folder with a double quote.
    fs::create_directories(Path("src/a\"b"));
    Write("src/a\"b/x.brb", "");
    auto p = NewProject();
    p->SetMainFile(QPath("src/a\"b/x.brb"), true, false);
    QString args;
    // A double quote in the source folder fails naming before any temporary file exists and leaves
    // no C file name.
    EXPECT_FALSE(p->MakeCompilerTempNames(QPath("src/a\"b/x.brb"), args));
    EXPECT_TRUE(p->LastError().contains(QStringLiteral("a\"b"))) << p->LastError().toStdString();
    EXPECT_TRUE(p->GetCompilerCFile().isEmpty());
    EXPECT_EQ(plat::testing::EntryCount(Path("tmp")), 0u);
  }
  // Option file paths the make file cannot hold: with a line feed, and one the builder would read as a rule.
  for (const auto& [name, shown] : {std::pair{"x\n.OPT", "x\\n.OPT"}, std::pair{"x : y.OPT", "x : y.OPT"}}) {
    // A line feed is shown escaped as \n in the refusal, so it can be matched as text.
    SCOPED_TRACE(shown);
    auto p = NewProject();
    ASSERT_TRUE(PrepareBuild(*p));
    p->SetOptionFileName(QPath(std::string("prog/Bin/") + name));
    EXPECT_FALSE(p->WriteBuildScript(p->MakeProjectPath(QStringLiteral(".MAK"))));
    EXPECT_TRUE(p->LastError().contains(QString::fromUtf8(shown))) << p->LastError().toStdString();
    EXPECT_FALSE(Exists("tmp/~~$$frame1.MAK"));
    EXPECT_FALSE(Exists("tmp/~C1"));
  }
  {  // A library whose name holds a double quote.
    auto p = NewProject();
    ASSERT_TRUE(PrepareBuild(*p));
    Write("prog/Lib/q\"uote.lib", "");
    QString command;
    EXPECT_FALSE(p->WriteLinkBatchFile(command));
    // The library's name fails the link batch, and the build script with it, before the make file
    // or batch exists.
    EXPECT_FALSE(p->WriteBuildScript(p->MakeProjectPath(QStringLiteral(".MAK"))));
    EXPECT_TRUE(p->LastError().contains(QStringLiteral("q\"uote.lib")));
    EXPECT_FALSE(Exists("tmp/~~$$frame1.MAK"));
    EXPECT_FALSE(Exists("tmp/~LNK1.BAT"));
    p.reset();
    auto next = NewProject();
    // While the library is still there, the next project fails in PrepareBuild, and the earlier
    // project's files are gone, which leaves tmp empty.
    EXPECT_FALSE(PrepareBuild(*next));
    EXPECT_EQ(plat::testing::EntryCount(Path("tmp")), 0u);
    fs::remove(Path("prog/Lib/q\"uote.lib"));
  }
  {  // A Code Name that is no chip name.
    BuildSettings s = Settings();
    // A code name with path parts is refused in the argument file writer, and ~C1 is not written.
    s.codeName = QStringLiteral("../VK58G21");
    auto p = NewProject(s);
    ASSERT_TRUE(PrepareBuild(*p));
    QString command;
    EXPECT_FALSE(p->WriteCArgumentFile(command, false));
    EXPECT_FALSE(p->LastError().isEmpty());
    EXPECT_FALSE(Exists("tmp/~C1"));
  }
}

// brisbc takes its values as written and the make file's builder takes any
// line holding " : " for a rule: a path they would cut or misread stops the
// run before brisbc starts, with the path named and why (the folder "dir "
// beside a file "dir"; a program folder whose option file the make file names).
TEST_F(BuildProjectTest, PathsTheToolsWouldCutStopTheRunBeforeBrisbc) {
  struct Case {
    const char* what;
    std::string source;  // beside src/
    std::string tmp;     // the temporary folder
    std::string programFolder;
    const char* named;   // in the refusal
    const char* why;     // in the refusal
  };
  // Links to prog whose names hold ';', " : " and a double quote, so only the program folder's
  // name differs.
  for (const char* name : {"pro;g", "pro : g", "pro\"g"}) fs::create_symlink(Path("prog"), Path(name));
  constexpr char kBlankSlash[] = "a blank before a '/'";
  constexpr char kRuleMark[] = "\" : \", which the builder would read as a rule";
  const Case cases[] = {
      {"a folder ending in a blank", "dir /ServoSweep.brb", "tmp", "prog/", "dir /ServoSweep.brb", kBlankSlash},
      {"a file ending in a blank", "x.brb ", "tmp", "prog/", "x.brb ", "a blank at its end"},
      {"a blank and a slash inside a name", "a\t/b.brb", "tmp", "prog/", "a\t/b.brb", kBlankSlash},
      {"a temporary folder with a blank before a slash", "blink.brb", "t /mp", "prog/", "t /mp", kBlankSlash},
      {"a program folder with a ';'", "blink.brb", "tmp", "pro;g/", "pro;g", "a ';'"},
      {"a temporary folder with \" : \"", "blink.brb", "x : y", "prog/", "x : y", kRuleMark},
      {"a program folder with \" : \"", "blink.brb", "tmp", "pro : g/", "pro : g", kRuleMark},
      {"a program folder with a double quote", "blink.brb", "tmp", "pro\"g/", "pro\"g", "a double quote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& source = c.source;
    // Sources inside folders such as "dir " need their folders made first.
    fs::create_directories(fs::path(Path("src/" + source)).parent_path());
    Write("src/" + source, "Sub Main()\r\nEnd Sub\r\n");
    fs::create_directories(Path(c.tmp));
    UseTmp(c.tmp);
    BuildSettings s = Settings();
    s.programFolder = QPath(c.programFolder);
    auto p = NewProject(s);
    p->SetMainFile(QPath("src/" + source), true, false);
    QString args;
    // Every case is refused at naming, before brisbc would run.
    EXPECT_FALSE(p->MakeCompilerTempNames(QPath("src/" + source), args)) << args.toStdString();
    // A refusal leaves the temporary folder empty.
    EXPECT_EQ(plat::testing::EntryCount(Path(c.tmp)), 0u);
    EXPECT_TRUE(p->LastError().contains(QString::fromUtf8(c.named))) << p->LastError().toStdString();
    EXPECT_TRUE(p->LastError().contains(QString::fromUtf8(c.why))) << p->LastError().toStdString();
  }
}

// The tools read a make-file or batch-file line of at most 510 bytes and a
// name of the code generator's of at most 259: a temporary or program folder
// that would make a line the run writes longer stops the run before brisbc,
// named with the line and its limit; one byte less builds. The bytes of the
// temporary folder and of the libraries' names must be UTF-8, or the names
// the tools are given would not be theirs.
TEST_F(BuildProjectTest, PathsTooLongOrNotUtf8StopTheRunBeforeBrisbc) {
  // Path("x") is the scratch path, "/", then "x", so base is the length of the scratch path with
  // its slash.
  const std::size_t base = Path("x").size() - 1;
  // A folder below the scratch folder whose path, with its closing '/', is `bytes` long.
  auto ofLength = [&](const std::string& start, std::size_t bytes) {
    std::string relative = start;
    // Each step adds "/" and up to 100 "a"s, filling the rest exactly when fewer than 101 bytes
    // are left. With one byte left a single "a" is added, since a lone "/" would make an empty
    // name. The leading 1 leaves room for the closing "/".
    for (std::size_t left; (left = bytes - 1 - base - relative.size()) > 0;)
      relative += left == 1 ? std::string("a") : "/" + std::string(std::min<std::size_t>(100, left - 1), 'a');
    return relative;
  };
  constexpr char kMakeLine[] = "a line of the make file that names it would be";
  constexpr char kGeneratorName[] = "a file name the code generator is given";
  struct Case {
    const char* what;
    std::string tmp;
    std::string programFolder;
    std::string named;  // empty: the run builds
    std::string why;
    std::string library = {};  // put in the Lib folder for the case
  };
  // The lengths count the folder with its closing "/": 227 is the widest temporary folder that
  // builds and 228 is refused; for a program folder the same pair is 244 and 245, and 500 is past
  // the make file's line.
  const std::string tmpFits = ofLength("tmpfit", 227), tmpOver = ofLength("tmpover", 228);
  const std::string progFits = ofLength("progfit", 244), progOver = ofLength("progover", 245);
  const std::string progFar = ofLength("progfar", 500);
  // The limits are bytes: characters of two and four bytes (one and two UTF-16 units) at each limit.
  constexpr char kWide[] = "\xC3\xBC\xC3\xA9\xF0\x9F\x99\x82";  // u-umlaut, e-acute, a smiling face
  // The same limits hold for folder names that begin with multibyte characters, which shows they
  // are counted in bytes.
  const std::string wideTmpFits = ofLength(std::string("tmp") + kWide + "fit", 227),
                    wideTmpOver = ofLength(std::string("tmp") + kWide + "over", 228);
  const std::string wideProgFits = ofLength(std::string("prog") + kWide + "fit", 244),
                    wideProgOver = ofLength(std::string("prog") + kWide + "over", 245);
  std::vector<Case> cases = {
      {"the widest temporary folder the make file takes", tmpFits, "prog", "", ""},
      {"a temporary folder one byte wider", tmpOver, "prog", tmpOver + "/", kMakeLine},
      {"the widest program folder the code generator takes", "tmp", progFits, "", ""},
      {"a program folder one byte wider", "tmp", progOver, progOver + "/", kGeneratorName},
      {"a program folder too wide for the make file", "tmp", progFar, progFar + "/", kMakeLine},
      {"the widest temporary folder of wide characters", wideTmpFits, "prog", "", ""},
      {"a temporary folder of wide characters one byte wider", wideTmpOver, "prog", wideTmpOver + "/", kMakeLine},
      {"the widest program folder of wide characters", "tmp", wideProgFits, "", ""},
      {"a program folder of wide characters one byte wider", "tmp", wideProgOver, wideProgOver + "/", kGeneratorName},
      {"a temporary folder with a byte that is no UTF-8", "t\xFFmp", "prog", "t\\xFFmp", "no UTF-8"},
      {"a library with a byte that is no UTF-8", "tmp", "prog", "prog/Lib/l\\xFFb.lib", "no UTF-8", "l\xFF" "b.lib"},
      {"a temporary folder of UTF-8 beyond ASCII", "M\xC3\xBCller", "prog", "", ""},
  };
  // Bytes that are no UTF-8, each shown by its value in the refusal.
  for (const std::string bad : {"\x80", "\xBF", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF", "\xF0\x80\x80\xAF", "\xC3",
                                "\xE2\x82", "\xF0\x9F\x99", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80",
                                "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xFC", "\xFE", "\xFF"}) {
    std::string shown;
    for (const char c : bad) {
      char byte[8];
      // Each byte is shown as backslash, "x" and two uppercase hex digits, which is how the
      // refusal names it.
      std::snprintf(byte, sizeof byte, "\\x%02X", static_cast<unsigned char>(c));
      shown += byte;
    }
    cases.push_back({"a temporary folder holding bytes that are no UTF-8", "M" + bad + "ller", "prog", "M" + shown + "ller",
                     "no UTF-8"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + (" " + c.tmp));
    fs::create_directories(Path(c.tmp));
    // Program folders other than prog are links to it, made at the wanted length together with
    // their parent folders.
    if (c.programFolder != "prog") {
      fs::create_directories(fs::path(Path(c.programFolder)).parent_path());
      fs::create_symlink(Path("prog"), Path(c.programFolder));
    }
    UseTmp(c.tmp);
    if (!c.library.empty()) Write("prog/Lib/" + c.library, "");
    BuildSettings s = Settings();
    s.programFolder = QPath(c.programFolder + "/");
    auto p = NewProject(s);
    const bool built = PrepareBuild(*p) && p->WriteBuildScript(p->MakeProjectPath(QStringLiteral(".MAK")));
    // The bad library is removed straight after the build, so later cases do not see it.
    if (!c.library.empty()) fs::remove(Path("prog/Lib/" + c.library));
    if (c.named.empty()) {
      EXPECT_TRUE(built) << p->LastError().toStdString();
      continue;
    }
    EXPECT_FALSE(built);
    EXPECT_EQ(plat::testing::EntryCount(Path(c.tmp)), 0u);
    for (const std::string& said : {c.named, c.why})
      EXPECT_TRUE(p->LastError().contains(QString::fromUtf8(said))) << said << "\n" << p->LastError().toStdString();
  }
}

// The setting resolves to the executable in Bin without regard to case and with or without .EXE.
// Path parts, "..", a missing file, a file that cannot run and an empty name all give an empty
// path and an error.
TEST_F(BuildProjectTest, TheCCompilerSettingMustNameAProgramInBin) {
  Write("prog/Bin/plain.txt", "");
  Write("prog/evil", "#!/bin/sh\n");
  ::chmod(Path("prog/evil").c_str(), 0755);
  const std::pair<const char*, std::string> cases[] = {
      {"CRUCIBLE32.EXE", Path("prog/Bin/Crucible32")},
      {"crucible32", Path("prog/Bin/Crucible32")},
      {"../evil", ""},
      {"..", ""},
      {"missing.exe", ""},
      {"plain.txt", ""},
      {"", ""},
  };
  for (const auto& [name, path] : cases) {
    BuildSettings s = Settings();
    s.cCompilerName = QString::fromLatin1(name);
    auto p = NewProject(s);
    EXPECT_EQ(p->GetCCompilerPath().toStdString(), path) << name;
    EXPECT_EQ(p->LastError().isEmpty(), !path.empty()) << name;
  }
}

TEST_F(BuildProjectTest, AFailingWriterFailsTheMakeFileAndKeepsItsFirstLines) {
  UseTmp("tmp");
  BuildSettings s = Settings();
  // With an empty tool name the make file keeps the lines written before the failure,
  // TETHERW32.EXE among them, and ends before MINTOR32.EXE.
  s.toolName.clear();  // the application's name cannot be loaded
  auto p = NewProject(s);
  ASSERT_TRUE(PrepareBuild(*p));
  EXPECT_FALSE(p->WriteBuildScript(p->MakeProjectPath(QStringLiteral(".MAK"))));
  const std::string make = Read("tmp/~~$$frame1.MAK");
  EXPECT_NE(make.find("TETHERW32.EXE"), std::string::npos);
  EXPECT_EQ(make.find("MINTOR32.EXE"), std::string::npos);
}

// Every file the IDE writes for a tool, whether its open, a write or its
// close fails, is named once in the refusal with the system's reason: the
// run's folder gone before the make file is written; a file size limit the
// make file's second line runs into; a folder where the code generator's file goes.
TEST_F(BuildProjectTest, AToolFileThatCannotBeWrittenIsNamedOnceWithWhy) {
  struct Case {
    const char* what;
    std::function<void(const std::string& named)> arrange;
    std::function<void()> restore;
    const char* file;  // the project path's ending of the file named
    int error;
  };
  rlimit saved{};
  ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process;
  // the old handler is put back after the loop.
  const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
  const Case cases[] = {
      {"the temporary folder gone", [&](const std::string&) { fs::remove_all(Path("tmp")); }, [] {}, ".MAK", ENOENT},
      {"a write past the size limit",
       [&](const std::string&) {
         rlimit small = saved;
         // A 64-byte limit on the size of any file this process writes.
         small.rlim_cur = 64;
         ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
       },
       [&] { ::setrlimit(RLIMIT_FSIZE, &saved); }, ".MAK", EFBIG},
      {"a folder at the code generator's file", [](const std::string& named) { fs::create_directories(named); },
       [] {}, ".KKK", EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(Path("tmp"));
    UseTmp("tmp");
    auto p = NewProject();
    ASSERT_TRUE(PrepareBuild(*p));
    const QString named = p->MakeProjectPath(QString::fromLatin1(c.file));
    c.arrange(named.toStdString());
    const bool written = p->WriteBuildScript(p->MakeProjectPath(QStringLiteral(".MAK")));
    // The limit is lifted right after the write, before any expectation can stop the case.
    c.restore();
    EXPECT_FALSE(written);
    const QString said = p->LastError();
    EXPECT_EQ(said,
              QStringLiteral("The file %1 cannot be written: %2.").arg(named, QString::fromLocal8Bit(std::strerror(c.error))));
    // The path appears once, even when the failure shows up both at a write and at the close.
    EXPECT_EQ(said.count(named), 1) << said.toStdString();
  }
  std::signal(SIGXFSZ, savedSignal);
}

// A record is its type, a two-byte little-endian length of the body plus one, the body, and a
// checksum over all the bytes before it; Framed(0x80, {'h'}) gives 0x80, 2, 0, 'h' and the sum.
std::string Framed(std::uint8_t type, std::vector<std::uint8_t> body) {
  std::vector<std::uint8_t> bytes{type, static_cast<std::uint8_t>((body.size() + 1) & 0xFF),
                                  static_cast<std::uint8_t>((body.size() + 1) >> 8)};
  bytes.insert(bytes.end(), body.begin(), body.end());
  bytes.push_back(toolshared::RecordChecksum(bytes));
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(BuildProjectTest, TheOptionFilesChipNameComesFromItsFirstClassOneComment) {
  const std::string header = Framed(0x80, {'h'});
  // A body of 0, 1, the length 7 and seven name bytes; the name comes back in capitals.
  const std::string chip = Framed(0x88, {0, 1, 7, 'v', 'k', '5', '8', 'g', '2', '1'});
  std::string badSum = Framed(0x88, {0, 2, 1, 2});
  // Raising the last byte by one breaks the checksum.
  badSum.back() = static_cast<char>(badSum.back() + 1);
  // A record with 2 in the second place is passed over, and the first matching one wins over a
  // later "xy". A bad checksum fails the read even though a good record follows, as do a length
  // past the record's end, a missing checksum and a header alone.
  const std::pair<std::string, std::optional<QString>> cases[] = {
      {header + Framed(0x88, {0, 2, 9}) + chip, QStringLiteral("VK58G21")},
      {header + chip + Framed(0x88, {0, 1, 2, 'x', 'y'}), QStringLiteral("VK58G21")},
      {header + badSum + chip, std::nullopt},
      {header + Framed(0x88, {0, 1, 9, 'a'}), std::nullopt},  // a name longer than its record
      {header + chip.substr(0, chip.size() - 1), std::nullopt},
      {header, std::nullopt},
  };
  for (const auto& [bytes, name] : cases) {
    Write("prog/Bin/vk58g21.OPT", bytes);
    auto p = NewProject();
    p->SetOptionFileName(QStringLiteral("vk58g21.OPT"));
    p->PrefixBinFolder();
    QString got;
    EXPECT_EQ(p->ReadOptionChipName(got), name.has_value());
    if (name) {
      EXPECT_EQ(got, *name);
    }
  }
  auto p = NewProject();
  // An option file that does not exist also gives false.
  p->SetOptionFileName(QPath("prog/Bin/none.OPT"));
  QString got;
  EXPECT_FALSE(p->ReadOptionChipName(got));
}

TEST_F(BuildProjectTest, CompilerListsGoButListObject5Stays) {
  UseTmp("tmp");
  const char* names[] = {"ListObject1.tmp", "ListObject2.tmp", "ListObject3.tmp", "ListObject4.tmp",
                         "ListObject5.tmp", "Debug.tmp",       "~$$tmp.dat"};
  for (const char* name : names) Write(std::string("tmp/") + name, "");
  auto p = NewProject();
  p->DeleteCompilerLists();
  // The first four lists, Debug.tmp and ~$$tmp.dat are deleted from the temporary folder;
  // ListObject5.tmp alone stays.
  EXPECT_EQ(plat::testing::EntryCount(Path("tmp")), 1u);
  EXPECT_TRUE(Exists("tmp/ListObject5.tmp"));
}

}  // namespace
}  // namespace studio

namespace studio {
namespace {

// The four files of one source, against golden files whose @TMP@ and @BIN@
// stand for the temporary folder and the Bin folder.
TEST_F(BuildProjectTest, TheFourToolchainFilesOfOneSourceMatchTheGoldenFiles) {
  UseTmp("tmp");
  WriteChip("VK58G21", kChipText);
  // The chip is loaded first, so the generator file's outputs follow its EEDATA line.
  ASSERT_EQ(chip_.Load(QStringLiteral("VK58G21"), QPath("prog/Bin")), kMcuLoaded);
  Write("prog/Lib/Servo.lib", "");
  // Two libraries, which the Lib folder's filter sorts between link.BAT and the files it leaves
  // out.
  Write("prog/Lib/OS1.LIB", "");
  auto p = NewProject();
  ASSERT_TRUE(PrepareBuild(*p));
  ASSERT_TRUE(p->WriteBuildScript(p->MakeProjectPath(QStringLiteral(".MAK"))));

  auto golden = [&](const std::string& name) {
    std::string text = plat::testing::ReadBytes(std::string(GOLDEN_DIR) + "/" + name);
    // Every occurrence of each mark is replaced before the comparison.
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"@TMP@", Path("tmp/")},
                                      std::pair<std::string, std::string>{"@BIN@", Path("prog/Bin/")}})
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
    return text;
  };
  EXPECT_EQ(Read("tmp/~~$$frame1.MAK"), golden("make.MAK"));
  EXPECT_EQ(Read("tmp/~C1"), golden("compiler.ARG"));
  EXPECT_EQ(Read("tmp/~LNK1.BAT"), golden("link.BAT"));
  EXPECT_EQ(Read("tmp/~~$$frame1.KKK"), golden("generator.KKK"));

  // Every file the run listed goes, and only those.
  Write("tmp/notes.txt", "user");
  // notes.txt was never listed, so it is the one entry left.
  p->DeleteTempFiles();
  EXPECT_EQ(plat::testing::EntryCount(Path("tmp")), 1u);
}

}  // namespace
}  // namespace studio
