// The BrisBASIC program of a continuous motion: the two modules' Peripheral
// lines, Main calling SetFrameRun for each item, Initial setting the servo
// offsets, and the fixed SetFrameRun routine. Save mode writes the whole list
// to the program and the .frs beside it; range mode writes items From..To to a
// program of its own.
#pragma once
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace motion {

// One item as the grid holds it: the cell texts and the two check boxes.
struct ActionItemCells {
  QString frame0Text;  // "Frame%d"
  QString frame1Text;
  QString delayText;   // "%dms"
  bool check0 = false;
  bool check1 = false;
};

using ModuleOffsets = std::array<int, 16>;

struct GenerationInput {
  std::vector<ActionItemCells> items;
  bool run0 = true;
  bool run1 = false;
  int id0 = 0;
  int id1 = 1;
  bool repeat = false;
  int kind0 = 0;  // module kinds of the kit (string numbers)
  int kind1 = 0;
  std::array<ModuleOffsets, 2> offsets{};
};

// "ServoStrider8" (kind 503), "ServoStrider8A" (504), else "ServoStriderA".
const char* PeripheralTypeName(int kind);

// The program's text with '\n' line ends, holding the items first..last of
// the list (none when first > last); the comment lines count from the item's
// place in the whole list.
std::string BasicProgramText(const GenerationInput& input, int first, int last);

// What went wrong in a pass: the file that could not be written (empty: none).
struct GenerationResult {
  QString failedPath;
  QString why;  // the reason for the failed path: the platform writer's, or the list's own
  bool Ok() const { return failedPath.isEmpty(); }
};

// Told of each item (from 0) as the .frs entry of it is made.
using ItemProgress = std::function<void(int item)>;

// Save mode: the whole list into `programPath` and the .frs at `actionListPath`,
// each replaced whole. The two stay a pair: when the .frs cannot be written,
// the program stays as it was too. A list too large for a load to take back is
// refused before either is written, with the load's reason.
GenerationResult GenerateBasicProgram(const GenerationInput& input, const QString& programPath,
                                      const QString& actionListPath, const ItemProgress& progress = {});
// The .frs of the list alone, replaced whole like save mode's.
GenerationResult WriteActionListOf(const GenerationInput& input, const QString& actionListPath,
                                   const ItemProgress& progress = {});
// Range mode: items from..to into `rangePath`; no .frs is touched.
GenerationResult GenerateBasicProgram(const GenerationInput& input, const QString& rangePath, int from, int to);

// "~~<name less its last four characters>_<from>_<to>.brb" beside the program.
QString RangeProgramPath(const QString& programPath, const QString& continuousFrameName, int from, int to);

}  // namespace motion
