#include "continuous/action_list_file.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "common/motion_paths.h"
#include "frames/frame_file.h"
#include "platform/ini.h"

namespace motion {

namespace {

constexpr char kIdSection[] = "ID";
constexpr char kFramesSection[] = "FRAMES";
std::optional<std::size_t> limitForTesting;

// The longest value a load takes of a key, as the page has always read them.
constexpr std::size_t kLongestValue = 510;

std::string Native(const QString& path) { return path.toLocal8Bit().toStdString(); }

// A value as a load takes it: at most kLongestValue bytes of it.
QString Taken(const std::string& value) {
  return QString::fromLocal8Bit(value.data(), static_cast<qsizetype>(std::min(value.size(), kLongestValue)));
}

// A text's bytes in the file: one each for the ASCII the formats make.
std::size_t LocalBytes(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x80) return static_cast<std::size_t>(text.toLocal8Bit().size());
  return static_cast<std::size_t>(text.size());
}

void AppendRightAligned(QString& out, const QString& text, qsizetype width) {
  for (qsizetype i = text.size(); i < width; ++i) out += u' ';
  out += text;
}

}  // namespace

std::size_t MostActionListBytes() { return limitForTesting.value_or(kMostActionListBytes); }

void SetMostActionListBytesForTesting(std::optional<std::size_t> bytes) { limitForTesting = bytes; }

QString FormatModuleSwitch(bool run, int id) {
  return QStringLiteral("en: %1 , %2").arg(run ? 1 : 0).arg(id, 2, 10, QChar(u' '));
}

QString FormatFramesEntry(const QString& frame0Text, int flag0, const QString& frame1Text, int flag1, int delay) {
  // Put together piece by piece: a save formats one per item of lists of any length.
  QString entry;
  entry.reserve(40);
  AppendRightAligned(entry, frame0Text, 8);
  entry += QStringLiteral(" : ") + QString::number(flag0) + QStringLiteral(" , ");
  AppendRightAligned(entry, frame1Text, 8);
  entry += QStringLiteral(" : ") + QString::number(flag1) + QStringLiteral(" , ") + QString::number(delay);
  return entry;
}

int ScanInteger(const QString& text) { return LeadingInteger(text).value_or(0); }

int ScanFrameNumber(const QString& text) {
  static const QString kPrefix = QStringLiteral("Frame");
  if (!text.startsWith(kPrefix)) return 0;
  return ScanInteger(text.mid(kPrefix.size()));
}

int ScanDelay(const QString& text) { return ScanInteger(text); }

std::optional<ModuleSwitch> ParseModuleSwitch(QString value) {
  QString head = SplitAtSeparator(value, QStringLiteral(","));
  const QString tag = SplitAtSeparator(head, QStringLiteral(":"));
  if (tag.compare(QStringLiteral("en"), Qt::CaseInsensitive) != 0) return std::nullopt;
  return ModuleSwitch{ScanInteger(head) != 0, std::clamp(ScanInteger(value), 0, kLargestModuleId)};
}

FramesEntry ParseFramesEntry(QString value) {
  FramesEntry e;
  QString head = SplitAtSeparator(value, QStringLiteral(","));
  e.frame0 = ScanFrameNumber(SplitAtSeparator(head, QStringLiteral(":")));
  e.flag0 = ScanInteger(head);
  QString module1 = SplitAtSeparator(value, QStringLiteral(","));
  e.frame1 = ScanFrameNumber(SplitAtSeparator(module1, QStringLiteral(":")));
  e.flag1 = ScanInteger(module1);
  e.delay = std::clamp(ScanInteger(value), 0, kLongestDelay);
  return e;
}

