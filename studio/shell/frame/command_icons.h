// Toolbar images of the frame's commands: the desktop icon theme's picture
// where it has a fitting one, else a small picture of our own.
#pragma once
#include <QIcon>

class QStyle;

namespace studio {

QIcon CommandIcon(int id, const QStyle* style);
// The resource path of a command's own picture, empty for a command without one.
QString OwnIconPath(int id);

}  // namespace studio
