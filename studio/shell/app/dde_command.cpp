#include "app/dde_command.h"

#include <QFileInfo>

namespace studio {

QString MakeDdeOpen(const QString& path) { return QStringLiteral("[open(\"%1\")]").arg(path); }

std::optional<QString> ParseDdeOpen(const QString& command) {
  const QString head = QStringLiteral("[open(\"");
  const QString tail = QStringLiteral("\")]");
  const QString c = command.trimmed();
  if (!c.startsWith(head, Qt::CaseInsensitive) || !c.endsWith(tail) || c.size() < head.size() + tail.size())
    return std::nullopt;
  return c.mid(head.size(), c.size() - head.size() - tail.size());
}

QString StripOpenQuotes(const QString& text) {
  QString t = text;
  if (t.startsWith(u'"')) t.remove(0, 1);
  const qsizetype last = t.lastIndexOf(u'"');
  if (last >= 0) t.truncate(last);
  return t;
}

QString CommandLinePath(const QString& text) {
  return QFileInfo::exists(text) ? text : StripOpenQuotes(text);
}

}  // namespace studio
