// What the grid keeps per cell beside its text: colours and the check box.
#pragma once
#include <QColor>

namespace motion {

// A cell's check box: none, clear or set.
enum CellCheck : int { kNoCheckBox = -1, kCheckClear = 0, kCheckSet = 1 };

struct CellData {
  QColor textColor;
  QColor backgroundColor;
  int check = kNoCheckBox;
};

// The grid's colours, taken from the system's palette.
struct GridColors {
  QColor window;          // default cell background, empty areas, check-box fill
  QColor windowText;      // default cell text
  QColor highlight;       // selected cell while the grid has the focus
  QColor highlightText;
  QColor buttonFace;      // selected cell without focus, when the selection always shows
  static GridColors FromSystem();
};

// Colours of the check box itself.
inline const QColor kCheckBorderColor{51, 102, 153};
inline const QColor kCheckMarkColor{51, 153, 51};

}  // namespace motion
