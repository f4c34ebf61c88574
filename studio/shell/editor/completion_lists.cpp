/*
 * Builds completion lists for a source text, keyed by each declared peripheral's name: the methods
 * and events of its module, read from that module's .arf archive in the Def folder.
 * ScanPeripheralDeclarations walks the bytes line by line, converts only lines mentioning
 * "peripheral" or "sub main()", and stops at the main program. Each declaration names a module,
 * which ModuleListCache::Find resolves from parsed archives kept by lower-case name. One cache is
 * shared through ProgramModuleLists.
 */
#include "completion_lists.h"

#include <QDir>
#include <QFileInfo>

#include "catalog/module.h"
#include "catalog/result_codes.h"
#include "platform/paths.h"

namespace editor {
namespace {

constexpr int kMethodImage = 3;
constexpr int kEventImage = 7;
// Only the first 8192 characters of a line are searched, and each entry's text is cut to 4095
// bytes in the local 8-bit encoding.
constexpr int kMaxLineScanned = 8192;
constexpr int kMaxEntryBytes = 4095;

QString Trimmed(const QString& s) {
  int from = 0, to = static_cast<int>(s.size());
  const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (from < to && blank(s[from])) ++from;
  while (to > from && blank(s[to - 1])) --to;
  return s.mid(from, to - from);
}

QList<CompletionRecord> Records(const QStringList& texts, int image) {
  QList<CompletionRecord> out;
  for (const QString& text : texts) {
    // Empty names and names starting with an underscore are left out of the lists.
    if (text.isEmpty() || text.startsWith(QLatin1Char('_'))) continue;
    out.append({QString::fromLocal8Bit(text.toLocal8Bit().left(kMaxEntryBytes)), image});
  }
  return out;
}

}  // namespace

bool IsPlainModuleName(const QString& name) {
  if (name.isEmpty() || name.size() > kMaxModuleNameLength) return false;
  for (QChar c : name) {
    const char16_t u = c.unicode();
    // ASCII letters, digits and underscore only, so a name holds no path separator or dot.
    if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')) return false;
  }
  return true;
}

const ModuleListCache::Lists* ModuleListCache::Find(const QString& module) {
  // Only a plain name, so a declaration never reaches a file outside the Def folder.
  if (!IsPlainModuleName(module)) return nullptr;
  // Declarations are read in lower case; the archive keeps the module's own spelling.
  const QString wanted = module + QStringLiteral(".arf");
  QString file;
  for (const QString& f : QDir(defFolder_).entryList({QStringLiteral("*.arf")}, QDir::Files)) {
    if (f.compare(wanted, Qt::CaseInsensitive) == 0) file = f;
  }
  if (file.isEmpty()) return nullptr;
  const QFileInfo info(QDir(defFolder_).filePath(file));
  Entry& entry = entries_[module.toLower()];
  // A cached entry is reused only while both its time and its size match the file; a failed parse
  // drops the entry made here.
  if (entry.lists && entry.modified == info.lastModified() && entry.size == info.size()) return entry.lists.get();
  catalog::CModule parsed;
  if (parsed.ReadDefinitionFileObject(info.filePath().toStdString()) != catalog::kResultOk) {
    entries_.remove(module.toLower());
    return nullptr;
  }
  auto lists = std::make_shared<Lists>();
  for (const auto& m : parsed.methods) lists->methods << QString::fromStdString(m.head);
  for (const auto& e : parsed.events) lists->events << QString::fromStdString(e.eventName);
  // The lists live on the heap, so the returned pointer survives rehashing, but a later Find that
  // reloads or drops this module frees it.
  entry = {info.lastModified(), info.size(), lists};
  return entry.lists.get();
}

namespace {

// Whether `line` holds `lowerNeedle` (ASCII, lower case) in any letter case.
bool ContainsNoCase(QByteArrayView line, QByteArrayView lowerNeedle) {
  const qsizetype n = lowerNeedle.size();
  for (qsizetype i = 0; i + n <= line.size(); ++i) {
    // OR with 0x20 folds an ASCII capital to lower case, so "Peripheral" matches at its 'P' (0x50
    // | 0x20 = 0x70, 'p').
    if ((line[i] | 0x20) != lowerNeedle[0]) continue;
    qsizetype k = 1;
    while (k < n && (line[i + k] == lowerNeedle[k] || (line[i + k] | 0x20) == lowerNeedle[k])) ++k;
    if (k == n) return true;
  }
  return false;
}

// One line of the declarations; false at the main program, where they end.
bool ScanDeclarationLine(const QString& raw, ModuleListCache& cache, CompletionMaps& maps) {
  const QString line = raw.left(kMaxLineScanned).toLower();
  if (line.contains(QLatin1String("sub main()"))) return false;
  const int p = static_cast<int>(line.indexOf(QLatin1String("peripheral")));
  const int as = static_cast<int>(line.indexOf(QLatin1String(" as ")));
  if (p < 0 || as < 0) return true;
  // For "peripheral led as ledmod@1": p = 0, the name runs from 10 to `as` = 14 and trims to
  // "led", `at` = 24, and the module is the 6 characters from 18, "ledmod".
  const int nameFrom = p + 10;
  const QString name = Trimmed(line.mid(nameFrom, as - nameFrom));
  const int at = static_cast<int>(line.indexOf(QLatin1Char('@')));
  if (at < 0 || at < as + 4) return true;
  const QString module = Trimmed(line.mid(as + 4, at - as - 4));
  const ModuleListCache::Lists* lists = cache.Find(module);
  if (!lists) return true;
  const QString key = name + QLatin1Char('.');
  maps.methods.insert(key, Records(lists->methods, kMethodImage));
  maps.events.insert(key, Records(lists->events, kEventImage));
  return true;
}

}  // namespace

CompletionMaps ScanPeripheralDeclarations(QByteArrayView utf8, ModuleListCache& cache) {
  // Read in place: only the lines that can matter become text.
  CompletionMaps maps;
  // Running up to size itself also takes the last line when no newline ends the text.
  for (qsizetype from = 0; from <= utf8.size();) {
    qsizetype end = utf8.indexOf('\n', from);
    if (end < 0) end = utf8.size();
    const QByteArrayView raw = utf8.sliced(from, end - from);
    from = end + 1;
    if (!ContainsNoCase(raw, "peripheral") && !ContainsNoCase(raw, "sub main()")) continue;
    if (!ScanDeclarationLine(QString::fromUtf8(raw), cache, maps)) break;
  }
  return maps;
}

ModuleListCache& ProgramModuleLists() {
  static ModuleListCache cache(QDir(QString::fromStdString(plat::ProgramFolder())).filePath(QStringLiteral("Def")));
  return cache;
}

}  // namespace editor
