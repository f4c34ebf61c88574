#include "build_project.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "platform/text.h"
#include "temp_names.h"
#include "tool_paths.h"

namespace studio {
namespace {

std::string Native(const QString& path) { return path.toStdString(); }
QString FromNative(const std::string& path) { return QString::fromStdString(path); }

// The names of the library files, in the folder's own order, as a Windows folder search gives it.
QStringList LibraryNames(const std::vector<std::string>& files) {
  QStringList names;
  for (const std::string& path : files) names.append(FromNative(path.substr(path.rfind('/') + 1)));
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}

QString WithSlash(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\')) return folder;
  return folder + u'/';
}

// Files of earlier projects of this process that could not be deleted; the
// next run's sweep tries them again. Only the user-interface thread builds.
std::vector<QString>& Leftovers() {
  static std::vector<QString> files;
  return files;
}

// The file as it is spelt on disk: the last component is matched without
// regard to case, as the Windows names of the toolchain's files are.
std::optional<std::string> ExistingFile(const QString& path) {
  const std::string p = Native(path);
  struct stat st;
  if (::lstat(p.c_str(), &st) == 0) return p;
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos || p.find('\\', slash) != std::string::npos) return std::nullopt;
  return plat::FindFixedName(p.substr(0, slash + 1), p.substr(slash + 1));
}

enum class Deleted { kGone, kMissing, kFailed };

// Unlinks a file; a folder in its place is never removed.
Deleted DeleteFileAt(const QString& path) {
  const auto existing = ExistingFile(path);
  if (!existing) return Deleted::kMissing;
  return ::unlink(existing->c_str()) == 0 ? Deleted::kGone : Deleted::kFailed;
}

// A path as a message shows it: a line break in it stays visible.
QString Shown(QString path) {
  return path.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
}

}  // namespace

CBuildProject::CBuildProject(BuildSettings settings, const CMCUConfig& chip)
    : settings_(std::move(settings)), chip_(chip) {
  settings_.programFolder = WithSlash(settings_.programFolder);
  struct Folder {
    const char* word;
    const char* key;
    QStringList* list;
  };
  std::vector<std::string> paths;
  std::vector<plat::ini::Entry> entries;
  paths.reserve(3);
  for (const Folder& f : {Folder{"Include", "include", &includeFolders_}, Folder{"Lib", "lib", &libFolders_},
                          Folder{"Bin", "bin", &binFolders_}}) {
    paths.push_back(plat::ResolveFixedName(Native(settings_.programFolder), f.word));
    entries.push_back({"Path", f.key, paths.back()});
    f.list->append(FromNative(paths.back()));
  }
  // Nothing of the toolchain reads these back: an installation the user may not
  // write builds all the same, and one that already holds them is not touched.
  if (!settings_.toolchainIni.isEmpty() && !plat::ini::WriteStrings(Native(settings_.toolchainIni), entries))
    toolchainIniNotice_ = QStringLiteral("Note: the toolchain folders could not be recorded in '%1'; the build goes on.")
                              .arg(settings_.toolchainIni);
  binFolder_ = binFolders_.front();
  chipName_ = settings_.codeName;
  SetToolchainEnvironment();
}

CBuildProject::~CBuildProject() {
  DeleteTempFiles();
  for (const QString& path : tempFiles_) Leftovers().push_back(path);
}

void CBuildProject::SetToolchainEnvironment() {
  const std::pair<const char*, const QStringList*> pairs[] = {
      {"VKBIN", &binFolders_}, {"VKINCLUDE", &includeFolders_}, {"VKLIB", &libFolders_}};
  for (const auto& [name, folders] : pairs) {
    QString text;
    for (const QString& folder : *folders) text += folder + u';';
    if (!qputenv(name, text.toLocal8Bit())) return;
  }
}

QStringList CBuildProject::TempFiles() const { return QStringList(tempFiles_.begin(), tempFiles_.end()); }

void CBuildProject::SetMainFile(const QString& path, bool asMain, bool addToSources) {
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  currentFolder_ = path.left(slash + 1);
  currentFileName_ = path.mid(slash + 1);
  const qsizetype dot = currentFileName_.lastIndexOf(u'.');
  currentTitle_ = dot < 0 ? currentFileName_ : currentFileName_.left(dot);
  currentExt_ = dot < 0 ? QString() : currentFileName_.mid(dot);
  if (asMain) {
    mainFolder_ = currentFolder_;
    mainFileName_ = currentFileName_;
    mainTitle_ = currentTitle_;
    mainExt_ = currentExt_;
  }
  if (addToSources) sourceFiles_.append(currentFolder_ + currentFileName_);
}

QString CBuildProject::MakeProjectPath(const QString& extension) {
  currentFolder_ = WithSlash(currentFolder_);
  return currentFolder_ + currentTitle_ + extension;
}

