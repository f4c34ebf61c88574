/*
 * Runs one debug session on its own thread. Run opens and resets the board, then polls for debug
 * ids; each id's catalog record is split into comma-separated items and data types, and ItemLoop
 * walks the items in order, printing literals, reading operands from the board, driving the
 * terminal cursor or waiting for input. The run flag and input buffer in DebugShared link the
 * worker to the GUI thread, and DebugSession starts and joins the thread. Message texts come from
 * the string table, with built-in fallbacks.
 */
#include "debug/debug_worker.h"

#include <QFile>
#include <chrono>
#include <cstring>
#include <map>

#include "app/motion_editor_link.h"
#include "catalog/debug_info.h"
#include "catalog/string_parser.h"
#include "common/file_helpers.h"
#include "common/message_box.h"
#include "common/string_table.h"
#include "debug/debug_format.h"
#include "debug/debug_input.h"
#include "settings/profile_store.h"

namespace studio::build {
namespace {

namespace st = usb::status;

constexpr std::uint8_t kResetCommand = 0xC2;

enum : unsigned {
  kIncorrectId = 1019, kSequenceError = 1020, kTargetReset = 1021, kUnknownFail = 1022,
  kCommunicationFail = 1023, kDeviceClose = 1027, kErrorCaption = 1028, kResetQuestion = 10017,
  kOutFileError = 39324,
};

// keepQuotes leaves the quote characters in each item, so ItemLoop can still tell "text" and 'c'
// literals from names.
QStringList SplitCommas(const QString& text) {
  catalog::ParserOptions options = catalog::CatalogListOptions(u',');
  options.keepQuotes = 1;
  catalog::CStringParser parser;
  const int n = parser.Parse(text.toStdU16String(), options);
  QStringList items;
  for (int k = 0; k < n; ++k) items.append(QString::fromUtf16(parser.Item(k)));
  return items;
}

// Strips any of `chars` from both ends; e.g. "?(x) " with "? " gives "(x)", since '(' and ')' stop
// the stripping.
QString TrimChars(QString text, const QString& chars) {
  while (!text.isEmpty() && chars.contains(text.front())) text.remove(0, 1);
  while (!text.isEmpty() && chars.contains(text.back())) text.chop(1);
  return text;
}

QString JoinPath(const QString& folder, const QString& name) {
  // A '/' is added only when the folder has no trailing separator; an empty folder gives "/name".
  if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder + name;
  return folder + QLatin1Char('/') + name;
}

}  // namespace

// The string table wins; the built-in map fills in only ids the table lacks, and an id in neither
// gives an empty string.
QString DebugString(unsigned id) {
  if (auto text = FindString(id)) return *text;
  static const std::map<unsigned, const char*> builtIn = {
      {kIncorrectId, "Incorrect debug ID !"},
      {kSequenceError, "Error DEBUG_OUT data sequence. Device Closed"},
      {kTargetReset, "Target Reset"},
      {kUnknownFail, "Unknown Fail. Device Closed"},
      {kCommunicationFail, "Communication Fail. Device Closed"},
      {kDeviceClose, "Device Close"},
      {kErrorCaption, "Error"},
      {10017, "Unkown condition ! Do you want to reset device ?"},
      {10018, "Program now is stopping. Please wait..."},
      {kOutFileError, "Can't open the debug out file '%s'."},
      {0x999A, "Incorrect data type or input error. Please input again."},
      {0x999B, "Incorrect input value of the range. Please input again."},
  };
  const auto it = builtIn.find(id);
  return it == builtIn.end() ? QString() : QString::fromUtf8(it->second);
}

DebugEnvironment IdeDebugEnvironment() {
  DebugEnvironment env;
  env.loadDebugInfo = [] { catalog::LoadDebugInfoEx(true, std::string()); };
  env.record = [](std::uint16_t id) {
    DebugRecord r;
    std::int32_t kind = 0;
    r.command = QString::fromUtf16(catalog::GetDebugCommand(id, &kind));
    r.kind = kind;
    r.dataType = QString::fromUtf16(catalog::GetDebugDataType(id));
    return r;
  };
  env.releaseMotionEditor = [] { NotifyMotionEditor(); };
  const CProfileStore store;
  env.outFolder = store.GetTerminalPath();
  env.outName = store.GetTerminalFileName();
  env.inFolder = store.GetTerminalInPath();
  env.inName = store.GetTerminalInFileName();
  return env;
}

DebugWorker::DebugWorker(usb::CTargetLink& link, DebugShared& shared, DebugFace& face, DebugEnvironment env)
    : link_(link), shared_(shared), face_(face), env_(std::move(env)) {}

void DebugWorker::Run() {
  if (env_.loadDebugInfo) env_.loadDebugInfo();
  if (env_.releaseMotionEditor) env_.releaseMotionEditor();
  link_.Open();
  // A failed reset closes the link, so the loop below never runs and the run ends at once.
  if (link_.IsOpen() && link_.ResetTarget() != st::kSuccess) link_.Close();

  while (link_.IsOpen() && Running()) {
    std::this_thread::yield();
    // Recomputed every pass: set only while an input file is loaded and the id just read is not
    // the one that loaded it, which keeps Input from feeding file tokens to another prompt.
    idDiffers_ = false;
    // An id caught while waiting for an operand or for input is processed before anything new is
    // read, so it is not lost.
    if (pendingId_) {
      const std::uint16_t id = *pendingId_;
      pendingId_.reset();
      ProcessRecord(id);
      continue;
    }
    std::uint16_t id = 0;
    const usb::UsbStatusWord status = link_.ReadDebugId(id);
    if (inputLoaded_ && id != inputFileId_) idDiffers_ = true;
    switch (status) {
      case st::kDebugIdRead: ProcessRecord(id); break;
      case st::kDebugSequenceError: EndRunWithBox(kSequenceError); break;
      // A reset only prints a line; polling goes on.
      case st::kTargetReset: face_.Print(DebugString(kTargetReset), true); break;
      case st::kCommunicationFailed: EndRunWithBox(kCommunicationFail); break;
      case st::kProtocolError: EndRunWithBox(kUnknownFail); break;
      default: break;
    }
  }

  // The end of every run.
  link_.Close();
  outFile_.Close();
  outOpen_ = false;
  inputData_.clear();
  // Because the flag is cleared here as well, a later Stop reports that nothing was running.
  shared_.runFlag.store(0);
}

// The box is not waited for; with the link closed and the flag cleared, ItemLoop and the Run loop
// both stop at their next check, and Run does the common cleanup.
void DebugWorker::EndRunWithBox(unsigned stringId) {
  face_.ShowBox(3, DebugString(stringId));
  link_.Close();
  shared_.runFlag.store(0);
  face_.ClearInput();
}

void DebugWorker::ProcessRecord(std::uint16_t id) {
  const DebugRecord record = env_.record ? env_.record(id) : DebugRecord{};
  kind_ = record.kind;
  // The out file is opened for this record's items only and closed again below; the next
  // kDebugFile record appends to it.
  if (kind_ == kDebugFile) OpenDebugOutFile();
  if (kind_ == kDebugInFile) {
    if (!inputLoaded_) {
      LoadInputFile();
      // The input file is read once; the id whose record loaded it is kept so other ids do not
      // take its tokens.
      if (inputLoaded_) inputFileId_ = id;
    }
    fileArmed_ = true;
  }
  items_ = SplitCommas(record.command);
  types_ = SplitCommas(record.dataType);
  // An id with no command text is taken as an unknown id and ends the run.
  if (items_.isEmpty()) {
    EndRunWithBox(kIncorrectId);
    return;
  }
  // Types are consumed in order by the items that read an operand or take input, so the index
  // starts over for each record.
  typeIndex_ = 0;
  ItemLoop();
  if (outOpen_) outFile_.Close();
  outOpen_ = false;
}

void DebugWorker::LoadInputFile() {
  CTextFile file;
  // An unopenable or empty file leaves inputLoaded_ false, so the next kDebugInFile record tries
  // again.
  if (!file.Open(JoinPath(env_.inFolder, env_.inName), CTextFile::kRead | CTextFile::kBinary)) return;
  inputData_ = file.Read();
  file.Close();
  if (inputData_.isEmpty()) return;
  inputLoaded_ = true;
  inputCursor_ = 0;
}

void DebugWorker::OpenDebugOutFile() {
  // With an unwritable folder or no file name nothing is written and no message appears.
  if (!CanWriteFolder(env_.outFolder) || env_.outName.isEmpty()) return;
  const QString path = JoinPath(env_.outFolder, env_.outName);
  // Until one open succeeds, every failure shows the warning; after that, failures are silent and
  // only leave outOpen_ false.
  if (!outOpenedOnce_) {
    if (outFile_.Open(path, CTextFile::kAppend)) {
      outOpen_ = outOpenedOnce_ = true;
    } else {
      face_.ShowBox(1, FormatWithText(DebugString(kOutFileError), path));
    }
  } else {
    outOpen_ = outFile_.Open(path, CTextFile::kAppend);
  }
}

void DebugWorker::Emit(const QString& text, bool endLine) {
  if (outOpen_) outFile_.WriteString(text);
  face_.Print(text, endLine);
}

QString DebugWorker::NextType() {
  const QString type = typeIndex_ < types_.size() ? types_[typeIndex_] : QString();
  ++typeIndex_;
  return type;
}

bool DebugWorker::ReadOperand() {
  operandCount_ = 0;
  operand_.fill(0);
  // Busy or nothing-to-read statuses are retried up to kOperandAttempts times; any other status
  // ends the wait with false, and callers look at operandCount_, which stays 0 (with zeroed bytes)
  // when no data came.
  for (int attempt = 0; attempt < kOperandAttempts && link_.IsOpen() && Running(); ++attempt) {
    const usb::UsbStatusWord status = link_.ReadDebugOutData(operandCount_, operand_);
    if (status == st::kDeviceBusy || status == st::kNothingToRead) continue;
    if (status == st::kDebugIdRead) {
      // The board restarted and announced an id where data was expected.
      face_.Print(DebugString(kTargetReset), true);
      // The id becomes pendingId_, which ends ItemLoop; Run processes it next.
      pendingId_ = link_.PendingDebugId();
      link_.ClearPendingDebugId();
      return true;
    }
    return false;
  }
  return false;
}

void DebugWorker::ItemLoop() {
  for (int index = 0; index < items_.size() && !pendingId_ && Running(); ++index) {
    std::this_thread::yield();
    QString item = items_[index];
    // Items holding a double quote keep their spaces, so string literals print as written.
    if (!item.contains(QLatin1Char('"'))) item = TrimChars(item, QStringLiteral(" "));
    const QString upper = item.toUpper();
    bool repeatLiteral = false;
    // A %REP whose argument has a quote repeats a literal and needs no operand from the board.
    if (upper.startsWith(QLatin1String("%REP"))) {
      const int space = item.indexOf(QLatin1Char(' '));
      const QString rest = space < 0 ? QString() : item.mid(space + 1);
      repeatLiteral = rest.contains(QLatin1Char('\'')) || rest.contains(QLatin1Char('"'));
    }

    // A numeric format word with a literal argument: printed as a LONG.
    if (IsNumericFormatItem(item)) {
      // E.g. "%HEX 255": separator 4, the literal 255 is copied into four bytes in host byte order
      // and formatted as a LONG under the text "%HEX a".
      int separator = item.indexOf(QLatin1Char(' '));
      if (separator < 0) separator = item.indexOf(QLatin1Char('\t'));
      if (separator >= 0 && IsNumericText(item.mid(separator + 1), false)) {
        const std::int32_t value = static_cast<std::int32_t>(LeadingInteger(QStringView(item).mid(separator + 1)));
        std::uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        Emit(FormatDebugValue(item.left(separator + 1) + QLatin1Char('a'), QStringLiteral("LONG"), 4, false,
                              kTypeLong, bytes));
        continue;
      }
    }
    if (item.size() >= 2 && item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"'))) {
      QString text = item.mid(1, item.size() - 2);
      if (text.contains(QLatin1Char('\'')) || text.contains(QLatin1Char('"'))) {
        text.replace(QStringLiteral("\\'"), QStringLiteral("'"));
        text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
      } else {
        text.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
      }
      Emit(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
      continue;
    }
    if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\''))) {
      QString text = item.mid(1, item.size() - 2).replace(QLatin1Char('&'), QStringLiteral("&&"));
      // A backslash literal keeps only the character after it: '\t' prints "t".
      if (text.startsWith(QLatin1Char('\\'))) text = text.mid(1, 1);
      Emit(text);
      continue;
    }
    if (IsNumericText(item, false)) {
      Emit(item);
      continue;
    }
    // No operand is read: the formatter gets no data and a count of 0, and an empty result prints
    // nothing.
    if (upper.startsWith(QLatin1String("%REP")) && repeatLiteral) {
      const QString text = FormatRepeatOrAscii(nullptr, item, 0, 0);
      if (!text.isEmpty()) Emit(text);
      continue;
    }
    // E.g. "? speed": "speed = " is printed, one operand is read and formatted with the next type,
    // FLOAT renamed REAL, and the line is ended.
    if (item.startsWith(QLatin1Char('?'))) {
      const QString label = TrimChars(item, QStringLiteral("? ")) + QStringLiteral(" = ");
      Emit(label);
      ReadOperand();
      QString type = NextType();
      type.replace(QLatin1String("FLOAT"), QLatin1String("REAL"), Qt::CaseInsensitive);
      Emit(FormatDebugValue(label, type, operandCount_, true, DebugTypeCode(type), operand_.data()), true);
      continue;
    }
    // Terminal words use up the item, and CSRXY the next one too.
    if (TerminalWord(item, index)) continue;

