// libusb's session: shared while held, ended with its event thread when the
// last holder lets go.
#include <dirent.h>
#include <gtest/gtest.h>

#include "usb/libusb_session.h"

namespace {

int ThreadCount() {
  DIR* tasks = opendir("/proc/self/task");
  int count = 0;
  while (const dirent* e = readdir(tasks))
    if (e->d_name[0] != '.') ++count;
  closedir(tasks);
  return count;
}

TEST(LibusbSession, HoldersShareOneSessionAndTheLastEndsItsThread) {
  const int before = ThreadCount();
  usb::LibusbHold first = usb::HoldLibusb();
  ASSERT_NE(first, nullptr);
  usb::LibusbHold second = usb::HoldLibusb();
  EXPECT_EQ(first, second);
  first.reset();
  EXPECT_NE(second, nullptr);
  second.reset();
  EXPECT_EQ(ThreadCount(), before);
  // A later holder starts it anew.
  EXPECT_NE(usb::HoldLibusb(), nullptr);
  EXPECT_EQ(ThreadCount(), before);
}

}  // namespace
