// The editor settings text that the source view hands its edit control.
#pragma once
#include <QColor>
#include <QString>

namespace editor {

// The whole settings text (CR LF line ends): word delimiters, the string and
// comment colour blocks, the outline blocks and the hyperlink prefixes.
QString BuildEditorSettingsText(const QColor& stringColour, const QColor& commentColour);

}  // namespace editor
