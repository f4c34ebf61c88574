// The IDE's two message-box functions: the error box of a string number and
// the box of a kind. Both show their texts through CurrentPrompts().
#pragma once
#include <QString>

#include "common/prompts.h"

namespace studio {

// Error box with string `id`; a non-empty `text` fills its "%s".
Button MessageBoxFmt(unsigned id, const QString& text = QString());
// Box of a kind: 0 information, 1 warning, 2 OK/Cancel question, 3 error,
// 4 Yes/No/Cancel question, 6 Yes/No question, any other a plain OK box.
Button MessageBoxKind(int kind, const QString& text);

// Puts `text` in place of the first "%s" (or "%ls"/"%S") of `format`; "%%"
// becomes "%". The text itself is never read as a format.
QString FormatWithText(const QString& format, const QString& text);

}  // namespace studio
