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

namespace studio {

class CMCUConfig;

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
  QString AdoptTempName(const QString& prefix, const QString& folder, const QString& extension);
  void DeleteStaleTempFiles();
  // Every path a toolchain file of this run would hold; false (with
  // LastError) when one cannot be written into such a file.
  bool CheckToolFilePaths(const QStringList& more = {});
  // The folders the make file will name files in, and `more`: false (with
  // LastError naming the path and why) when one cannot stand in it.
  bool CheckMakeFilePaths(const QStringList& more = {});
  QString SourcePath() const { return currentFolder_ + currentFileName_; }
  QString FormatCCompilerCommand(bool windowSwitch, const QString& argumentFile);
  QString CArgumentsText();
  QString LinkBatchText();
  bool WriteGeneratorArguments(const QString& kkk);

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
  std::list<QString> tempFiles_;
  QString mainFolder_, mainFileName_, mainTitle_, mainExt_;
  QString lastError_;
  QString toolchainIniNotice_;
};

}  // namespace studio
