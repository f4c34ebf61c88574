/*
 * Reads and writes one frame of both modules as a file on this computer, in a form picked by the
 * path's extension: a fixed binary layout of integers, or sections of key=value text whose row
 * lines are lists of name: value items. Reading fills a separate LoadedFrame, clamping positions
 * to the kit's limits and speeds and times through ClampRowValue, and refuses the file at its
 * first malformed row; ApplyLoadedFrame then copies it into the model. Writing builds the whole
 * file in memory and hands it to an atomic write. FrameFileMessage turns a failing status into the
 * user's text.
 */
#include "frames/frame_file.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "common/motion_paths.h"
#include "common/motion_strings.h"
#include "platform/binio.h"
#include "platform/ini.h"

namespace motion {
namespace {

constexpr int kSignatureChars = 64;
// One row line takes up to this many characters; the written lines are far shorter.
constexpr std::uint32_t kRowLineChars = 1024;
// A written frame text is under 3 KB; one far beyond that is no frame file,
// and reading it key by key would hold the editor for a long time.
constexpr std::size_t kMostFrameTextBytes = 64 * 1024;
// The binary form is 692 bytes.
constexpr std::size_t kMostFrameBinaryBytes = 4 * 1024;
constexpr char kSignature[] = "FRAME";
constexpr const char* kModuleSections[kModules] = {"M1", "M2"};
constexpr const char* kAllKeys[kModules] = {"all0", "all1"};

// Module 1's rows count as ticked only while module 1 is in use, so both writers store them
// unticked otherwise.
bool ModuleRowEnabled(const FrameModel& model, int module, int row) {
  const bool enabled = model.rows[module][row].enabled != 0;
  return module == 0 ? enabled : enabled && model.module1InUse != 0;
}

// Any mode other than speed or time is written as full.
const char* ModeName(int mode) {
  switch (mode) {
    case kModeSpeed: return "speed";
    case kModeTime: return "time";
    default: return "full";
  }
}

// Formats into a 160-byte buffer: a negative snprintf result gives an empty string, and a longer
// text is cut to 159 characters because snprintf returns the untruncated length.
std::string Printf(const char* format, auto... values) {
  char buf[160];
  const int n = std::snprintf(buf, sizeof buf, format, values...);
  return std::string(buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
}

// Row 5 gives ch05; the ALL row is all0 or all1 by module.
std::string RowKey(int module, int row) {
  return row == kAllRow ? std::string(kAllKeys[module]) : Printf("ch%02d", row);
}

int ClampPosition(int position, const FrameLimits& limits, int module) { return limits.limits.Clamp(module, position); }

// A whole decimal number, as the writer writes it; nullopt for anything else.
std::optional<int> WholeNumber(const QString& text) {
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  // A number beyond int's range is pinned to its edge instead of being refused; e.g. 5000000000
  // becomes 2147483647.
  return static_cast<int>(std::clamp<qlonglong>(value, INT32_MIN, INT32_MAX));
}

std::optional<int> ModeOf(const QString& text) {
  // Mode names match without regard to case, so SPEED is read as speed.
  if (text.compare(u"full", Qt::CaseInsensitive) == 0) return kModeFull;
  if (text.compare(u"speed", Qt::CaseInsensitive) == 0) return kModeSpeed;
  if (text.compare(u"time", Qt::CaseInsensitive) == 0) return kModeTime;
  return std::nullopt;
}

// One row line: items "name: value" split at commas, in a fixed order of names.
bool ParseRowLine(QString line, bool allRow, int module, const FrameLimits& limits, FrameRow& row,
                  int& positionAll) {
  static const char* const kChannelNames[] = {"en", "pos", "mode", "speed", "time"};
  static const char* const kAllNames[] = {"en", "posen", "pos", "mode", "speed", "time"};
  const std::span<const char* const> names = allRow ? std::span<const char* const>(kAllNames)
                                                     : std::span<const char* const>(kChannelNames);
  // Items are taken in the fixed order of names; a name out of place, an unknown mode or a value
  // that is no whole number refuses the row, and anything after the last expected item is left
  // unread.
  for (const char* expected : names) {
    QString item = SplitAtSeparator(line, QStringLiteral(","));
    const QString name = SplitAtSeparator(item, QStringLiteral(":"));
    if (name.compare(QLatin1String(expected), Qt::CaseInsensitive) != 0) return false;
    const QString value = item.trimmed();
    const std::string_view key = expected;
    if (key == "mode") {
      const auto mode = ModeOf(value);
      if (!mode) return false;
      row.mode = *mode;
      continue;
    }
    const auto number = WholeNumber(value);
    if (!number) return false;
    // Any nonzero en or posen counts as 1.
    if (key == "en") row.enabled = *number != 0;
    else if (key == "posen") positionAll = *number != 0;
    else if (key == "pos") row.position = ClampPosition(*number, limits, module);
    else if (key == "speed") row.speed = ClampRowValue(*number);
    else row.time = ClampRowValue(*number);
  }
  return true;
}

FrameReadResult ReadText(const std::string& file, const FrameLimits& limits) {
  FrameReadResult result;
  const plat::ini::Snapshot ini(file);  // read once for every key
  char signature[kSignatureChars + 1] = {};
  ini.ReadStringBuffer("ID", "Signature", "", signature, sizeof signature);
  // The signature is compared without regard to case.
  if (QString::fromUtf8(signature).compare(QLatin1String(kSignature), Qt::CaseInsensitive) != 0) {
    result.status = FrameFileStatus::kInvalidFormat;
    return result;
  }
  // A missing number is frame 0; a text that is no number is refused.
  char frame[kSignatureChars + 1] = {};
  ini.ReadStringBuffer("ID", "Frame", "0", frame, sizeof frame);
  const auto frameId = WholeNumber(QString::fromUtf8(frame).trimmed());
  if (!frameId) {
    result.status = FrameFileStatus::kInvalidFormat;
    return result;
  }
  result.frame.frameId = *frameId;
  std::vector<char> line(kRowLineChars + 1);
  for (int module = 0; module < kModules; ++module) {
    for (int row = 0; row < kRows; ++row) {
      const bool allRow = row == kAllRow;
      // A row missing from the file reads as this fallback: unticked, full mode, at the kit's
      // start position for the row, so it still passes the parser.
      const std::string fallback =
          Printf(allRow ? "en:0,posen:0,pos:%d,mode:full,speed:0,time:0" : "en:0,pos:%d,mode:full,speed:0,time:0",
                 limits.presets[module][row]);
      const std::string key = RowKey(module, row);
      ini.ReadStringBuffer(kModuleSections[module], key, fallback.c_str(), line.data(),
                           static_cast<std::uint32_t>(line.size()));
      FrameRow& target = result.frame.rows[module][row];
      // One bad row refuses the whole file.
      if (!ParseRowLine(QString::fromUtf8(line.data()), allRow, module, limits, target,
                        result.frame.positionAll[module])) {
        result.status = FrameFileStatus::kInvalidFormat;
        return result;
      }
    }
  }
  return result;
}

FrameReadResult ReadBinary(const std::string& file, const FrameLimits& limits) {
  FrameReadResult result;
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadFile(file, bytes, kMostFrameBinaryBytes)) {
    // EFBIG from the size-limited read marks a file too large to be a frame, reported as a bad
    // format rather than as an open failure.
    result.status = errno == EFBIG ? FrameFileStatus::kInvalidFormat : FrameFileStatus::kOpenFailed;
    return result;
  }
  // A short file is a broken one: nothing of it reaches the page.
  if (bytes.size() < kFrameBinarySize) {
    result.status = FrameFileStatus::kInvalidFormat;
    return result;
  }
  // Fields come in EncodeFrameBinary's order: frame id, the two module ids, then for each row
  // enabled, position, mode, speed and time; bytes past the fixed size are ignored.
  plat::LeReader in(bytes);
  result.frame.frameId = in.I32();
  in.Skip(8);  // the module ids are written for other readers only
  for (int module = 0; module < kModules; ++module) {
    for (FrameRow& row : result.frame.rows[module]) {
      row.enabled = in.I32() != 0;
      row.position = ClampPosition(in.I32(), limits, module);
      row.mode = in.I32();
      row.speed = ClampRowValue(in.I32());
      row.time = ClampRowValue(in.I32());
      // A mode outside kModeTime..kModeFull refuses the whole file.
      if (row.mode < kModeTime || row.mode > kModeFull) {
        result.status = FrameFileStatus::kInvalidFormat;
        return result;
      }
    }
  }
  result.frame.positionAll = {0, 0};  // the binary form does not keep them
  return result;
}

// The text form as the profile writer leaves it when the keys are written one
// by one with a line end appended after every fourth channel: those line ends
// gather at the end of their section.
std::string FrameText(const FrameModel& model) {
  // The module ids are written for other readers; ReadText does not read them back.
  std::string out = Printf("[ID]\r\nSignature=%s\r\nFrame=%d\r\nM1=%d\r\nM2=%d\r\n", kSignature, model.frameId,
                           model.moduleIds[0], model.moduleIds[1]);
  for (int module = 0; module < kModules; ++module) {
    out += Printf("[%s]\r\n", kModuleSections[module]);
    for (int row = 0; row < kRows; ++row) {
      const FrameRow& r = model.rows[module][row];
      const bool enabled = ModuleRowEnabled(model, module, row);
      out += RowKey(module, row) + '=' +
             (row == kAllRow ? FrameAllLine(r, enabled, model.positionAll[module]) : FrameChannelLine(r, enabled)) +
             "\r\n";
    }
    for (int group = 0; group < kChannels / 4; ++group) out += "\r\n";
  }
  return out;
}

}  // namespace

FrameLimits FrameLimits::FromKit() { return FrameLimits{PositionLimits(), StartPositions()}; }

FrameFileFormat FrameFileFormatOf(const QString& path) {
  // Only the binary extension, in any case, picks the binary form; every other path is text.
  return QFileInfo(path).suffix().compare(QLatin1String(kFrameBinaryExtension), Qt::CaseInsensitive) == 0
             ? FrameFileFormat::kBinary
             : FrameFileFormat::kText;
}

std::string FrameChannelLine(const FrameRow& row, bool enabled) {
  // Values are padded to fixed widths, e.g. position 800 is written as " 800" and mode full as "
  // full"; the parser trims the padding off again.
  return Printf("en: %d ,pos: %4d ,mode: %5s ,speed: %5d ,time: %5d", enabled ? 1 : 0, row.position,
                ModeName(row.mode), row.speed, row.time);
}

std::string FrameAllLine(const FrameRow& row, bool enabled, int positionAll) {
  return Printf("en: %d ,posen: %d ,pos: %4d ,mode: %5s ,speed: %5d ,time: %5d", enabled ? 1 : 0,
                positionAll ? 1 : 0, row.position, ModeName(row.mode), row.speed, row.time);
}

std::vector<std::uint8_t> EncodeFrameBinary(const FrameModel& model) {
  plat::LeWriter out;
  out.I32(model.frameId);
  out.I32(model.moduleIds[0]);
  out.I32(model.moduleIds[1]);
  for (int module = 0; module < kModules; ++module) {
    for (int row = 0; row < kRows; ++row) {
      const FrameRow& r = model.rows[module][row];
      // Twenty bytes per row after the 12-byte header, the same layout ReadBinary expects.
      out.I32(ModuleRowEnabled(model, module, row) ? 1 : 0);
      out.I32(r.position);
      out.I32(r.mode);
      out.I32(r.speed);
      out.I32(r.time);
    }
  }
  return std::move(out.Data());
}

FrameFileStatus WriteFrameFile(const QString& path, const FrameModel& model) {
  const std::string file = path.toStdString();
  if (FrameFileFormatOf(path) == FrameFileFormat::kBinary) {
    const auto bytes = EncodeFrameBinary(model);
    // An atomic write that fails reports kCreateFailed whatever the cause.
    return plat::WriteFileAtomic(file, bytes) ? FrameFileStatus::kOk : FrameFileStatus::kCreateFailed;
  }
  return plat::WriteFileAtomic(file, FrameText(model)) ? FrameFileStatus::kOk : FrameFileStatus::kCreateFailed;
}

FrameReadResult ReadFrameFile(const QString& path, const FrameLimits& limits) {
  const std::string file = path.toStdString();
  if (FrameFileFormatOf(path) == FrameFileFormat::kBinary) return ReadBinary(file, limits);
  // The text form is read through the profile functions, to which a file they
  // cannot read is an empty one: it has no signature.
  if (CheckSmallFile(file, kMostFrameTextBytes) != FrameFileStatus::kOk) return {FrameFileStatus::kInvalidFormat, {}};
  return ReadText(file, limits);
}

FrameFileStatus CheckSmallFile(const std::string& file, std::size_t limit) {
  if (plat::FileFitsToRead(file, limit)) return FrameFileStatus::kOk;
  // EFBIG after the check is taken as a file over the limit; any other failure as one that could
  // not be opened.
  return errno == EFBIG ? FrameFileStatus::kInvalidFormat : FrameFileStatus::kOpenFailed;
}

void ApplyLoadedFrame(FrameModel& model, const LoadedFrame& frame, const QString& path) {
  for (int module = 0; module < kModules; ++module) {
    for (int row = 0; row < kRows; ++row) {
      FrameRow& target = model.rows[module][row];
      const FrameRow& loaded = frame.rows[module][row];
      // Only the five stored fields are copied, so the model's other row state, such as the
      // remembered previous position, is kept.
      target.enabled = loaded.enabled;
      target.position = loaded.position;
      target.mode = loaded.mode;
      target.speed = loaded.speed;
      target.time = loaded.time;
    }
  }
  model.positionAll = frame.positionAll;
  model.frameId = frame.frameId;
  // The frame takes the file's name with its extension but without its folder.
  model.frameName = QFileInfo(path).fileName();
}

QString FrameFileMessage(FrameFileStatus status, const QString& path, const QString& why) {
  switch (status) {
    case FrameFileStatus::kOk: return {};
    case FrameFileStatus::kCreateFailed: {
      // The path replaces the %s of the loaded text, and a non-empty reason follows on its own
      // line.
      const QString text = LoadString(36876).replace(QLatin1String("%s"), path);
      return why.isEmpty() ? text : text + QLatin1Char('\n') + why;
    }
    case FrameFileStatus::kOpenFailed: return LoadString(36877).replace(QLatin1String("%s"), path);
    case FrameFileStatus::kInvalidFormat: return LoadString(119);
  }
  // Reached only for a status value outside the enumerators.
  return {};
}

}  // namespace motion
