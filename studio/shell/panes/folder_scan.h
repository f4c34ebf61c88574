// What changed in a folder since the file view listed it: a compare of the
// folder's matching file names against the listed ones. Runs on any thread.
#pragma once
#include <QSet>
#include <QString>
#include <QStringList>

namespace studio {

struct FolderChanges {
  QStringList added;    // matching names not listed yet, in listing order
  QStringList removed;  // listed names the folder no longer holds
};

// The files of `folder` (ending in '/') whose names match `pattern` (without
// regard to case), sorted as the file view lists them; folders never count.
QStringList MatchingFiles(const QString& folder, const QString& pattern);

// New names must match `pattern`; a listed name goes only when its file is
// gone, whatever the pattern is now.
FolderChanges CompareFolder(const QString& folder, const QString& pattern, const QSet<QString>& listed);

}  // namespace studio
