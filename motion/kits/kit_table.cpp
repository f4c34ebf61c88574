/*
 * Holds the fixed table of the seven kits, looked up by kit index, and maps module kinds to and
 * from their names in the string tables. The dialogs read a kit's row through FindKit and judge a
 * pairing of module kinds with IsStandardKit.
 */
#include "kits/kit_table.h"

#include "common/motion_strings.h"

namespace motion {
namespace {

const std::array<KitInfo, kit::kCount>& Kits() {
  using namespace kind;
  // Rows are in kit-index order, so FindKit indexes the array directly; the last row, the
  // version-2 robot, has no button, name or picture.
  static const std::array<KitInfo, kit::kCount> kits = {{
      {1510, "Default", "BMP\\Brisvane.bmp", kStriderA, kOff, {}, -1, -1, -1, "Init0", "Init1"},
      {1503, "6-DOF BipedBris", "BMP\\6DOF.bmp", kStriderA, kOff, {}, 0, 0, 0, "6DOF0", "6DOF1"},
      {1504, "12-DOF BipedBris", "BMP\\12DOF.bmp", kStriderA, kOff, {}, 0, 0, 0, "12DOF0", "12DOF1"},
      {1506, "RobotBris", "BMP\\ROB.bmp", kHelmsman16, kOff, {kOff, kStrider8, kStriderA}, 0, 0, 0, "ROB0", "ROB1"},
      {1508, "HexapodBris", "BMP\\6FOOT.bmp", kStriderA, kStriderA, {}, 0, 1, 1, "HEX0", "HEX1"},
      {1509, "MiniHexapodBris", "BMP\\MINI.bmp", kHelmsman32, kHelmsman32, {kOff, kStrider8, kStriderA, kHelmsman32},
       0, 1, 1, "MINI0", "MINI1"},
      {0, "", "", kStriderA, kOff, {}, -1, -1, -1, "ROB0V2", "ROB1V2"},
  }};
  return kits;
}

}  // namespace

const KitInfo* FindKit(int index) {
  if (index < 0 || index >= kit::kCount) return nullptr;
  return &Kits()[static_cast<std::size_t>(index)];
}

int ModuleKindOfText(const QString& text) {
  // Scans every kind number below kUnknown, skipping numbers that have no string, and returns the
  // lowest match.
  for (int id = kind::kOff; id < kind::kUnknown; ++id) {
    const auto name = FindString(static_cast<unsigned>(id));
    if (name && name->compare(text, Qt::CaseInsensitive) == 0) return id;
  }
  return kind::kUnknown;
}

QString ModuleKindText(int kindId) { return LoadString(static_cast<unsigned>(kindId)); }

int DefaultLeftModuleKind(int kitIndex) {
  if (kitIndex == kit::kRobot) return kind::kHelmsman16;
  if (kitIndex == kit::kMiniHexapod) return kind::kHelmsman32;
  return kind::kStriderA;
}

bool IsStandardKit(int kitIndex, int leftKind, int rightKind) {
  switch (kitIndex) {
    case kit::kRobot: return leftKind == kind::kHelmsman16 && rightKind == kind::kOff;
    case kit::kHexapod: return leftKind == kind::kStriderA && rightKind == kind::kStriderA;
    case kit::kMiniHexapod: return leftKind == kind::kHelmsman32 && rightKind == kind::kHelmsman32;
    // Kits 0 to 2 and the version-2 robot expect Strider A on the left and no right module, as
    // their table rows give.
    default: return leftKind == kind::kStriderA && rightKind == kind::kOff;
  }
}

}  // namespace motion
