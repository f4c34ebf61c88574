/*
 * Finds the pack file beside the program, mounts it as a Qt resource and reads its tab-separated
 * tables into one process-wide Pack guarded by gLock. It also installs translators for the
 * toolkit's texts and standard buttons. Every lookup takes the lock and answers nullopt when no
 * pack is installed or the key is absent. RemoveResourcePack takes the translators out before
 * unmounting the file and dropping the Pack.
 */
#include "common/resource_pack.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QResource>
#include <QTranslator>
#include <memory>
#include <mutex>

#include "platform/paths.h"

namespace motion {
namespace {

// Where the pack's files appear while it is installed.
constexpr char kMountPoint[] = "/kinemora-pack";

// The toolkit names its standard buttons (OK, Cancel, Yes...) through its
// translation hook; the pack's texts take their place there.
class ButtonTranslator : public QTranslator {
 public:
  explicit ButtonTranslator(QHash<QString, QString> texts) : texts_(std::move(texts)) {}
  bool isEmpty() const override { return texts_.isEmpty(); }
  // Only the "QPlatformTheme" context is answered; any other context, or a button text the table
  // lacks, gives an empty string, which leaves that text to the other translators.
  QString translate(const char* context, const char* sourceText, const char*, int) const override {
    if (qstrcmp(context, "QPlatformTheme") != 0) return {};
    return texts_.value(QString::fromUtf8(sourceText));
  }

 private:
  QHash<QString, QString> texts_;
};

struct Pack {
  QString file;
  // The toolkit's own texts (file dialogs, standard buttons) in the pack's language.
  std::shared_ptr<QTranslator> toolkit;
  QHash<unsigned, QString> strings;
  QHash<QString, QString> dialogTexts;  // "dialog.control" or "dialog.English text"
  QHash<QString, QString> fileDialogTexts;  // by the English text
  std::shared_ptr<ButtonTranslator> buttons;
};

// Guards every read and change of Installed(), so lookups from any thread see either no pack or a
// complete one.
std::mutex gLock;
std::optional<Pack>& Installed() {
  static std::optional<Pack> pack;
  return pack;
}

// "\n", "\t" and "\\" in a table's text.
QString Unescape(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const QChar next = text[++i];
    out += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
  }
  return out;
}

// A table of "key<TAB>text" lines; blank lines and lines starting with '#' are skipped.
template <typename Insert>
void ReadTable(const QString& path, Insert insert) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QString all = QString::fromUtf8(file.readAll());
  for (QStringView line : QStringView(all).split(u'\n')) {
    // Files saved with CR LF line ends would otherwise keep the CR at the end of each text.
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype tab = line.indexOf(u'\t');
    // A line with no tab, or with a tab in the first column (an empty key), is skipped; for a
    // repeated key the later line replaces the earlier one.
    if (tab <= 0) continue;
    insert(line.left(tab).trimmed(), Unescape(line.mid(tab + 1)));
  }
}

// Dialog 145 with control "0" gives the key "145.0".
QString DialogKey(unsigned dialog, const QString& control) { return QString::number(dialog) + u'.' + control; }

}  // namespace