bool CBuildProject::PrefixBinFolder() {
  optionFile_ = BinFile(optionFile_);
  return true;
}

QString CBuildProject::BinFile(const QString& name) const {
  return FromNative(plat::ResolveFixedName(Native(settings_.programFolder), Native(QStringLiteral("bin\\") + name)));
}

QString CBuildProject::GetCCompilerPath() {
  lastError_.clear();
  const QString name = settings_.cCompilerName;
  const bool plainName = !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
                         name != QStringLiteral(".") && name != QStringLiteral("..");
  if (plainName) {
    const auto found = plat::FindFixedName(Native(binFolder_), plat::StripExeSuffix(Native(name)));
    struct stat st;
    if (found && ::stat(found->c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(found->c_str(), X_OK) == 0)
      return FromNative(*found);
  }
  lastError_ = QStringLiteral("The C compiler '%1' is not a program in '%2'.").arg(name, binFolder_);
  return {};
}

QString CBuildProject::AdoptTempName(const QString& prefix, const QString& folder, const QString& extension) {
  const QString where = BuildTempFolder(folder);
  const QString suffix = extension.compare(QStringLiteral(".bat"), Qt::CaseInsensitive) == 0 ? extension : QString();
  const auto name = CreateTempName(where, prefix, suffix);
  if (!name) {
    lastError_ = QStringLiteral("No file named %1 with a number can be made in %2: %3.")
                     .arg(prefix, where, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
  }
  AddTempFile(*name);
  return *name;
}

bool CBuildProject::MakeCompilerTempNames(const QString& sourcePath, QString& compilerArgs) {
  lastError_.clear();
  // The run's files are named in the folder TMP gives as bytes; a name the IDE's text cannot carry back is refused.
  if (const char* tmp = std::getenv("TMP")) lastError_ = NativePathFault(tmp);
  if (!lastError_.isEmpty()) return false;
  if (!CheckToolFilePaths({sourcePath})) return false;
  // The C file and the line map are named in the temporary folder: its path goes to brisbc too.
  for (const QString& path : {sourcePath, BuildTempFolder(currentFolder_)}) {
    const QString fault = BrisbcValueFault(path);
    if (fault.isEmpty()) continue;
    lastError_ = QStringLiteral("The path %1 holds %2; it cannot be handed to brisbc.").arg(path, fault);
    return false;
  }
  // brisbc's outputs and the builder's files are named later in the make file: it must take them.
  if (!CheckMakeFilePaths(ForeseenNames())) return false;
  struct Name {
    const char* prefix;
    QString* member;
  };
  const Name names[] = {{"~$$tmp", &compilerCFile_}, {"~$$map", &lineMapFile_}, {"~~$$frame", &finalCFile_}};
  for (const Name& n : names) {
    *n.member = AdoptTempName(QString::fromLatin1(n.prefix), currentFolder_, {});
    if (n.member->isEmpty()) {
      for (const Name& made : names) made.member->clear();
      return false;
    }
  }
  DeleteStaleTempFiles();
  FormatCompilerArgs(sourcePath, compilerArgs);
  return true;
}

void CBuildProject::FormatCompilerArgs(const QString& sourcePath, QString& args) const {
  args = QStringLiteral("/HIDE=") + QString::number(settings_.mainWindow, 16).rightJustified(8, u'0') +
         QStringLiteral(" /BAS=") + sourcePath + QStringLiteral(" /C=") + compilerCFile_ + QStringLiteral(" /Map=") +
         lineMapFile_;
}

// Only files of this process's earlier projects are swept: another IDE's
// files and the user's own files of the same names are never touched.
void CBuildProject::DeleteStaleTempFiles() {
  const qsizetype at = compilerCFile_.lastIndexOf(QStringLiteral("~$$tmp"));
  if (compilerCFile_.isEmpty() || at < 0) return;
  const QString folder = compilerCFile_.left(at);
  std::vector<QString>& leftovers = Leftovers();
  for (const char* prefix : {"~$$tmp", "~$$map", "~~$$frame"}) {
    const QString start = folder + QString::fromLatin1(prefix);
    for (auto it = leftovers.begin(); it != leftovers.end();) {
      if (!it->startsWith(start) || it->indexOf(u'/', folder.size()) >= 0) {
        ++it;
        continue;
      }
      if (DeleteFileAt(*it) == Deleted::kFailed) {
        if (settings_.staleDeleteFailed) settings_.staleDeleteFailed(*it);
        ++it;
      } else {
        it = leftovers.erase(it);
      }
    }
  }
}

void CBuildProject::DeleteProjectFile(const QString& path, const QString& extension) {
  DeleteFileAt(path.isEmpty() ? MakeProjectPath(extension) : path);
}

void CBuildProject::DeleteTempFiles() {
  while (!tempFiles_.empty()) {
    if (DeleteFileAt(tempFiles_.front()) == Deleted::kFailed) return;
    tempFiles_.pop_front();
  }
}

void CBuildProject::DeleteCompilerLists() {
  // The folder where brisbc's catalog wrote them: the temporary-folder rule of the list files.
  const auto temp = plat::TempFolder();
  if (!temp) return;
  const QString folder = FromNative(*temp);
  for (const char* name :
       {"ListObject1.tmp", "ListObject2.tmp", "ListObject3.tmp", "ListObject4.tmp", "Debug.tmp", "~$$tmp.dat"})
    DeleteProjectFile(folder + QString::fromLatin1(name), {});
}

std::vector<std::string> CBuildProject::LibraryFiles() const {
  const std::string folder = plat::ResolveFixedName(Native(settings_.programFolder), "Lib");
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Linked only as a plain archive file: not hidden, not read-only, not a folder.
    struct stat st;
    if (name.starts_with('.') || ::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !(st.st_mode & S_IWUSR))
      continue;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || !plat::EqualsNoCase(name.substr(dot), ".lib")) continue;
    const std::string title = name.substr(0, dot);
    if (plat::EqualsNoCase(title, "OS1") || plat::EqualsNoCase(title, "OS2")) continue;
    names.push_back(it->path().string());
  }
  return names;
}

