/*
 * OnCopyData splits each copy-data message's data word into sender and type and serves the motion
 * editor's requests. While a tool runs, it updates the shared ToolBuildState from finished and
 * error-line messages. Text messages go through TextPath, which filters, trims and rewrites lines
 * before passing them to the hooks. Lines naming the sources get the BrisBASIC path and line:
 * brisbc lines through TranslateCompilerLine, toolchain lines through TranslateToolchainLine,
 * using the two maps that ReadLineMapFile reads. Apart from lines that TextPath drops at once,
 * every message handled while a tool runs re-arms the deadline through hooks.rearm.
 */
#include "tool_message_receiver.h"

#include <QFile>

#include "platform/toolreport.h"

namespace studio::build {
namespace {

namespace rp = plat::report;

// The received bytes up to their terminating zero.
QByteArray TextBytes(const std::vector<std::uint8_t>& data) {
  QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
  // Data without a zero keeps all its bytes; data that starts with a zero gives an empty line,
  // which TextPath drops.
  if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0) bytes.truncate(zero);
  return bytes;
}

// Leading line feeds skipped, up to the next line feed.
QByteArray FirstLine(QByteArray bytes) {
  qsizetype start = 0;
  while (start < bytes.size() && bytes[start] == '\n') ++start;
  bytes = bytes.mid(start);
  if (const qsizetype lf = bytes.indexOf('\n'); lf >= 0) bytes.truncate(lf);
  return bytes;
}

// A line of brisbc: the path it was given reads as a path, what follows it
// (the source's own text, quoted) as the source was read.
QString CompilerLineText(const QByteArray& bytes, const ToolBuildState& state) {
  const QByteArray path = QFile::encodeName(state.mainPath.value_or(QString()));
  const qsizetype at = path.isEmpty() ? -1 : bytes.indexOf(path);
  // An empty or unfound path gives split 0, so the whole line is decoded as source text; otherwise
  // everything up to the end of the path is read as local 8-bit.
  const qsizetype split = at < 0 ? 0 : at + path.size();
  return QString::fromLocal8Bit(bytes.left(split)) + state.decodeSourceText(QByteArrayView(bytes).sliced(split));
}

std::uint16_t ValueOf(const ReceivedToolMessage& message) {
  // Little-endian from the first two bytes; absent or shorter data reads 0, so a finished message
  // without data counts as result 0.
  if (!message.data || message.data->size() < 2) return 0;
  return static_cast<std::uint16_t>((*message.data)[0] | ((*message.data)[1] << 8));
}

int LeadingNumber(const QString& text) {
  const QString t = text.trimmed();
  qsizetype n = 0;
  while (n < t.size() && t[n].isDigit()) ++n;
  // Digits are counted from the start after trimming: "12abc" gives 12, "abc" gives 0, and a
  // number too large for int also gives 0 because toInt fails.
  return n == 0 ? 0 : t.left(n).toInt();
}

int Lookup(const std::map<int, int>& map, int key) {
  const auto it = map.find(key);
  return it == map.end() ? 0 : it->second;
}

// Returns false when the line is dropped at once (no re-arm).
bool TextPath(ToolBuildState& state, std::uint16_t kind, const ReceivedToolMessage& message,
              const ReceiverHooks& hooks) {
  if (!message.data) {
    // Returning true keeps the deadline re-armed for a text message that carried no bytes.
    hooks.appendMessageFailure();
    return true;
  }
  const QByteArray bytes = TextBytes(*message.data);
  // Progress lines end in a carriage return and never reach the pane.
  if (bytes.isEmpty() || bytes.endsWith('\r')) return true;
  const QByteArray first = FirstLine(bytes);
  // Only brisbc lines, and only when a decoder is set, have their quoted source text decoded apart
  // from the path.
  QString line = kind == rp::kBrisCompiler && state.decodeSourceText ? CompilerLineText(first, state)
                                                                     : QString::fromLocal8Bit(first);
  if (line.isEmpty()) return true;

  bool skip = false;
  // Returning false drops the line and skips the re-arm.
  if (kind == rp::kBuilder && line.contains(u"Building...")) return false;
  // C compiler lines without "Error" are held back unless the builder runs with no compile
  // toolchain. Skipped lines are still rewritten below, but they are never shown or collected.
  if (kind == rp::kCCompiler && !line.contains(u"Error") &&
      !(state.builderRunning && !state.compileToolchainRunning))
    skip = true;
  if (kind == rp::kLinker && state.compileToolchainRunning &&
      (line.contains(u"Linking") || line.contains(u"TETHER") || line.contains(u"Total") || line.contains(u"Warning")))
    skip = true;
  if (kind == rp::kCodeGenerator && state.compileToolchainRunning && line.contains(u"Generating")) skip = true;

  // Summaries keep their error count only.
  if ((line.contains(u"Error(s)") && line.contains(u"Warning(s)")) ||
      (kind == rp::kLinker && line.contains(u"error(s)") && !line.startsWith(u"Warning(s)"))) {
    // Example: "0 Error(s), 2 Warning(s)" becomes "0 Error(s)"; a comma at index 0 leaves the line
    // whole.
    if (const qsizetype comma = line.indexOf(u','); comma > 0) line.truncate(comma);
  }
  if (line.contains(u"~Temp.a")) {
    line.remove(QStringLiteral("Library file "));
    line.remove(QStringLiteral("'~Temp.a'"));
    line.replace(QStringLiteral("does not exist"), QString::fromUtf8(kInternalLinkError));
  }
  // Banner lines return false even when the line was already marked as skipped.
  for (const char16_t* banner : {u"Semiconductor INC", u"Version", u"Compiling", u"TETHER"})
    if (line.contains(banner)) return false;
  if (!state.compileToolchainRunning) {
    if (line.contains(u".CV")) return false;
    if (line.contains(u".MTP")) line = QString::fromUtf8(kDownloadFileLine);
  }
  if (state.mainPath)
    line = state.compilerRunning ? TranslateCompilerLine(line, *state.mainPath) : TranslateToolchainLine(line, state);

  if (!skip) {
    // Error lines are collected, not shown; linker errors go to a list of their own.
    if (line.startsWith(u"Error")) {
      (kind == rp::kLinker ? state.linkerErrorLines : state.toolErrorLines).append(line);
    } else if (line.right(6).compare(u"Errors", Qt::CaseInsensitive) == 0 ||
               line.left(7).compare(u"Warning", Qt::CaseInsensitive) == 0) {
      // Counts and warnings are not shown.
    } else if (line.left(7).compare(u"Linking", Qt::CaseInsensitive) == 0) {
      hooks.appendLine(QString::fromUtf8(kLinkingLine));
    } else {
      hooks.appendLine(line);
    }
  }
  return true;
}

}  // namespace

