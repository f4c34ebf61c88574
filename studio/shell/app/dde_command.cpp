/*
 * Builds and reads the shell's open command and turns command-line text into file paths. If the
 * whole text names an existing file, that is the only path. Otherwise each argument, or each
 * blank-separated part of the text, is one path.
 */
#include "app/dde_command.h"

#include <QFileInfo>

namespace studio {

QString MakeDdeOpen(const QString& path) { return QStringLiteral("[open(\"%1\")]").arg(path); }

std::optional<QString> ParseDdeOpen(const QString& command) {
  const QString head = QStringLiteral("[open(\"");
  const QString tail = QStringLiteral("\")]");
  const QString c = command.trimmed();
  // Only the head is matched case-insensitively. The size check rejects texts where head and tail
  // overlap: "[open(\")]" has 9 characters, fewer than 7 + 3, so it gives nullopt.
  if (!c.startsWith(head, Qt::CaseInsensitive) || !c.endsWith(tail) || c.size() < head.size() + tail.size())
    return std::nullopt;
  return c.mid(head.size(), c.size() - head.size() - tail.size());
}

QString StripOpenQuotes(const QString& text) {
  QString t = text;
  // "\"a b.brb\"" becomes "a b.brb"; a text with no double quote is returned unchanged.
  if (t.startsWith(u'"')) t.remove(0, 1);
  const qsizetype last = t.lastIndexOf(u'"');
  if (last >= 0) t.truncate(last);
  return t;
}

QString CommandLinePath(const QString& text) {
  // The existence check comes first, so a real name holding double quotes is kept whole.
  return QFileInfo::exists(text) ? text : StripOpenQuotes(text);
}

}  // namespace studio

namespace studio {
namespace {

bool IsDdeSwitch(const QString& text) { return text.compare(QStringLiteral("/DDE"), Qt::CaseInsensitive) == 0; }

// The parts of one command text: blanks separate, double quotes group and go.
QStringList SplitCommandText(const QString& text) {
  QStringList parts;
  QString part;
  bool quoted = false, started = false;
  // "\"a b\" c" gives "a b" and "c"; a bare "\"\"" gives one empty part, because a quote marks the
  // part as started.
  for (const QChar c : text) {
    if (c == u'"') {
      quoted = !quoted;
      started = true;
    } else if (!quoted && (c == u' ' || c == u'\t')) {
      if (started) parts << part;
      part.clear();
      started = false;
    } else {
      part += c;
      started = true;
    }
  }
  if (started) parts << part;
  return parts;
}

}  // namespace

QStringList CommandLinePaths(const QString& text, const QStringList& arguments) {
  if (text.isEmpty() || IsDdeSwitch(text)) return {};
  const QString whole = CommandLinePath(text);
  if (QFileInfo::exists(whole)) return {whole};
  QStringList paths;
  // Separate arguments each go through CommandLinePath; parts split from one text are used as they
  // stand.
  for (const QString& part : arguments.size() > 1 ? arguments : SplitCommandText(text))
    if (!part.isEmpty() && !IsDdeSwitch(part)) paths << (arguments.size() > 1 ? CommandLinePath(part) : part);
  // If every part was empty or "/DDE", the whole text is still returned as the one path.
  return paths.isEmpty() ? QStringList{whole} : paths;
}

}  // namespace studio
