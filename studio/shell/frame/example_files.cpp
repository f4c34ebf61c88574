/*
 * Finds the example programs. ExampleRoot picks the root folder. ScanExampleFolders finds its
 * Basic and Module sub-folders without regard to case. Collect walks each folder depth-first in
 * case-insensitive name order, adds .brb files until the limit is reached, and can skip one
 * folder. Folder paths are compared with a trailing slash, so WithSlash is applied wherever a
 * folder is passed on.
 */
#include "frame/example_files.h"

#include <QDir>
#include <QFileInfo>

namespace studio {
namespace {

// An empty folder stays empty instead of becoming "/". "C:/x" becomes "C:/x/".
QString WithSlash(QString folder) {
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  return folder;
}

// Sub-folder names of `folder` that match `name` without regard to case.
QString FindSubFolder(const QString& folder, const QString& name) {
  // When several entries differ only in case, the first one listed wins.
  const QDir dir(folder);
  for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return WithSlash(dir.filePath(entry));
  return {};
}

// The limit is checked before each entry, so nothing is added once the list is full. skipFolder is
// compared as a string with the slash-ended absolute path, and an empty skipFolder skips nothing.
void Collect(const QString& folder, QStringList& list, int limit, const QString& skipFolder) {
  const QDir dir(folder);
  const QFileInfoList entries =
      dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    if (list.size() >= limit) return;
    if (entry.isDir()) {
      const QString sub = WithSlash(entry.absoluteFilePath());
      if (sub != skipFolder) Collect(sub, list, limit, skipFolder);
    } else if (entry.suffix().compare(QStringLiteral("brb"), Qt::CaseInsensitive) == 0) {
      list << entry.absoluteFilePath();
    }
  }
}

}  // namespace

// A setting of "D:/data" gives "D:/data/brisvane/Example/". An empty setting with the program
// folder "/opt/app" gives "/opt/app/Example/".
QString ExampleRoot(const QString& exampleFolderSetting, const QString& programFolder) {
  if (!exampleFolderSetting.isEmpty()) return WithSlash(exampleFolderSetting) + QStringLiteral("brisvane/Example/");
  return WithSlash(programFolder) + QStringLiteral("Example/");
}

void CollectExampleFiles(const QString& folder, QStringList& list, int limit) {
  Collect(WithSlash(folder), list, limit, QString());
}

// A root that is not a folder gives two empty lists. Without a Module folder the Module list stays
// empty.
ExampleLists ScanExampleFolders(const QString& root) {
  ExampleLists lists;
  if (!QFileInfo(root).isDir()) return lists;
  const QString basic = FindSubFolder(root, QStringLiteral("Basic"));
  const QString module = FindSubFolder(root, QStringLiteral("Module"));
  if (!basic.isEmpty()) CollectExampleFiles(basic, lists.basic);
  else Collect(WithSlash(QFileInfo(root).absoluteFilePath()), lists.basic, kMaxExamplesPerList, module);
  if (!module.isEmpty()) CollectExampleFiles(module, lists.module);
  return lists;
}

// Only the last suffix is dropped: "a.b.brb" gives "a.b".
QString ExampleTitle(const QString& path) { return QFileInfo(path).completeBaseName(); }

}  // namespace studio
