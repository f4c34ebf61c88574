/*
 * Reads and writes the IDE's per-user settings, either in the user's settings file (when `file` is
 * empty) or in a named INI file through plat::ini. Reads from the user's file go through
 * StoredValue, which tells a missing key apart from a stored one, and ParseStoredInt, so an absent
 * or unreadable value yields the caller's default. Table-driven integers pass through Get, which
 * applies settings::Accepted. Fonts are read and written field by field in the section FontSection
 * picks for the kind. The only state is the program folder and the toolchain INI path, both fixed
 * in the constructor.
 */
#include "settings/profile_store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/file_helpers.h"
#include "common/string_table.h"
#include "platform/ini.h"
#include "platform/paths.h"

namespace studio {
namespace {

// Applied only when reading from a named file; values from the user's settings file come back at
// full length.
constexpr qsizetype kIniStringLimit = 279;  // the INI reader's buffer holds 280 characters

std::string Utf8(const QString& text) { return text.toStdString(); }

// Integers in the user's settings are whole signed or unsigned 32-bit numbers;
// anything else cannot be read and gives the default.
std::optional<std::int32_t> ParseStoredInt(const std::string& text) {
  // Accepts the whole signed and unsigned 32-bit range: "4294967295" is stored back as -1 through
  // the unsigned cast, "-2147483649" is below INT32_MIN and gives nullopt, and "12abc" fails to
  // parse.
  bool ok = false;
  const qlonglong v = QString::fromStdString(text).toLongLong(&ok, 10);
  if (!ok || v < INT32_MIN || v > UINT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// The value as stored, told apart from a missing one by a sentinel no written value has.
std::optional<std::string> StoredValue(const QString& file, const QString& section, const QString& name) {
  // ReadString returns this default only when the key is absent, so a key stored with an empty
  // value still comes back as a string.
  static const std::string kMissing = "\x01missing";
  std::string text = plat::ini::ReadString(Utf8(file), Utf8(section), Utf8(name), kMissing);
  if (text == kMissing) return std::nullopt;
  return text;
}

// mkpath also succeeds when the folder already exists.
bool EnsureFolderOf(const QString& file) { return QDir().mkpath(QFileInfo(file).absolutePath()); }

const char* FontSection(int kind) { return kind == 1 ? settings::kFont : settings::kPrtFont; }

}  // namespace

CProfileStore::CProfileStore() {
  programFolder_ = GetProgramFolder();
  // The trailing '/' lets callers append a file name directly, as the terminal path defaults and
  // the toolchain INI lookup do.
  if (!programFolder_.endsWith(u'/')) programFolder_ += u'/';
  toolchainIni_ = QString::fromStdString(plat::ResolveFixedName(Utf8(programFolder_), "BIN\\VK-Sorrel.INI"));
}

QString CProfileStore::UserSettingsFile() {
  // The environment is read on every call, so a change to XDG_CONFIG_HOME takes effect on the next
  // read or write.
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/Brisvane/BrisBASIC Studio2.ini");
}

std::int32_t CProfileStore::GetInt(const QString& section, const QString& name, std::int32_t defaultValue,
                                   const QString& file) const {
  // For a named file, parsing and the default are left to plat::ini::ReadInt rather than
  // ParseStoredInt.
  if (!file.isEmpty())
    return static_cast<std::int32_t>(plat::ini::ReadInt(Utf8(file), Utf8(section), Utf8(name), defaultValue));
  const auto text = StoredValue(UserSettingsFile(), section, name);
  // A key that is absent and one that cannot be parsed both yield the default.
  if (!text) return defaultValue;
  return ParseStoredInt(*text).value_or(defaultValue);
}

QString CProfileStore::GetString(const QString& section, const QString& name, const QString& defaultValue,
                                 const QString& file) const {
  if (!file.isEmpty()) {
    const QString value = QString::fromStdString(
        plat::ini::ReadString(Utf8(file), Utf8(section), Utf8(name), Utf8(defaultValue)));
    return value.left(kIniStringLimit);
  }
  const auto text = StoredValue(UserSettingsFile(), section, name);
  return text ? QString::fromStdString(*text) : defaultValue;
}

bool CProfileStore::WriteInt(const QString& section, const QString& name, std::int32_t value,
                             const QString& file) const {
  return WriteString(section, name, QString::number(value), file);
}

bool CProfileStore::WriteString(const QString& section, const std::optional<QString>& name,
                                const std::optional<QString>& text, const QString& file) const {
  const QString target = file.isEmpty() ? UserSettingsFile() : file;
  // Only the user's settings folder is created; a named file's folder must already exist.
  if (file.isEmpty() && !EnsureFolderOf(target)) return false;
  // No name removes the whole section, and no text removes just the key; both skip the
  // unchanged-value check below.
  if (!name) return plat::ini::DeleteSection(Utf8(target), Utf8(section));
  if (!text) return plat::ini::DeleteKey(Utf8(target), Utf8(section), Utf8(*name));
  // A stored value that is no UTF-8 reads as another text: the same text
  // written back keeps the stored bytes, which nobody edited.
  if (const auto stored = StoredValue(target, section, *name); stored && QString::fromStdString(*stored) == *text)
    return true;
  return plat::ini::WriteString(Utf8(target), Utf8(section), Utf8(*name), Utf8(*text));
}

std::int32_t CProfileStore::Get(const settings::IntSetting& setting, const QString& file) const {
  // The raw value is checked by the setting's rule: for example, a stored "Tab Size" of 12 is
  // outside 0..11 and gives 4.
  const std::int32_t value = GetInt(QString::fromUtf8(setting.section), QString::fromUtf8(setting.name),
                                    setting.defaultValue, file);
  return settings::Accepted(setting, value);
}

LogFont CProfileStore::GetFont(int kind, const QString& file) const {
  const QString section = QString::fromUtf8(FontSection(kind));
  auto integer = [&](const char* name, std::int32_t def) { return GetInt(section, QString::fromUtf8(name), def, file); };
  // Only the low 8 bits are kept, so a stored 300 becomes 44.
  auto byte = [&](const char* name, std::int32_t def) { return static_cast<std::uint8_t>(integer(name, def) & 0xFF); };
  LogFont f;
  f.lfFaceName = GetString(section, QStringLiteral("lfFaceName"),
                           kind == 1 ? QStringLiteral("FixedSys") : QStringLiteral("Courier New"), file)
                     .left(LogFont::kFaceNameMax);
  // Height and weight are range-checked by the table, so a stored lfHeight of 5000 gives the
  // default -16.
  f.lfHeight = Get(kind == 1 ? settings::kFontHeight : settings::kPrtFontHeight, file);
  // The editor font (kind 1) has no width or escapement read; both stay 0.
  if (kind != 1) {
    f.lfWidth = integer("lfWidth", 0);
    f.lfEscapement = integer("lfEscapement", 0);
  }
  f.lfWeight = Get(kind == 1 ? settings::kFontWeight : settings::kPrtFontWeight, file);
  f.lfCharSet = byte("lfCharSet", 1);
  f.lfOutPrecision = byte("lfOutPrecision", 0);
  f.lfClipPrecision = byte("lfClipPrecision", 0);
  f.lfQuality = byte("lfQuality", 0);
  f.lfPitchAndFamily = byte("lfPitchAndFamily", 0);
  return f;
}

bool CProfileStore::WriteFont(int kind, const LogFont& font, const QString& file) const {
  const QString section = QString::fromUtf8(FontSection(kind));
  bool ok = WriteString(section, QStringLiteral("lfFaceName"), font.lfFaceName, file);
  // Every field is still written after a failure; the result is false if any single write failed.
  auto put = [&](const char* name, std::int32_t value) { ok &= WriteInt(section, QString::fromUtf8(name), value, file); };
  put("lfHeight", font.lfHeight);
  if (kind != 1) put("lfWidth", font.lfWidth);
  put("lfWeight", font.lfWeight);
  put("lfCharSet", font.lfCharSet);
  put("lfOutPrecision", font.lfOutPrecision);
  put("lfClipPrecision", font.lfClipPrecision);
  put("lfQuality", font.lfQuality);
  put("lfPitchAndFamily", font.lfPitchAndFamily);
  return ok;
}

bool CProfileStore::WriteBgColor(unsigned itemId, std::int32_t index, const QString& file) const {
  // The key is the string-table text of the item id, so the key name follows whatever text
  // LoadString returns for that id.
  return WriteInt(QString::fromUtf8(settings::kBgColor), LoadString(itemId), index, file);
}

bool CProfileStore::WriteFgColor(unsigned itemId, std::int32_t index, const QString& file) const {
  return WriteInt(QString::fromUtf8(settings::kFgColor), LoadString(itemId), index, file);
}

QString CProfileStore::StringOrDefault(const char* section, const char* name, const QString& defaultValue) const {
  const QString value = GetString(QString::fromUtf8(section), QString::fromUtf8(name));
  // Unlike GetString's own default, this one also replaces a value that is stored but empty.
  return value.isEmpty() ? defaultValue : value;
}

QString CProfileStore::GetActiveFolder() const {
  const QString value = GetString(QString::fromUtf8(settings::kPreference), QStringLiteral("Active Folder"));
  if (!value.isEmpty()) return value;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // With no documents location, the root folder is returned rather than an empty path.
  if (documents.isEmpty()) return QStringLiteral("/");
  return documents + QStringLiteral("/brisvane/Example");
}

bool CProfileStore::SetActiveFolder(const std::optional<QString>& folder) const {
  // Passing nullopt deletes the key, so the next GetActiveFolder falls back to the documents
  // folder.
  return WriteString(QString::fromUtf8(settings::kPreference), QStringLiteral("Active Folder"), folder);
}

QString CProfileStore::GetCodeName() const {
  return GetString(QString::fromUtf8(settings::kProject), QStringLiteral("Code Name"), QStringLiteral("VK58G21"));
}

QString CProfileStore::GetCName() const {
  return GetString(QString::fromUtf8(settings::kProject), QStringLiteral("C Name"),
                   QStringLiteral("CRUCIBLE32.EXE"));
}

QString CProfileStore::GetExampleFolder() const {
  return GetString(QString::fromUtf8(settings::kExampleFolder), QStringLiteral("Path"));
}

QString CProfileStore::GetTerminalPath() const {
  // Unset or empty, the terminal output folder is the program folder, which always ends in '/'.
  return StringOrDefault(settings::kTerminalWindow, "Path", programFolder_);
}
QString CProfileStore::GetTerminalFileName() const {
  return StringOrDefault(settings::kTerminalWindow, "Name", QStringLiteral("Debugout.txt"));
}
QString CProfileStore::GetTerminalInPath() const {
  return StringOrDefault(settings::kTerminalWindow, "In Path", programFolder_);
}
QString CProfileStore::GetTerminalInFileName() const {
  return StringOrDefault(settings::kTerminalWindow, "In FileName", QStringLiteral("Debugin.txt"));
}

bool CProfileStore::SetTerminalPath(const std::optional<QString>& text) const {
  return WriteString(QString::fromUtf8(settings::kTerminalWindow), QStringLiteral("Path"), text);
}
bool CProfileStore::SetTerminalFileName(const std::optional<QString>& text) const {
  return WriteString(QString::fromUtf8(settings::kTerminalWindow), QStringLiteral("Name"), text);
}
bool CProfileStore::SetTerminalInPath(const std::optional<QString>& text) const {
  return WriteString(QString::fromUtf8(settings::kTerminalWindow), QStringLiteral("In Path"), text);
}
bool CProfileStore::SetTerminalInFileName(const std::optional<QString>& text) const {
  return WriteString(QString::fromUtf8(settings::kTerminalWindow), QStringLiteral("In FileName"), text);
}

}  // namespace studio
