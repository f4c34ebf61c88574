// The source file type made known to the desktop, as the shell's file-type
// registration does: a MIME type for the template's extension and a desktop
// entry that opens such files in the IDE, both in the user's own data folder.
#pragma once
#include <QString>

namespace studio {

struct DocumentTemplateTexts;

inline constexpr char kSourceMimeType[] = "text/x-brisbasic";
inline constexpr char kDesktopEntryName[] = "brisvane-brisstudio2.desktop";

// Writes (or brings up to date, when the program moved) the MIME type, the
// desktop entry and its icon under $XDG_DATA_HOME (the MIME database is
// rebuilt in the background), and makes the entry the default for the
// type when the user has chosen none. Never asks for more rights; false when
// something could not be written, which the caller ignores. A program path
// that no Exec= line can hold (a line break or another control character)
// registers nothing, and `why` says so.
bool RegisterShellFileTypes(const QString& programPath, const DocumentTemplateTexts& texts, QString* why = nullptr);

// Waits up to `waitMs` for the database updates the registrations started,
// then ends any that still run. The program calls it as it ends.
void FinishShellFileTypeUpdates(int waitMs);

// Where the desktop entry's icon is installed (the IDE ships it); empty without a data folder.
QString DesktopIconPath();
// The desktop entry's text for a program.
QString DesktopEntryText(const QString& programPath, const DocumentTemplateTexts& texts);
// The shared MIME database's package text of the type.
QString MimePackageText(const DocumentTemplateTexts& texts);

}  // namespace studio
