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

}  // namespace studio
