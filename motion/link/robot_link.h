// The editor's side of sharing the USB device with the IDE.
#pragma once

namespace motion {

// Stops the link's worker and leaves the device closed, before the IDE takes
// it. Nothing is open until the robot link exists, so there is nothing to do yet.
void ReleaseDeviceForIde();

}  // namespace motion
