// The debug worker: the thread behind the debug terminal. It takes the board,
// polls the debug channel, walks the debug record of each id the running
// program announces, prints values and moves the terminal's cursor, and sends
// what the user types (or the input file holds) back to the board.
//
// The worker touches no widget: everything it shows goes through DebugFace,
// whose IDE side hands it to the GUI thread by queued calls and never makes
// the worker wait on the GUI thread except for the answer of a box, a wait
// that a stop ends.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "common/text_file.h"
#include "usb/target_link.h"

namespace studio::build {

// What the dialog and the worker share for one process.
struct DebugShared {
  static constexpr int kInputBufferSize = 512;  // characters with the terminating zero

  std::atomic<int> runFlag{0};
  std::mutex inputLock;
  QString inputBuffer;   // the last line confirmed with Enter (at most 511 characters)
  QString inputBoxText;  // what the input box holds now, kept by the GUI thread
};

// Terminal operations the worker asks for, carried out on the GUI thread in order.
enum class TerminalOp {
  NewLine, ClearScreen, Home, CursorLeft, CursorRight, CursorUp, CursorDown, Backspace,
  ClearToEndOfLine, ClearToEndOfScreen, SetCursor, SetColumn, SetRow,
};

class DebugFace {
 public:
  virtual ~DebugFace() = default;
  // Prints at the terminal cursor, broken to the line width; ends the line when asked.
  virtual void Print(const QString& text, bool endLine) = 0;
  virtual void Terminal(TerminalOp op, int a = 0, int b = 0) = 0;
  virtual void ClearInput() = 0;
  virtual void FocusInput() = 0;
  virtual void Bell(int sound) = 0;
  // A box the worker does not wait for: 3 error, 1 warning.
  virtual void ShowBox(int kind, const QString& text) = 0;
  // The box of a rejected input; returns once it is closed or the run stops.
  virtual void ShowInputError(const QString& text) = 0;
  // The Yes/No question about an unexpected board state; false on a stop.
  virtual bool AskResetDevice() = 0;
};

// A debug record as the catalog keeps it.
struct DebugRecord {
  int kind = 0;
  QString command;
  QString dataType;
};

// Record kinds.
enum DebugKind : int { kDebugIn = 0, kDebugOut = 1, kDebugInFile = 2, kDebugFile = 3, kKeyIn = 4, kKeyScan = 6 };

struct DebugEnvironment {
  std::function<void()> loadDebugInfo;                // the last compile's debug information
  std::function<DebugRecord(std::uint16_t)> record;   // the record of an id
  std::function<void()> releaseMotionEditor;          // asks the motion editor for the device
  QString outFolder, outName;                         // the debug-out file
  QString inFolder, inName;                           // the debug-in file
};
// Reads the catalog and the settings; the motion editor is asked through the message layer.
DebugEnvironment IdeDebugEnvironment();

// Texts of the worker's messages, by the IDE's string numbers.
QString DebugString(unsigned id);

class DebugWorker {
 public:
  static constexpr int kOperandAttempts = 8192;

  DebugWorker(usb::CTargetLink& link, DebugShared& shared, DebugFace& face, DebugEnvironment env);
  // One whole run; returns when it has ended (the run flag is then 0).
  void Run();

 private:
  bool Running() const { return shared_.runFlag.load() == 1 && !ended_; }
  void EndRunWithBox(unsigned stringId);
  void ProcessRecord(std::uint16_t id);
  void ItemLoop();
  void Emit(const QString& text, bool endLine = false);
  bool ReadOperand();
  QString NextType();
  bool TerminalWord(const QString& item, int& index);
  int CursorArgument(const QString& argument);
  void Input(const QString& item);
  void SendInput(const std::vector<std::uint8_t>& bytes);
  void OpenDebugOutFile();
  void LoadInputFile();

  usb::CTargetLink& link_;
  DebugShared& shared_;
  DebugFace& face_;
  DebugEnvironment env_;
  bool ended_ = false;

  int kind_ = 0;
  QStringList items_, types_;
  int typeIndex_ = 0;
  std::optional<std::uint16_t> pendingId_;

  CTextFile outFile_;
  bool outOpen_ = false;
  bool outOpenedOnce_ = false;

  bool inputLoaded_ = false;
  bool fileArmed_ = false;
  bool idDiffers_ = false;
  std::uint16_t inputFileId_ = 0;
  QByteArray inputData_;
  int inputCursor_ = 0;
  usb::UsbStatusWord lastWaitStatus_ = usb::status::kNothingToRead;

  usb::DebugOutBuffer operand_{};
  int operandCount_ = 0;
};

// Starts and stops the worker thread; a stop always joins it.
class DebugSession {
 public:
  explicit DebugSession(DebugShared& shared) : shared_(shared) {}
  ~DebugSession() { Stop(); }
  // Stops a running worker, then starts one that runs `work`.
  void Start(std::function<void()> work);
  // Clears the run flag and joins the worker; false when none was running.
  bool Stop();
  bool Active() const { return thread_.joinable(); }

 private:
  DebugShared& shared_;
  std::thread thread_;
};

}  // namespace studio::build