    if (kind_ == kDebugOut || kind_ == kDebugFile) {
      ReadOperand();
      // With no operand the item's name is printed to the terminal only, not the file, and its
      // type slot is skipped.
      if (operandCount_ < 1) {
        face_.Print(item, false);
        ++typeIndex_;
        continue;
      }
      if (upper.startsWith(QLatin1String("%REP")) || upper.startsWith(QLatin1String("%ASC"))) {
        // %REP and %ASC look at the current type without advancing typeIndex_.
        const QString type = typeIndex_ < types_.size() ? types_[typeIndex_] : QString();
        Emit(FormatRepeatOrAscii(operand_.data(), item, operandCount_, DebugTypeCode(type)));
      } else {
        const QString type = NextType();
        Emit(FormatDebugValue(item, type, operandCount_, false, DebugTypeCode(type), operand_.data()));
      }
    } else if (kind_ == kDebugIn || kind_ == kDebugInFile || kind_ == kKeyIn || kind_ == kKeyScan) {
      // Items of other record kinds are skipped.
      Input(item);
    }
  }
}

// A cursor position: a number, or an operand read from the board.
int DebugWorker::CursorArgument(const QString& argument) {
  // "(12)" gives 12; any other argument reads an operand, uses up a type slot and takes the
  // leading integer of its formatted text.
  const QString a = TrimChars(argument, QStringLiteral("() "));
  if (IsNumericText(a, false)) return static_cast<int>(LeadingInteger(a));
  ReadOperand();
  const QString type = NextType();
  const QString text = FormatDebugValue(a, QString(), operandCount_, false, DebugTypeCode(type), operand_.data());
  return static_cast<int>(LeadingInteger(text));
}

