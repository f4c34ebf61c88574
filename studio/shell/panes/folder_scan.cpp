#include "panes/folder_scan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace studio {
namespace {

QStringList Files(const QString& folder, const QStringList& patterns) {
  return QDir(folder).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// The folder's visible files as the listing counts them (a link that leads
// to a file is one), unsorted and without asking each file for its status:
// a folder of 100,000 files is read in a few hundredths of a second.
QSet<QString> FileNames(const QString& folder) {
  QSet<QString> names;
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir) return names;
  const int fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;  // hidden, as in the listing
    bool file = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      file = ::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (file) names.insert(QFile::decodeName(entry->d_name));
  }
  ::closedir(dir);
  return names;
}

}  // namespace

QStringList MatchingFiles(const QString& folder, const QString& pattern) { return Files(folder, {pattern}); }

FolderChanges CompareFolder(const QString& folder, const QString& pattern, const QSet<QString>& listed) {
  FolderChanges changes;
  const QSet<QString> present = FileNames(folder);
  const QRegularExpression matches = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
  for (const QString& name : present) {
    // Exact names: a new ab.brb appears even beside an ab.brb.bak.
    if (!listed.contains(name) && matches.match(name).hasMatch()) changes.added << name;
  }
  std::sort(changes.added.begin(), changes.added.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  for (const QString& name : listed)
    if (!present.contains(name)) changes.removed << name;
  return changes;
}

}  // namespace studio
