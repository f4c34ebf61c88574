// What assistive technology sees of a source window. The control's own
// accessible answers every caret move and repaint by counting characters from
// the start of the text; this one converts places through the control's
// per-line index of UTF-16 offsets, so long sources stay quick to type in.
#pragma once

namespace editor {

// Puts our accessible in front of the control's own, once per process.
// Called before the first edit control is built.
void InstallEditorAccessible();

}  // namespace editor
