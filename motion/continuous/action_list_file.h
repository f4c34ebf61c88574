// The continuous-frames file (.frs): an INI text with the module switches and
// ids in [ID] and one entry per item in [FRAMES], keyed by the item's row.
#pragma once
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

namespace motion {

inline constexpr char kActionListSignature[] = "FRAMES";
// The most bytes a .frs may take, for both ways: a load refuses a larger file,
// and a save that would write a larger one writes nothing, so every list saved
// loads again. An item takes some 45 bytes, so this is some 370,000 items, far
// beyond any robot's list; it keeps a stray file from filling the memory. (The
// INI reader under the load takes files of this size.)
inline constexpr std::size_t kMostActionListBytes = 16 * 1024 * 1024;
// The limit in force: kMostActionListBytes unless a test set another.
std::size_t MostActionListBytes();
// Test seam: a smaller limit for both ways, so that a list of a few thousand
// items reaches it; nullopt restores kMostActionListBytes.
void SetMostActionListBytesForTesting(std::optional<std::size_t> bytes);
// An item's delay in ms; the program pauses for it as a Word.
inline constexpr int kLongestDelay = 65535;
// The ids the page's id choices offer.
inline constexpr int kLargestModuleId = 31;

// "en: %d , %2d": a module's run switch and id.
QString FormatModuleSwitch(bool run, int id);
// "%8s : %d , %8s : %d , %d": both frame cells as they stand, the run flags and the delay.
QString FormatFramesEntry(const QString& frame0Text, int flag0, const QString& frame1Text, int flag1, int delay);

// The numbers the page's cells hold, read as a decimal scan after the text's
// fixed part ("Frame%d", "%dms"); 0 when the text has no number there.
int ScanFrameNumber(const QString& text);
int ScanDelay(const QString& text);
int ScanInteger(const QString& text);

// One [ID] M1/M2 value taken apart, its id brought into 0..kLargestModuleId;
// nullopt when its tag is not "en".
struct ModuleSwitch {
  bool run = false;
  int id = 0;
};
std::optional<ModuleSwitch> ParseModuleSwitch(QString value);

// One [FRAMES] value taken apart; its delay brought into 0..kLongestDelay.
struct FramesEntry {
  int frame0 = 0;
  int flag0 = 0;
  int frame1 = 0;
  int flag1 = 0;
  int delay = 0;
};
FramesEntry ParseFramesEntry(QString value);

// Everything a load reads from the file, before the page takes any of it.
struct ActionListContents {
  bool signatureOk = false;
  std::optional<ModuleSwitch> module0;  // nullopt: M1 missing or not "en"
  std::optional<ModuleSwitch> module1;
  bool repeat = false;
  std::vector<FramesEntry> entries;     // up to the first missing or empty key
  bool tooLarge = false;                // larger than MostActionListBytes: nothing was read
};
// A file that is no regular file, or larger than MostActionListBytes, reads as
// one without the signature.
ActionListContents ReadActionList(const QString& path);

// Why a list read from a file cannot be loaded. A refused file gives the page
// nothing: neither its items, nor its switches, nor its name and paths. Two
// modules may share an id only while one of them does not run.
enum class ActionListRefusal { kNone, kTooLarge, kInvalidFormat, kSameModuleId };
ActionListRefusal RefusalOf(const ActionListContents& contents);

// The whole file in one write: [ID] (Signature, M1, M2, REPEAT) then the
// [FRAMES] entries keyed by their place. The old file is replaced whole,
// without reading it, so no entry of a longer list survives and a failed write
// leaves it as it was. A list whose file would take more than
// MostActionListBytes is refused before anything is written.
struct ActionListHeader {
  bool run0 = true;
  int id0 = 0;
  bool run1 = false;
  int id1 = 1;
  bool repeat = false;
};
// The bytes WriteActionList writes for the list, counted without making them.
std::size_t ActionListBytes(const ActionListHeader& header, const std::vector<QString>& entries);
// True when a load takes the file of the list back.
bool ActionListFits(const ActionListHeader& header, const std::vector<QString>& entries);
enum class ActionListWrite { kWritten, kTooLarge, kFailed };
ActionListWrite WriteActionList(const QString& path, const ActionListHeader& header,
                                const std::vector<QString>& entries);

}  // namespace motion
