/*
 * Reads "Keyword.bin" in `folder` as a keyword list and hands its text records, in order, to
 * ReplaceKeywords. Any load result other than 1 empties the list, so the built-in rows stay and 0
 * is returned.
 */
#include <QDir>

#include "catalog/ex_ptr_list.h"
#include "keyword_tables.h"

namespace editor {

int LoadKeywordTable(const QString& folder, KeywordTables& tables) {
  catalog::CExPtrList list;
  list.listType = catalog::kKeywordList;
  list.path = QDir(folder).filePath(QStringLiteral("Keyword.bin")).toStdString();
  if (catalog::LoadListFile(list, catalog::kKeywordList, {}, 1) != 1) list.RemoveAll();
  QStringList words;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    // Records that are not TextRecord are skipped but still counted in the returned total.
    if (const auto* record = list.Get<catalog::TextRecord>(i)) words << QString::fromStdU16String(record->text);
  }
  tables.ReplaceKeywords(words);
  return static_cast<int>(list.Count());
}

}  // namespace editor
