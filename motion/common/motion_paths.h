// The editor's program folder and the small path and text routines its pages
// share. Every fixed file of the editor is named relative to the program folder.
#pragma once
#include <QString>
#include <QStringView>
#include <optional>

namespace motion {

// The folder of the program file, ending in '/'.
QString ProgramFolder();
// Tests run the editor's code outside the program folder: they name their own.
void SetProgramFolder(const QString& folder);

// The program folder followed by `relative` ("Preset.ini", "BMP\\ROB.bmp"),
// each component matched without regard to case; an empty name gives the
// folder itself.
QString ProgramFolderPath(const QString& relative);

// True when `path` names an existing directory.
bool IsDirectory(const QString& path);

// Trims `text`; returns what precedes the first `separator` (trailing blanks
// removed) and leaves in `text` what follows it (leading blanks removed). With
// no separator in the text, or none given, returns the whole trimmed text and
// leaves `text` empty.
QString SplitAtSeparator(QString& text, const QString& separator);

// The decimal number at the start of `text`, after blanks and with an optional
// sign, as the editor's text files hold numbers; a number past the range of
// int gives the range's nearer end, never what it would wrap round to.
// nullopt when no digit follows.
std::optional<int> LeadingInteger(QStringView text);

// The folder part of `path` (up to its last '/' or '\\'), followed by `name`;
// a path without a separator gets one before the name.
QString ReplaceFileName(const QString& path, const QString& name);
// `path` without everything from its last dot, then ".extension" unless the
// extension is empty.
QString ReplaceExtension(const QString& path, const QString& extension);

}  // namespace motion
