// CBuildProject: the IDE's working record of one Compile or Build. It knows
// the toolchain folders, the chip, the source being built and the temporary
// files of the run; it sets up the toolchain's environment, writes the files
// the toolchain reads (make file, C compiler argument file, linker batch file,
// code generator argument file), reads the option file's chip name, and
// deletes the files of the run when they are no longer needed.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "tool_paths.h"

namespace studio {

class CMCUConfig;

// The option file a Build hands to the code generator and the loader, in the Bin folder.
inline constexpr char kBuildOptionFile[] = "vk58g21.OPT";

// What a project takes from the settings store, the string table and the frame.
struct BuildSettings {
  QString programFolder;                                     // ends in '/'
  QString toolchainIni;                                      // program folder + "BIN/VK-Sorrel.INI"
  QString codeName = QStringLiteral("VK58G21");              // Project\Code Name
  QString cCompilerName = QStringLiteral("CRUCIBLE32.EXE");  // Project\C Name
  QString toolName;                                          // string 128; empty when it cannot be loaded
  std::uint16_t mainWindow = 0;                              // low 16 bits of the main window's handle
  // Told of each file of an earlier run that the stale-file sweep could not delete.
  std::function<void(const QString& path)> staleDeleteFailed;
};

class CBuildProject {
 public:
  // Writes the toolchain INI's [Path] section when its values change, takes the chip name and sets
  // VKBIN, VKINCLUDE and VKLIB. `chip` gives the EEPROM-data mode when the
  // code generator's arguments are written; it must outlive the project.
  CBuildProject(BuildSettings settings, const CMCUConfig& chip);
  ~CBuildProject();
  CBuildProject(const CBuildProject&) = delete;
  CBuildProject& operator=(const CBuildProject&) = delete;

  QString GetChipName() const { return chipName_; }
  QString GetSourceFolder() const { return currentFolder_; }
  QString GetSourceExt() const { return currentExt_; }
  QString GetSourceTitle() const { return currentTitle_; }
  QString GetOptionFile() const { return optionFile_; }
  QString GetCompilerCFile() const { return compilerCFile_; }
  QString GetFinalCFile() const { return finalCFile_; }
  QString GetLineMapFile() const { return lineMapFile_; }
  QString GetBinFolder() const { return binFolder_; }
  QString GetMainFolder() const { return mainFolder_; }
  QString GetMainTitle() const { return mainTitle_; }
  void SetOptionFileName(const QString& name) { optionFile_ = name; }
  // Set when the toolchain INI needed new folder values and could not take them.
  QString ToolchainIniNotice() const { return toolchainIniNotice_; }
  // Why the last writer or name maker refused; empty when nothing was refused.
  QString LastError() const { return lastError_; }
  QStringList TempFiles() const;

  void SetMainFile(const QString& path, bool asMain, bool addToSources);
  QString MakeProjectPath(const QString& extension);
  bool PrefixBinFolder();
  // Bin folder + the Project\C Name setting; empty (with LastError) when the
  // setting names no program in the Bin folder.
  QString GetCCompilerPath();

  bool MakeCompilerTempNames(const QString& sourcePath, QString& compilerArgs);
  void FormatCompilerArgs(const QString& sourcePath, QString& args) const;
  bool WriteBuildScript(const QString& makePath);
  bool WriteCArgumentFile(QString& command, bool windowSwitch);
  bool WriteLinkBatchFile(QString& command);
  bool WriteGeneratorArgumentFile(QString& command);
  bool ReadOptionChipName(QString& chipName) const;
  void SetToolchainEnvironment();

  void AddTempFile(const QString& path) { tempFiles_.push_back(path); }
  void DeleteProjectFile(const QString& path, const QString& extension);
  void DeleteDownloadFile() { DeleteProjectFile({}, QStringLiteral(".MTP")); }
  void DeleteTempFiles();
  void DeleteCompilerLists();

  // The libraries of the Lib folder that a link takes, as named on disk.
  QStringList ListLibraries() const;

 private:
  // The paths of those libraries, as the system gives them.
  std::vector<std::string> LibraryFiles() const;
  QString AdoptTempName(const QString& prefix, const QString& folder, const QString& extension);
  void DeleteStaleTempFiles();
  // Every path a toolchain file of this run would hold; false (with
  // LastError) when one cannot be written into such a file.
  bool CheckToolFilePaths(const QStringList& more = {});
  // The names one run's toolchain files hold.
  struct RunNames {
    QString folder;           // of the run's outputs, ending in '/'
    QString title;            // the outputs are folder + title + extension
    QString source;           // the C file the make file compiles
    QStringList sources;      // what the linker is given
    QString cArgumentFile;    // the C compiler's argument file
    QString linkBatchFile;    // the linker's batch file
    QString optionFile;
    QString Output(const char* extension) const { return folder + title + QString::fromLatin1(extension); }
  };
  // The names as they stand; the argument and batch files not yet made as the widest names they can get.
  RunNames CurrentNames() const;
  // The names of the Build that the compile of the current file begins, each as wide as it can get.
  RunNames ForeseenNames() const;
  // A file of the Bin folder, as the option file is found.
  QString BinFile(const QString& name) const;
  QStringList MakeFileLines(const RunNames& names) const;
  QString CCompilerCommand(const RunNames& names, bool windowSwitch) const;
  QString CArgumentsText(const RunNames& names) const;
  QString LinkBatchText(const RunNames& names) const;
  QString GeneratorArgumentsText(const RunNames& names, QStringList* quotedNames) const;
  // Every line and name of the run's toolchain files whose reader takes only so much.
  std::vector<ToolLine> CarriedLines(const RunNames& names) const;
  // The folders the make file will name files in, and `more`: false (with
  // LastError naming the path and why) when one cannot stand in it or in the
  // lines of `names` that carry it.
  bool CheckMakeFilePaths(const RunNames& names, const QStringList& more = {});
  QString SourcePath() const { return currentFolder_ + currentFileName_; }

  BuildSettings settings_;
  const CMCUConfig& chip_;
  QString chipName_;
  QString currentFolder_;
  QString binFolder_;
  QString currentFileName_;
  QString currentTitle_;
  QString currentExt_;
  QString optionFile_;
  QString compilerCFile_;
  QString lineMapFile_;
  QString finalCFile_;
  QStringList binFolders_;
  QStringList includeFolders_;
  QStringList libFolders_;
  QStringList sourceFiles_;
  QString cArgumentFile_, linkBatchFile_;  // as made for this run; empty before
  std::list<QString> tempFiles_;
  QString mainFolder_, mainFileName_, mainTitle_, mainExt_;
  QString lastError_;
  QString toolchainIniNotice_;
};

}  // namespace studio
