// Toolbar images of the frame's commands.
#pragma once
#include <QIcon>

class QStyle;

namespace studio {

QIcon CommandIcon(int id, const QStyle* style);

}  // namespace studio