QString TranslateCompilerLine(const QString& line, const QString& mainPath) {
  // The path brisbc was given is the source's own; it may hold blanks, digits and colons.
  if (const auto parts = rp::SplitErrorLine(line.toStdString(), {mainPath.toStdString()}))
    return QStringLiteral("%1 %2 %3 :%4")
        .arg(QString::fromStdString(parts->word), mainPath, QString::number(parts->line),
             QString::fromStdString(parts->text));
  // This is the fallback when the line does not split. Example: "Error C:/x.brb 12 : bad" gives
  // head "Error", tail ": bad" and number "12". The result is "Error <mainPath> 12 : bad".
  const qsizetype blank = line.indexOf(u' ');
  const QString head = blank < 0 ? QString() : line.left(blank);
  QString rest = blank < 0 ? line : line.mid(blank);
  // Searching from the fourth character passes over a colon that belongs to the path.
  const qsizetype colon = rest.indexOf(u':', 3);
  const QString tail = colon < 0 ? rest : rest.mid(colon);
  rest = colon < 0 ? QString() : rest.left(colon).trimmed();
  const qsizetype lastBlank = rest.lastIndexOf(u' ');
  const QString numberText = lastBlank < 0 ? rest : rest.mid(lastBlank + 1);
  return QStringLiteral("%1 %2 %3 %4").arg(head, mainPath).arg(LeadingNumber(numberText)).arg(tail);
}

