// The frame page's buttons that open the frame match and offsets dialogs.
#include "common/motion_strings.h"
#include "frame/servo_check.h"
#include "match/frame_match.h"
#include "offsets/offset_check.h"

namespace motion {

// Runs the frame match dialog modally on the page's two module ids, telling it whether module 1 is
// in use.
void CServoCheck::OnMatch() {
  CFrameMatch match(model_.moduleIds[0], model_.moduleIds[1], model_.module1InUse != 0, window(), &link_);
  match.exec();
}

void CServoCheck::OnAdjustOffset() {
  // A module 1 channel counts as enabled only while module 1 is in use; each module is labelled
  // with string 104 followed by its id.
  std::array<std::array<bool, kChannels>, kModules> enabled{};
  for (int c = 0; c < kChannels; ++c) {
    enabled[0][c] = model_.rows[0][c].enabled != 0;
    enabled[1][c] = model_.rows[1][c].enabled != 0 && model_.module1InUse != 0;
  }
  const QString module = LoadString(104);
  AdjustOffsets(window(), enabled, module + QString::number(model_.moduleIds[0]),
                module + QString::number(model_.moduleIds[1]), selection_.module0InUse != 0,
                selection_.module1InUse != 0, &link_);
}

}  // namespace motion
