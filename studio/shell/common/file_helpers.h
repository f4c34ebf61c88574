// The program folder, path splitting and small file tests shared by the IDE.
// Paths use '/' here; the splitters also take '\\' as a separator.
#pragma once
#include <QString>
#include <cstdint>

namespace studio {

// The folder of the program file, ending in '/'.
QString GetProgramFolder();

// The text after the n-th separator (n = 0: from the start) up to the next
// one or the end; false, with `out` unchanged, when there are fewer than n.
bool GetPathComponent(int n, const QString& path, QString& out);
// folder = up to and including the last separator, name = the rest; an empty
// path changes nothing.
void SplitPath(const QString& path, QString& folder, QString& name);
// drive (always empty here), folder (with its final separator), title and
// extension (with its dot).
void SplitPathParts(const QString& path, QString& drive, QString& folder, QString& title,
                    QString& extension);

// True for an ordinary file that this user may read (a folder, a named pipe or
// a device does not count). The file is not opened.
bool FileExists(const QString& path);
bool FileExistsEx(const QString& path);
// Why FileExists is false for `path`, in the system's words ("No such file or directory").
QString WhyNotAReadableFile(const QString& path);
// A named pipe, device or socket: something that is neither a file nor a folder.
bool IsSpecialFile(const QString& path);
// True when the file exists and this user may not write it.
bool IsReadOnlyFile(const QString& path);
// The file's length; 0 when it does not open for reading.
std::int64_t GetFileSize64(const QString& path);
// Whether this user (by the effective ids) can create files in `folder`,
// asked without creating one.
bool CanWriteFolder(const QString& folder);
// Deletes the file; false when that fails.
bool DeleteFileQuiet(const QString& path);

}  // namespace studio
