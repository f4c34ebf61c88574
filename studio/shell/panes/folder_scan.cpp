#include "panes/folder_scan.h"

#include <QDir>
#include <QRegularExpression>

namespace studio {
namespace {

QStringList Files(const QString& folder, const QStringList& patterns) {
  return QDir(folder).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

}  // namespace

QStringList MatchingFiles(const QString& folder, const QString& pattern) { return Files(folder, {pattern}); }

FolderChanges CompareFolder(const QString& folder, const QString& pattern, const QSet<QString>& listed) {
  FolderChanges changes;
  const QStringList names = Files(folder, {});
  const QRegularExpression matches = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
  QSet<QString> present;
  present.reserve(names.size());
  for (const QString& name : names) {
    present.insert(name);
    // Exact names: a new ab.brb appears even beside an ab.brb.bak.
    if (!listed.contains(name) && matches.match(name).hasMatch()) changes.added << name;
  }
  for (const QString& name : listed)
    if (!present.contains(name)) changes.removed << name;
  return changes;
}

}  // namespace studio
