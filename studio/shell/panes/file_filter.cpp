/*
 * Turns a typed filter into a name pattern, rebuilds the filter history so both defaults fit in
 * six slots, and checks rename targets, each from its arguments alone.
 */
#include "panes/file_filter.h"

namespace studio {

QString FilterPattern(const QString& filter) {
  qsizetype start = 0;
  while (start < filter.size() && (filter[start] == u' ' || filter[start] == u'\t' || filter[start] == u'.')) ++start;
  const QString rest = filter.mid(start);
  if (rest.compare(QStringLiteral("brb"), Qt::CaseInsensitive) == 0 ||
      rest.compare(QStringLiteral("c"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("*.") + rest;
  if (rest.isEmpty()) return QStringLiteral("*");
  return rest;
}

QStringList RebuildFilterList(const QStringList& stored) {
  const QString brb = QStringLiteral(".brb");
  const QString all = QStringLiteral("*.*");
  QString slot[kFilterSlots];
  bool hasBrb = false, hasAll = false;
  // Entries past the sixth are dropped; the flags look for either default anywhere in the kept
  // slots.
  for (int i = 0; i < kFilterSlots && i < stored.size(); ++i) {
    slot[i] = stored[i];
    hasBrb = hasBrb || stored[i].compare(brb, Qt::CaseInsensitive) == 0;
    hasAll = hasAll || stored[i].compare(all, Qt::CaseInsensitive) == 0;
  }
  // Picks the lowest slot not holding the default that must stay; when all six hold it, the last
  // slot is overwritten anyway.
  auto highestWithout = [&](const QString& text) {
    for (int i = kFilterSlots - 1; i >= 0; --i)
      if (slot[i].compare(text, Qt::CaseInsensitive) != 0) return i;
    return kFilterSlots - 1;
  };
  if (!hasBrb && !hasAll) {
    int empty = -1;
    for (int i = 0; i < kFilterSlots - 1 && empty < 0; ++i)
      if (slot[i].isEmpty()) empty = i;
    // With no empty slot among the first five, slots 4 and 5 are overwritten by the pair.
    if (empty < 0) empty = kFilterSlots - 2;
    slot[empty] = brb;
    slot[empty + 1] = all;
  } else if (!hasAll) {
    slot[highestWithout(brb)] = all;
  } else if (!hasBrb) {
    slot[highestWithout(all)] = brb;
  }
  QStringList list;
  for (const QString& s : slot) {
    if (s.isEmpty()) continue;
    // The box drops an older entry equal to one added later.
    bool seen = false;
    for (const QString& kept : list) seen = seen || kept.compare(s, Qt::CaseInsensitive) == 0;
    if (!seen) list << s;
  }
  return list;
}

bool IsPlainFileName(const QString& name) {
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return false;
  return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

}  // namespace studio
