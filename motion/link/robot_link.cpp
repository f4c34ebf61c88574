#include "link/robot_link.h"

namespace motion {

void ReleaseDeviceForIde() {}

}  // namespace motion