QString TranslateToolchainLine(const QString& line, const ToolBuildState& state) {
  // Without a project's paths, the line passes unchanged.
  if (!state.mainPath || state.finalCPath.isEmpty()) return line;
  const qsizetype at = line.indexOf(state.finalCPath);
  if (at < 0) return line;
  const qsizetype after = at + state.finalCPath.size();
  // Another file of the project (the task file the loader loads, an object) keeps its own name.
  if (after < line.size() && line[after] == u'.') return line;
  // The number is the text between the path and the next colon; other text keeps its digits.
  const qsizetype colon = line.indexOf(u':', after);
  const QString numberText = colon < 0 ? QString() : line.mid(after, colon - after).trimmed();
  QString out = line.left(at) + *state.mainPath;
  if (!numberText.isEmpty() && numberText[0].isDigit()) {
    // The final C line maps to brisbc's C line, and that maps to the BrisBASIC line. Example:
    // finalLineMap {57→40} and basicLineMap {40→9} turn "<final> 57: x" into "<main> 9: x". The
    // whole number text, even "57 (3)", is replaced by the mapped number, and the blanks around it
    // stay.
    const int basic = Lookup(state.basicLineMap, Lookup(state.finalLineMap, LeadingNumber(numberText)));
    QString between = line.mid(after, colon - after);
    between.replace(between.indexOf(numberText), numberText.size(), QString::number(basic));
    out += between + line.mid(colon);
  } else {
    out += line.mid(after);
  }
  return out;
}

std::uint32_t OnCopyData(ToolBuildState& state, const ReceivedToolMessage& message, const ReceiverHooks& hooks) {
  const std::uint16_t kind = rp::SenderOf(message.dataWord);
  const std::uint16_t type = rp::TypeOf(message.dataWord);
  if (kind == rp::kMotionEditor && type == rp::kUsbRelease) {
    // The worker is stopped and joined before the channel it uses closes.
    if (hooks.stopDebugWorker) hooks.stopDebugWorker();
    if (hooks.linkOpen && hooks.linkOpen()) {
      hooks.appendLine(QString::fromUtf8(kDisconnectForMotionEditor));
      hooks.abortLink();
      return 1;
    }
  } else if (kind == rp::kMotionEditor && type == rp::kBuildFile) {
    if (message.data) {
      const QByteArray path = FirstLine(TextBytes(*message.data));
      // The first line of the data is taken as the program to open and build; empty data builds
      // nothing.
      if (!path.isEmpty()) hooks.openAndBuild(QString::fromLocal8Bit(path));
    }
    return 1;
  } else if (kind == 0x200) {
    return 1;
  }
  // This check comes after the motion-editor cases, so those are served even when no tool runs.
  if (!state.ToolRuns()) return 0;

  const std::uint16_t value = ValueOf(message);
  bool handled = false;
  if (kind == rp::kBuilder && (type == rp::kStarted || type == rp::kFinished)) {
    if (type == rp::kFinished) {
      state.builderRunning = false;
      state.builderResult = value;
      if (value == 2) hooks.appendLine(QString::fromUtf8(kBuilderMemoryError));
    }
    handled = true;
  } else if (kind == rp::kCCompiler && type == rp::kFinished) {
    if (state.compileToolchainRunning) {
      // Under the builder, the C compiler finishing leaves the compile toolchain marked as
      // running.
      if (!state.cCompilerUnderBuilder) state.compileToolchainRunning = false;
      if (value == 2) hooks.appendLine(QString::fromUtf8(kBuilderMemoryError));
    }
    handled = true;
  } else if (kind == rp::kBrisCompiler && (type == rp::kFinished || type == rp::kErrorLine)) {
    if (type == rp::kFinished) {
      state.compilerRunning = false;
    } else if (message.data) {
      const std::vector<std::uint8_t>& d = *message.data;
      QString text;
      // UTF-16LE pairs are read up to a zero; an odd trailing byte is ignored.
      for (std::size_t i = 0; i + 1 < d.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(d[i] | (d[i + 1] << 8));
        if (c == 0) break;
        text.append(QChar(c));
      }
      // Prepending puts the latest error line first.
      state.toolErrorLines.prepend(text);
    }
    handled = true;
  }
  // Unhandled non-text messages only re-arm.
  if (!handled && type == rp::kText && !TextPath(state, kind, message, hooks)) return 1;
  hooks.rearm();
  return 1;
}

std::map<int, int> ReadLineMapFile(const QString& path) {
  std::map<int, int> map;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return map;
  const QByteArray bytes = file.readAll();
  auto le32 = [&](qsizetype at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(v);
  };
  // Each record is {BrisBASIC line, C line}, so the map is keyed by the C line; when a C line
  // appears twice, the later record wins.
  for (qsizetype at = 0; at + 8 <= bytes.size(); at += 8) map[le32(at + 4)] = le32(at);
  return map;
}

}  // namespace studio::build