QStringList CBuildProject::ListLibraries() const { return LibraryNames(LibraryFiles()); }

CBuildProject::RunNames CBuildProject::CurrentNames() const {
  RunNames names;
  names.folder = WithSlash(currentFolder_);
  names.title = currentTitle_;
  names.source = SourcePath();
  names.sources = sourceFiles_;
  const QString temp = BuildTempFolder(currentFolder_);
  names.cArgumentFile = cArgumentFile_.isEmpty() ? temp + WidestTempName(QStringLiteral("~C"), {}) : cArgumentFile_;
  names.linkBatchFile =
      linkBatchFile_.isEmpty() ? temp + WidestTempName(QStringLiteral("~LNK"), QStringLiteral(".BAT")) : linkBatchFile_;
  names.optionFile = optionFile_;
  return names;
}

CBuildProject::RunNames CBuildProject::ForeseenNames() const {
  // The Build goes on from the final C file, named in the temporary folder, with the option file in Bin.
  RunNames names = CurrentNames();
  names.folder = BuildTempFolder(currentFolder_);
  names.title = WidestTempName(QStringLiteral("~~$$frame"), {});
  names.source = names.folder + names.title;
  names.sources.append(names.source);
  if (names.optionFile.isEmpty()) names.optionFile = BinFile(QString::fromLatin1(kBuildOptionFile));
  return names;
}

bool CBuildProject::CheckMakeFilePaths(const RunNames& names, const QStringList& more) {
  // The run's files lie in the temporary folder, the option file below the program folder.
  QStringList paths{BuildTempFolder(currentFolder_), settings_.programFolder, optionFile_};
  paths += more;
  const std::vector<ToolLine> lines = CarriedLines(names);
  for (const QString& path : paths) {
    const QString fault = MakeFilePathFault(path, lines);
    if (fault.isEmpty()) continue;
    lastError_ = QStringLiteral("The path %1 holds %2; it cannot be named in the make file.").arg(Shown(path), fault);
    return false;
  }
  // What no path above explains never reaches its reader either.
  const QString overlong = OverlongLineFault(lines);
  if (!overlong.isEmpty()) lastError_ = QStringLiteral("The run cannot be built: %1.").arg(Shown(overlong));
  return overlong.isEmpty();
}

bool CBuildProject::CheckToolFilePaths(const QStringList& more) {
  QStringList paths{currentFolder_, currentFileName_, optionFile_,
                    BuildTempFolder(currentFolder_)};
  paths += sourceFiles_;
  const std::vector<std::string> libraries = LibraryFiles();  // the Lib folder is read once
  paths += LibraryNames(libraries);
  paths += more;
  // The linker is given the libraries' names as the IDE's text holds them.
  for (const std::string& library : libraries) {
    lastError_ = NativePathFault(library);
    if (!lastError_.isEmpty()) return false;
  }
  for (const QStringList* folders : {&includeFolders_, &libFolders_, &binFolders_})
    for (const QString& folder : *folders) {
      if (IsFolderListText(folder)) continue;
      lastError_ = QStringLiteral("The folder %1 holds a ';' and cannot be named to the toolchain.").arg(folder);
      return false;
    }
  for (const QString& path : paths) {
    if (IsToolFileText(path)) continue;
    lastError_ =
        QStringLiteral("The path %1 holds a double quote, CR or LF and cannot be handed to the toolchain.").arg(Shown(path));
    return false;
  }
  return true;
}

}  // namespace studio