bool InstallResourcePack(const QString& folder) {
  // The file is searched for before the lock is taken; a second call while a pack is installed
  // returns true without reading anything again.
  const auto found = plat::FindFixedName(folder.toStdString(), kResourcePackName);
  if (!found) return false;
  std::lock_guard<std::mutex> lock(gLock);
  if (Installed()) return true;
  const QString file = QString::fromStdString(*found);
  // A file the resource system refuses leaves nothing installed and the built-in texts in use.
  if (!QResource::registerResource(file, QString::fromLatin1(kMountPoint))) return false;
  Pack pack;
  pack.file = file;
  const QString root = QStringLiteral(":") + QString::fromLatin1(kMountPoint);
  ReadTable(root + QStringLiteral("/strings.txt"), [&](QStringView key, QString text) {
    bool ok = false;
    // A key that is not an unsigned number is dropped, so "12a" adds nothing.
    const unsigned id = key.toUInt(&ok);
    if (ok) pack.strings.insert(id, std::move(text));
  });
  ReadTable(root + QStringLiteral("/dialogs.txt"), [&](QStringView key, QString text) {
    pack.dialogTexts.insert(key.toString(), std::move(text));
  });
  ReadTable(root + QStringLiteral("/files.txt"), [&](QStringView key, QString text) {
    pack.fileDialogTexts.insert(key.toString(), std::move(text));
  });
  QHash<QString, QString> buttons;
  ReadTable(root + QStringLiteral("/buttons.txt"), [&](QStringView key, QString text) {
    buttons.insert(key.toString(), std::move(text));
  });
  // Created even from an empty table, so RemoveResourcePack always has a button translator to take
  // out.
  pack.buttons = std::make_shared<ButtonTranslator>(std::move(buttons));
  QString language;
  ReadTable(root + QStringLiteral("/language.txt"), [&](QStringView key, QString text) {
    if (key == u"language") language = text.trimmed();
  });
  // The word "de", for example, loads "qtbase_de" from Qt's translations folder; when that file
  // does not load, no toolkit translator is kept.
  if (!language.isEmpty()) {
    auto toolkit = std::make_shared<QTranslator>();
    if (toolkit->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      pack.toolkit = std::move(toolkit);
  }
  if (QCoreApplication::instance()) {
    // Installed last, the pack's button texts are asked before the toolkit's.
    if (pack.toolkit) QCoreApplication::installTranslator(pack.toolkit.get());
    QCoreApplication::installTranslator(pack.buttons.get());
  }
  // The Pack's shared pointers keep both translators alive for as long as the application holds
  // them.
  Installed() = std::move(pack);
  return true;
}

void RemoveResourcePack() {
  std::lock_guard<std::mutex> lock(gLock);
  if (!Installed()) return;
  if (QCoreApplication::instance()) {
    // Taken out of the application before the reset below destroys them.
    QCoreApplication::removeTranslator(Installed()->buttons.get());
    if (Installed()->toolkit) QCoreApplication::removeTranslator(Installed()->toolkit.get());
  }
  QResource::unregisterResource(Installed()->file, QString::fromLatin1(kMountPoint));
  Installed().reset();
}

bool ResourcePackInstalled() {
  std::lock_guard<std::mutex> lock(gLock);
  return Installed().has_value();
}

std::optional<QString> PackString(unsigned id) {
  std::lock_guard<std::mutex> lock(gLock);
  if (!Installed()) return std::nullopt;
  auto it = Installed()->strings.constFind(id);
  if (it == Installed()->strings.constEnd()) return std::nullopt;
  return *it;
}

QPixmap PackPicture(const QString& name) {
  std::lock_guard<std::mutex> lock(gLock);
  if (!Installed()) return {};
  // The name "142" reads ":/kinemora-pack/pictures/142.png"; a missing file gives a null pixmap.
  return QPixmap(QStringLiteral(":") + QString::fromLatin1(kMountPoint) + QStringLiteral("/pictures/") + name +
                 QStringLiteral(".png"));
}

std::optional<QString> PackDialogText(unsigned dialog, const QString& control) {
  std::lock_guard<std::mutex> lock(gLock);
  if (!Installed()) return std::nullopt;
  auto it = Installed()->dialogTexts.constFind(DialogKey(dialog, control));
  if (it == Installed()->dialogTexts.constEnd()) return std::nullopt;
  return *it;
}

std::optional<QString> PackFileDialogText(const QString& english) {
  std::lock_guard<std::mutex> lock(gLock);
  if (!Installed()) return std::nullopt;
  auto it = Installed()->fileDialogTexts.constFind(english);
  if (it == Installed()->fileDialogTexts.constEnd()) return std::nullopt;
  return *it;
}

}  // namespace motion
