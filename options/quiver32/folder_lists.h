// What the folder, object and drive lists of the library manager show.
#pragma once
#include <QString>
#include <QStringList>

namespace quiver {

// The subfolders of `folder` as "[name]", "." left out; "[..]" alone when
// the folder lists nothing.
QStringList SubfolderEntries(const QString& folder);
// The names of the files of `folder` that match "*.obj" in any case.
QStringList ObjectFiles(const QString& folder);
// The roots of the mounted file systems, in place of drive letters.
QStringList DriveRoots();
// The root of the file system that holds `folder`.
QString DriveRootOf(const QString& folder);
// `folder` with a trailing '/', then "*.*", as the folder label shows a drive.
QString DriveLabel(const QString& root);

}  // namespace quiver
