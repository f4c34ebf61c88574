// The frame page's buttons that open the frame match and offsets dialogs.
#include "frame/servo_check.h"

namespace motion {

void CServoCheck::OnMatch() {}

void CServoCheck::OnAdjustOffset() {}

}  // namespace motion