bool DebugWorker::TerminalWord(const QString& item, int& index) {
  // Fixed words match the whole item, ignoring case; CSRXY, CSRX, CSRY and BELL match as prefixes,
  // so CSRXY must be tested before CSRX.
  const QString u = item.toUpper();
  static const std::pair<const char*, TerminalOp> whole[] = {
      {"CLS", TerminalOp::ClearScreen}, {"HOME", TerminalOp::Home}, {"CSRL", TerminalOp::CursorLeft},
      {"CSRR", TerminalOp::CursorRight}, {"CSRU", TerminalOp::CursorUp}, {"CSRD", TerminalOp::CursorDown},
      {"BKSP", TerminalOp::Backspace}, {"CLREOS", TerminalOp::ClearToEndOfScreen},
      {"CLREOL", TerminalOp::ClearToEndOfLine}};
  if (u == QLatin1String("CR")) {
    // The file gets CR LF while the terminal gets a NewLine operation.
    if (outOpen_) outFile_.WriteString(QStringLiteral("\r\n"));
    face_.Terminal(TerminalOp::NewLine);
    return true;
  }
  if (u == QLatin1String("TAB")) {
    Emit(QStringLiteral("\t"));
    return true;
  }
  for (const auto& [word, op] : whole) {
    if (u == QLatin1String(word)) {
      face_.Terminal(op);
      return true;
    }
  }
  if (u.startsWith(QLatin1String("CSRXY"))) {
    // x comes from this item's argument and y from the following item, which the loop then skips;
    // out-of-range values are ignored after their operands have been read.
    const int x = CursorArgument(item.mid(5));
    const QString next = index + 1 < items_.size() ? items_[index + 1] : QString();
    ++index;
    const int y = CursorArgument(next);
    if (x >= 1 && x <= 255 && y >= 1) face_.Terminal(TerminalOp::SetCursor, x, y);
    return true;
  }
  if (u.startsWith(QLatin1String("CSRX"))) {
    const int x = CursorArgument(item.mid(4));
    if (x >= 1 && x <= 255) face_.Terminal(TerminalOp::SetColumn, x);
    return true;
  }
  if (u.startsWith(QLatin1String("BELL"))) {
    const QString n = TrimChars(item.mid(4), QStringLiteral("() "));
    // Only a single digit 1 to 5 sounds the bell.
    if (n.size() == 1 && n[0] >= QLatin1Char('1') && n[0] <= QLatin1Char('5')) face_.Bell(n[0].unicode() - '0');
    return true;
  }
  if (u.startsWith(QLatin1String("CSRY"))) {
    const int y = CursorArgument(item.mid(4));
    if (y >= 1 && y <= 10000) face_.Terminal(TerminalOp::SetRow, y);
    return true;
  }
  return false;
}

