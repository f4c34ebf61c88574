// The editor's resource pack "KinemoraIII.rcc" beside the program: a Qt
// resource file with the translated strings and dialog texts, keyed
// by the editor's own numbers. Installed once at start-up for the whole run.
#pragma once
#include <QPixmap>
#include <QString>
#include <optional>

namespace motion {

inline constexpr char kResourcePackName[] = "KinemoraIII.rcc";

// Installs the pack from `folder` when it is there and readable; false
// otherwise (nothing is reported: the built-in English resources stay).
bool InstallResourcePack(const QString& folder);
// Puts the built-in resources back and releases the pack.
void RemoveResourcePack();
bool ResourcePackInstalled();

// What the installed pack holds; nullopt when there is no pack or it lacks the item.
std::optional<QString> PackString(unsigned id);
// A picture of the pack by its name: the editor's picture number ("142"),
// "icon" or "cursor" (its hot spot is its top-left corner); a null pixmap
// when there is no pack or it lacks the picture.
QPixmap PackPicture(const QString& name);
// A dialog's text by its control number ("0" the caption), or by the English
// text for a label that has no number.
std::optional<QString> PackDialogText(unsigned dialog, const QString& control);
// A text of the file dialogs (titles, names of filters) by its English text.
std::optional<QString> PackFileDialogText(const QString& english);

}  // namespace motion