ActionListContents ReadActionList(const QString& path) {
  ActionListContents c;
  const std::string file = Native(path);
  if (const FrameFileStatus fits = CheckSmallFile(file, MostActionListBytes()); fits != FrameFileStatus::kOk) {
    c.tooLarge = fits == FrameFileStatus::kInvalidFormat;
    return c;
  }
  // The file is read once, however long its list.
  const plat::ini::Snapshot list(file);
  c.signatureOk = QString::fromLocal8Bit(list.ReadString(kIdSection, "Signature"))
                      .compare(QString::fromLatin1(kActionListSignature), Qt::CaseInsensitive) == 0;
  if (!c.signatureOk) return c;
  c.module0 = ParseModuleSwitch(Taken(list.ReadString(kIdSection, "M1")));
  c.module1 = ParseModuleSwitch(Taken(list.ReadString(kIdSection, "M2")));
  c.repeat = list.ReadInt(kIdSection, "REPEAT", 0) != 0;
  // The items are keyed 0, 1, ... up to the first missing or empty one.
  std::unordered_map<std::string, std::string> items;
  for (auto& [key, value] : list.ReadSection(kFramesSection)) items.emplace(key, std::move(value));
  for (std::size_t i = 0;; ++i) {
    const auto item = items.find(std::to_string(i));
    if (item == items.end() || item->second.empty()) break;
    c.entries.push_back(ParseFramesEntry(Taken(item->second)));
  }
  return c;
}

ActionListRefusal RefusalOf(const ActionListContents& contents) {
  if (contents.tooLarge) return ActionListRefusal::kTooLarge;
  if (!contents.signatureOk || !contents.module0 || !contents.module1) return ActionListRefusal::kInvalidFormat;
  const ModuleSwitch& m0 = *contents.module0;
  const ModuleSwitch& m1 = *contents.module1;
  if (m0.run && m1.run && m0.id == m1.id) return ActionListRefusal::kSameModuleId;
  return ActionListRefusal::kNone;
}

std::size_t ActionListBytes(const ActionListHeader& header, const std::vector<QString>& entries) {
  // The file as WriteActionList lays it out: every line "[section]" or
  // "key=value", each ended by CR LF; the entries keep their leading blanks.
  const auto line = [](std::size_t name, std::size_t value) { return name + 1 + value + 2; };
  // "[name]" takes as many bytes as "name=" with one character of value.
  std::size_t bytes = line(std::strlen(kIdSection), 1);
  if (!entries.empty()) bytes += line(std::strlen(kFramesSection), 1);
  bytes += line(std::strlen("Signature"), std::strlen(kActionListSignature));
  bytes += line(2, LocalBytes(FormatModuleSwitch(header.run0, header.id0)));
  bytes += line(2, LocalBytes(FormatModuleSwitch(header.run1, header.id1)));
  bytes += line(std::strlen("REPEAT"), 1);
  std::size_t keyDigits = 1;
  for (std::size_t row = 0, next = 10; row < entries.size(); ++row) {
    if (row == next) {
      ++keyDigits;
      next *= 10;
    }
    bytes += line(keyDigits, LocalBytes(entries[row]));
  }
  return bytes;
}

bool ActionListFits(const ActionListHeader& header, const std::vector<QString>& entries) {
  return ActionListBytes(header, entries) <= MostActionListBytes();
}

ActionListWrite WriteActionList(const QString& path, const ActionListHeader& header,
                                const std::vector<QString>& entries) {
  if (!ActionListFits(header, entries)) return ActionListWrite::kTooLarge;
  // Every text first: the entries point into them until the write is done.
  std::vector<std::string> texts{FormatModuleSwitch(header.run0, header.id0).toStdString(),
                                 FormatModuleSwitch(header.run1, header.id1).toStdString()};
  for (std::size_t row = 0; row < entries.size(); ++row) {
    texts.push_back(std::to_string(row));
    texts.push_back(entries[row].toLocal8Bit().toStdString());
  }
  std::vector<plat::ini::Entry> keys{{kIdSection, "Signature", kActionListSignature},
                                     {kIdSection, "M1", texts[0]},
                                     {kIdSection, "M2", texts[1]},
                                     {kIdSection, "REPEAT", header.repeat ? "1" : "0"}};
  // An entry's first cell is padded to its width like the second.
  for (std::size_t row = 0; row < entries.size(); ++row)
    keys.push_back({kFramesSection, texts[2 + 2 * row], texts[3 + 2 * row], true});
  return plat::ini::WriteStrings(Native(path), keys, plat::ini::Start::kEmpty) ? ActionListWrite::kWritten
                                                                                  : ActionListWrite::kFailed;
}

}  // namespace motion