void DebugWorker::Input(const QString& item) {
  const bool keyRecord = kind_ == kKeyIn || kind_ == kKeyScan;
  // Key records take no type text; character mode comes from the record kind.
  const InputItem input = MakeInputItem(item, keyRecord ? QString() : (typeIndex_ < types_.size() ? types_[typeIndex_] : QString()), keyRecord);
  {
    // A line left over from before is dropped; one still shown in the box was
    // confirmed for this prompt (Enter can come before the worker gets here).
    std::lock_guard<std::mutex> lock(shared_.inputLock);
    if (shared_.inputBuffer != shared_.inputBoxText.left(DebugShared::kInputBufferSize - 1))
      shared_.inputBuffer.clear();
  }
  face_.FocusInput();
  for (;;) {
    // A stop clears the box and sets ended_, which keeps Running() false for good, so Run ends
    // too.
    if (shared_.runFlag.load() != 1) {
      face_.ClearInput();
      ended_ = true;
      return;
    }
    std::this_thread::yield();
    // With the link closed the last poll result stands, so after a communication failure a later
    // prompt gives up at once.
    usb::UsbStatusWord status = lastWaitStatus_;
    if (link_.IsOpen()) {
      std::uint16_t id = 0;
      status = lastWaitStatus_ = link_.ReadDebugId(id);
      if (status == st::kDebugIdRead) {
        // The program went on without its input: that id is the next record, not lost.
        pendingId_ = id;
        break;
      }
    }
    if (status == st::kTargetReset) {
      face_.Print(DebugString(kTargetReset), true);
      break;
    }
    if (status == st::kCommunicationFailed || status == st::kProtocolError) {
      link_.Close();
      face_.Print(DebugString(kCommunicationFail), true);
      break;
    }

    QString candidate;
    // File tokens are used only while the file is loaded, armed by a kDebugInFile record and the
    // id matches; after the last token the file is dropped and reloaded from its start by the next
    // kDebugInFile record.
    if (inputLoaded_ && fileArmed_ && !idDiffers_) {
      candidate = NextInputFileToken(inputData_, inputCursor_);
      if (inputCursor_ >= inputData_.size() || inputData_[inputCursor_] == 0) {
        inputLoaded_ = false;
        fileArmed_ = false;
      }
    } else {
      std::lock_guard<std::mutex> lock(shared_.inputLock);
      // KEYSCAN does not wait: an empty box gives a zero character, which sends a single zero
      // byte; otherwise the first character is taken and the box cleared.
      if (kind_ == kKeyScan) {
        if (shared_.inputBoxText.isEmpty()) {
          candidate = QString(QChar(0));
        } else {
          candidate = shared_.inputBoxText.left(1);
          shared_.inputBoxText.clear();
          face_.ClearInput();
        }
      } else if (kind_ == kKeyIn) {
        if (!shared_.inputBoxText.isEmpty()) {
          candidate = shared_.inputBoxText.left(1);
          shared_.inputBoxText.clear();
          face_.ClearInput();
        }
      } else {
        // Other kinds take the line confirmed with Enter.
        candidate = shared_.inputBuffer;
        if (!candidate.isEmpty()) {
          shared_.inputBoxText.clear();
          face_.ClearInput();
        }
      }
    }
    if (kind_ == kKeyScan && candidate == QString(QChar(0))) {
      SendInput({0});  // nothing pressed: a zero at once
      break;
    }
    if (candidate.isEmpty()) continue;

    const std::uint16_t rejected = CheckInput(input, candidate);
    // The buffer is cleared so the rejected line is not checked again; the error box blocks until
    // it is closed or the run stops.
    if (rejected) {
      {
        std::lock_guard<std::mutex> lock(shared_.inputLock);
        shared_.inputBuffer.clear();
      }
      face_.ShowInputError(DebugString(rejected));
      face_.ClearInput();
      continue;
    }
    SendInput(EncodeInput(input, candidate));
    break;
  }
  // The type slot is used up whether input was sent or the wait ended on a new id, a reset or a
  // failure.
  ++typeIndex_;
}

void DebugWorker::SendInput(const std::vector<std::uint8_t>& bytes) {
  if (!link_.IsOpen()) return;
  const usb::UsbStatusWord status = link_.WriteDebugIn(bytes.data(), static_cast<int>(bytes.size()));
  // Only a user-reset status needs handling: Yes resets the board if still open, No closes the
  // link.
  if (status != st::kUserReset) return;
  unsigned message;
  if (face_.AskResetDevice()) {
    if (link_.IsOpen()) link_.ResetTarget();
    message = kTargetReset;
  } else {
    link_.Close();
    message = kDeviceClose;
  }
  face_.ShowBox(1, DebugString(message));
  face_.ClearInput();
}

void DebugSession::Start(std::function<void()> work) {
  // At most one worker runs: the old one is stopped and joined before the flag is set for the new
  // thread.
  Stop();
  shared_.runFlag.store(1);
  thread_ = std::thread(std::move(work));
}

bool DebugSession::Stop() {
  // True only when the flag was still 1; the join waits even when the worker had already cleared
  // it.
  const bool wasRunning = shared_.runFlag.exchange(0) == 1;
  if (thread_.joinable()) thread_.join();
  return wasRunning;
}

}  // namespace studio::build
