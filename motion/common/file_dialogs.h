// The editor's file dialogs through the shared prompts: their titles and the
// names of their filters in the pack's language (the patterns stay as they are).
#pragma once
#include <QString>

namespace motion {

// The framework's filter text ("name|pattern|...||") in Qt's form
// ("name;;name"), each name in the pack's language.
QString QtFileFilter(const QString& pipes);

// "Save As" in `folder`, `presetName` in the name field; empty when cancelled.
QString AskSaveFileName(const char* filterPipes, const QString& folder, const QString& presetName,
                        const QString& defaultExtension);
// "Open"; empty when cancelled.
QString AskOpenFileName(const char* filterPipes);
// The title of a dialog of its own ("Location:") in the pack's language.
QString FileDialogTitle(const char* english);

}  // namespace motion
