#include "app/file_type_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "app/document_template.h"
#include "platform/binio.h"

namespace studio {

namespace {

constexpr char kMimePackageName[] = "brisvane-brisbasic.xml";
constexpr char kDefaultsSection[] = "[Default Applications]";
constexpr char kIconResource[] = ":/icons/brisstudio2.svg";
constexpr char kIconFile[] = "/icons/hicolor/scalable/apps/brisvane-brisstudio2.svg";

// The database updates this process started and has not yet seen end.
std::vector<std::unique_ptr<QProcess>>& Updates() {
  static std::vector<std::unique_ptr<QProcess>> updates;
  return updates;
}

// Exec= quoting of the desktop entry format: a quoted argument escapes " ` $ and \,
// the value itself escapes each backslash once more, and a '%' that is no field code is "%%".
QString QuoteExecArgument(const QString& path) {
  QString quoted;
  for (QChar c : path) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted.replace(u'\\', QStringLiteral("\\\\"));
  quoted.replace(u'%', QStringLiteral("%%"));
  return u'"' + quoted + u'"';
}

// A line break ends the entry's line, and the format has no quoting for control characters.
bool FitsExecLine(const QString& path) {
  for (QChar c : path)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  return true;
}

// A reader (the desktop, a crash halfway) sees the old file or the new one, never a part.
bool ReplaceWhole(const QString& path, const QByteArray& bytes) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  return plat::WriteFileAtomic(QFile::encodeName(path).toStdString(), std::string_view(bytes.data(), bytes.size()));
}

// Writes the file only when its text differs; true when it is as wanted.
bool WriteWhenChanged(const QString& path, const QByteArray& bytes, bool* written) {
  QFile current(path);
  if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes) return true;
  current.close();
  if (!ReplaceWhole(path, bytes)) return false;
  *written = true;
  return true;
}

QString Glob(const DocumentTemplateTexts& texts) { return QStringLiteral("*") + texts.filterExt; }

// The user's own choice of program for the type is kept; only a missing one is
// filled in. The list is the desktop's and other programs' too: it is edited
// as bytes, and only the entry's line (with a line end for a last line that
// had none) is added; every other byte stays as it was.
bool ClaimDefaultWhenUnset(const QString& listPath) {
  QFile file(listPath);
  QByteArray bytes;
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly)) return false;
    bytes = file.readAll();
    file.close();
  }
  const QByteArray key = QByteArray(kSourceMimeType) + '=';
  const QByteArray entry = key + kDesktopEntryName;
  bool inDefaults = false;
  qsizetype at = -1;  // where the section's first line begins
  QByteArray lineEnd = "\n";
  QByteArray lastLine;
  for (qsizetype begin = 0; begin < bytes.size();) {
    qsizetype end = bytes.indexOf('\n', begin);
    const qsizetype next = end < 0 ? bytes.size() : end + 1;
    if (end < 0) end = bytes.size();
    const QByteArray line = bytes.mid(begin, end - begin).trimmed();
    if (line.startsWith('[')) {
      inDefaults = line == kDefaultsSection;
      if (inDefaults && at < 0) {
        if (next == end) {  // the header is the last line, without a line end
          bytes += lineEnd;
          at = bytes.size();
        } else {
          if (end > begin && bytes[end - 1] == '\r') lineEnd = "\r\n";
          at = next;
        }
      }
    } else if (inDefaults && line.startsWith(key)) {
      return true;
    }
    lastLine = line;
    begin = next;
  }
  if (at >= 0) {
    bytes.insert(at, entry + lineEnd);
  } else {
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += '\n';
    if (!lastLine.isEmpty()) bytes += '\n';
    bytes += QByteArray(kDefaultsSection) + '\n' + entry + '\n';
  }
  return ReplaceWhole(listPath, bytes);
}

}  // namespace

QString DesktopIconPath() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return data.isEmpty() ? QString() : data + QString::fromUtf8(kIconFile);
}

QString DesktopEntryText(const QString& programPath, const DocumentTemplateTexts& texts) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=BrisBASIC Studio2\n"
             "Comment=%1\n"
             "Exec=%2 %f\n"
             "Icon=%4\n"
             "Terminal=false\n"
             "NoDisplay=false\n"
             "Categories=Development;IDE;\n"
             "MimeType=%3;\n")
      .arg(texts.fileNewName, QuoteExecArgument(programPath), QString::fromUtf8(kSourceMimeType), DesktopIconPath());
}

QString MimePackageText(const DocumentTemplateTexts& texts) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"%1\">\n"
             "    <sub-class-of type=\"text/plain\"/>\n"
             "    <comment>%2</comment>\n"
             "    <glob pattern=\"%3\"/>\n"
             "  </mime-type>\n"
             "</mime-info>\n")
      .arg(QString::fromUtf8(kSourceMimeType), texts.fileNewName.toHtmlEscaped(), Glob(texts).toHtmlEscaped());
}

bool RegisterShellFileTypes(const QString& programPath, const DocumentTemplateTexts& texts, QString* why) {
  if (!FitsExecLine(programPath)) {
    if (why)
      *why = QStringLiteral("the program path %1 holds a line break or another control character, which a desktop "
                            "entry cannot hold: .brb files are not registered to open in it")
                 .arg(programPath);
    return false;
  }
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (data.isEmpty() || config.isEmpty() || texts.filterExt.isEmpty()) return false;

  bool entryWritten = false;
  QFile icon(QString::fromUtf8(kIconResource));
  bool ok = icon.open(QIODevice::ReadOnly) && WriteWhenChanged(DesktopIconPath(), icon.readAll(), &entryWritten);
  ok = WriteWhenChanged(data + QStringLiteral("/applications/") + QString::fromUtf8(kDesktopEntryName),
                             DesktopEntryText(programPath, texts).toUtf8(), &entryWritten) && ok;

  const QString mimeFolder = data + QStringLiteral("/mime");
  bool packageWritten = false;
  ok = WriteWhenChanged(mimeFolder + QStringLiteral("/packages/") + QString::fromUtf8(kMimePackageName),
                        MimePackageText(texts).toUtf8(), &packageWritten) && ok;
  // The desktop reads the compiled database; it is rebuilt when the package changed or was never compiled.
  const QString updater = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
  if (!updater.isEmpty() && (packageWritten || !QFile::exists(mimeFolder + QStringLiteral("/mime.cache")))) {
    // It may take long on a slow disk: the start goes on beside it, and the program's end waits for it.
    auto update = std::make_unique<QProcess>();
    update->setProgram(updater);
    update->setArguments({mimeFolder});
    update->setStandardOutputFile(QProcess::nullDevice());
    update->setStandardErrorFile(QProcess::nullDevice());
    update->start();
    ok = update->waitForStarted() && ok;
    Updates().push_back(std::move(update));
  }
  return ClaimDefaultWhenUnset(config + QStringLiteral("/mimeapps.list")) && ok;
}

void FinishShellFileTypeUpdates(int waitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (std::unique_ptr<QProcess>& update : std::exchange(Updates(), {})) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (update->state() != QProcess::NotRunning && !update->waitForFinished(static_cast<int>(std::max<long long>(left.count(), 0)))) {
      update->kill();
      update->waitForFinished(-1);
    }
  }
}

}  // namespace studio
