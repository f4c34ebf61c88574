/*
 * Turns the framework's pipe-separated filter text into Qt's filter form. It shows the save and
 * open dialogs through the shared prompts, with their titles and filter names looked up in the
 * pack by their English text.
 */
#include "common/file_dialogs.h"

#include <QStringList>

#include "common/motion_strings.h"
#include "platform_qt/prompts.h"

namespace motion {

QString QtFileFilter(const QString& pipes) {
  const QStringList parts = pipes.split(u'|', Qt::SkipEmptyParts);
  QStringList names;
  // Parts alternate between name and pattern, and only the names are kept. Empty parts are
  // skipped, so the closing "||" adds nothing: "Frames|*.frs|All|*.*||" gives "Frames;;All", each
  // name translated.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) names << FileDialogText(parts[i]);
  return names.join(QStringLiteral(";;"));
}

QString FileDialogTitle(const char* english) { return FileDialogText(QString::fromLatin1(english)); }

QString AskSaveFileName(const char* filterPipes, const QString& folder, const QString& presetName,
                        const QString& defaultExtension) {
  return plat::qt::CurrentPrompts().SaveFileName(FileDialogTitle("Save As"),
                                                 QtFileFilter(QString::fromLatin1(filterPipes)), folder, presetName,
                                                 defaultExtension);
}

QString AskOpenFileName(const char* filterPipes) {
  return plat::qt::CurrentPrompts().OpenFileName(FileDialogTitle("Open"),
                                                 QtFileFilter(QString::fromLatin1(filterPipes)));
}

}  // namespace motion
