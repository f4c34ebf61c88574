#include "tool_paths.h"

namespace studio {

bool IsChipFileName(const QString& name) {
  if (name.isEmpty()) return false;
  for (QChar c : name) {
    const char16_t u = c.unicode();
    const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
    if (!ok) return false;
  }
  return true;
}

bool IsToolFileText(const QString& path) {
  return !path.contains(u'"') && !path.contains(u'\r') && !path.contains(u'\n');
}

QString BrisbcValueFault(const QString& path) {
  for (qsizetype i = 1; i < path.size(); ++i)
    if (path[i] == u'/' && (path[i - 1] == u' ' || path[i - 1] == u'\t'))
      return QStringLiteral("a blank before a '/', where brisbc would start a new switch");
  if (path.endsWith(u' ') || path.endsWith(u'\t')) return QStringLiteral("a blank at its end, which brisbc would cut off");
  return {};
}

QString MakeFilePathFault(const QString& path) {
  if (!IsToolFileText(path)) return QStringLiteral("a double quote, CR or LF, which would end its name or its line");
  if (path.contains(QStringLiteral(" : "))) return QStringLiteral("\" : \", which the builder would read as a rule");
  return {};
}

bool IsFolderListText(const QString& folder) { return !folder.contains(u';'); }

}  // namespace studio
