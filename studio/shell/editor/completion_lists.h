// The completion lists of a source: for every peripheral the source declares
// before "sub main()", its module's methods and events from Def/<module>.arf.
#pragma once
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace editor {

struct CompletionRecord {
  QString text;
  int image = 0;  // 3 a method, 7 an event
};
using CompletionMap = QHash<QString, QList<CompletionRecord>>;  // key: "<name>." in lower case

// Module archives parsed once and kept while their file is unchanged.
class ModuleListCache {
 public:
  explicit ModuleListCache(QString defFolder) : defFolder_(std::move(defFolder)) {}
  struct Lists {
    QStringList methods;
    QStringList events;
  };
  // Null when the name is not a plain module name or its archive does not load.
  const Lists* Find(const QString& module);

 private:
  struct Entry {
    QDateTime modified;
    qint64 size = -1;
    std::shared_ptr<Lists> lists;
  };
  QString defFolder_;
  QHash<QString, Entry> entries_;
};

// At most this many identifier characters make a module name.
inline constexpr int kMaxModuleNameLength = 63;
bool IsPlainModuleName(const QString& name);

struct CompletionMaps {
  CompletionMap methods;
  CompletionMap events;
};
CompletionMaps ScanPeripheralDeclarations(QByteArrayView utf8, ModuleListCache& cache);

// The shared cache of the program's Def folder.
ModuleListCache& ProgramModuleLists();

}  // namespace editor
