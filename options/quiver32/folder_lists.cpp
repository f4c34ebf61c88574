/*
 * Turns folder and volume queries into the strings the library manager's lists show, using QDir
 * for folder contents and QStorageInfo for mounted volumes.
 */
#include "folder_lists.h"

#include <QDir>
#include <QStorageInfo>

namespace quiver {

QStringList SubfolderEntries(const QString& folder) {
  QStringList entries;
  const QStringList names =
      QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDot, QDir::Name);
  for (const QString& name : names) entries << QStringLiteral("[%1]").arg(name);
  if (entries.isEmpty()) entries << QStringLiteral("[..]");
  return entries;
}

QStringList ObjectFiles(const QString& folder) {
  QDir dir(folder);
  dir.setNameFilters({QStringLiteral("*.obj")});
  dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
  return dir.entryList();
}

QStringList DriveRoots() {
  QStringList roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath())) roots << volume.rootPath();
  return roots;
}

QString DriveRootOf(const QString& folder) {
  const QStorageInfo volume(folder);
  // A folder on no known volume falls back to "/".
  return volume.isValid() ? volume.rootPath() : QStringLiteral("/");
}

QString DriveLabel(const QString& root) {
  return (root.endsWith('/') ? root : root + '/') + QStringLiteral("*.*");
}

}  // namespace quiver
