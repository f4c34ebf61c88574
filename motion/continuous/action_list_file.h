// The continuous-frames file (.frs): an INI text with the module switches and
// ids in [ID] and one entry per item in [FRAMES], keyed by the item's row.
#pragma once
#include <QString>
#include <optional>
#include <vector>

namespace motion {

inline constexpr char kActionListSignature[] = "FRAMES";

// "en: %d , %2d": a module's run switch and id.
QString FormatModuleSwitch(bool run, int id);
// "%8s : %d , %8s : %d , %d": both frame cells as they stand, the run flags and the delay.
QString FormatFramesEntry(const QString& frame0Text, int flag0, const QString& frame1Text, int flag1, int delay);

// The numbers the page's cells hold, read as a decimal scan after the text's
// fixed part ("Frame%d", "%dms"); 0 when the text has no number there.
int ScanFrameNumber(const QString& text);
int ScanDelay(const QString& text);
int ScanInteger(const QString& text);

// One [ID] M1/M2 value taken apart; nullopt when its tag is not "en".
struct ModuleSwitch {
  bool run = false;
  int id = 0;
};
std::optional<ModuleSwitch> ParseModuleSwitch(QString value);

// One [FRAMES] value taken apart.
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
};
// A file that is no regular file, or far larger than any list, reads as one
// without the signature.
ActionListContents ReadActionList(const QString& path);

// Writers, key by key through the INI module; false when the file cannot be written.
bool WriteActionListHeader(const QString& path, bool run0, int id0, bool run1, int id1);
bool WriteActionListRepeat(const QString& path, bool repeat);
bool WriteActionListEntry(const QString& path, int row, const QString& entry);

}  // namespace motion
