// Writes the IDE's keyword file: the built-in keywords, then the name of
// every module definition archive given, each once.
//   keywordlist <Keyword.bin> <module.arf>...
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "catalog/ex_ptr_list.h"
#include "catalog/module.h"
#include "catalog/result_codes.h"
#include "keyword_tables.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: keywordlist <Keyword.bin> <module.arf>...\n");
    return 2;
  }
  QStringList words = editor::KeywordTables::BuiltInKeywords();
  for (int i = 2; i < argc; ++i) {
    catalog::CModule module;
    if (module.ReadDefinitionFileObject(argv[i]) != catalog::kResultOk) {
      std::fprintf(stderr, "keywordlist: cannot read %s\n", argv[i]);
      return 1;
    }
    // The archive keeps the module's name in its records; the file is named after it too.
    QString name = QString::fromStdString(!module.methods.empty()  ? module.methods.front().moduleName
                                          : !module.events.empty() ? module.events.front().moduleName
                                                                   : std::string());
    if (name.isEmpty()) name = QFileInfo(QString::fromLocal8Bit(argv[i])).completeBaseName();
    if (!name.isEmpty() && !words.contains(name, Qt::CaseInsensitive)) words << name;
  }
  if (words.size() > editor::KeywordTables::kKeywordRows) {
    std::fprintf(stderr, "keywordlist: %lld keywords, the table holds %d\n", static_cast<long long>(words.size()),
                 editor::KeywordTables::kKeywordRows);
    return 1;
  }
  catalog::CExPtrList list;
  list.listType = catalog::kKeywordList;
  list.path = argv[1];
  for (const QString& word : words) {
    list.Append(catalog::TextRecord{word.left(editor::KeywordTables::kMaxKeywordLength).toStdU16String()});
  }
  if (catalog::SaveListFile(list) != 1) {
    std::fprintf(stderr, "keywordlist: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
