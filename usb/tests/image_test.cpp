// Loading a target image: its used size, download length and size share.
#include <gtest/gtest.h>

#include <filesystem>

#include "board_fixture.h"
#include "pipe_guard.h"
#include "usb/mtp_image.h"

namespace usbtest {
namespace {

using namespace usb;

struct SizeCase {
  int last;          // index of the last nonzero byte, -1 for none
  int used;
  int length;        // bytes downloaded
  const char* share;
};

class ImageSize : public ::testing::TestWithParam<SizeCase> {
 protected:
  simboard::testing::PrivateEndpointFolder folder_;
};

TEST_P(ImageSize, UsedSizeLengthAndShare) {
  const std::string path = folder_.Path() + "i.mtp";
  std::vector<std::uint8_t> image(kImageSize, 0);
  if (GetParam().last >= 0) image[GetParam().last] = 0x5A;
  WriteMtp(path, image);
  ImageBuffer buffer{};
  int used = -1;
  ASSERT_TRUE(LoadImageFile(path, buffer, used));
  EXPECT_EQ(used, GetParam().used);
  EXPECT_EQ(DownloadLength(used), GetParam().length);
  char share[16];
  std::snprintf(share, sizeof share, "%0.1f", ImageSizeShare(used));
  EXPECT_STREQ(share, GetParam().share);
}

// An image that ends below the measured span reports 0.0, never 100.0.
INSTANTIATE_TEST_SUITE_P(Images, ImageSize,
                         ::testing::Values(SizeCase{4095, 4095, 4096, "14.3"}, SizeCase{4096, 4096, 4160, "14.3"},
                                           SizeCase{16383, 16383, 16384, "100.0"}, SizeCase{-1, 0, 64, "0.0"},
                                           SizeCase{1000, 1000, 1024, "0.0"}, SizeCase{63, 63, 64, "0.0"},
                                           SizeCase{64, 64, 128, "0.0"}));

TEST(ImageFile, ShortFileLeavesZerosAndUnreadablePathsFail) {
  simboard::testing::PrivateEndpointFolder folder;
  ImageBuffer buffer;
  buffer.fill(0x77);
  int used = -1;
  WriteMtp(folder.Path() + "short.mtp", {1, 2});
  ASSERT_TRUE(LoadImageFile(folder.Path() + "short.mtp", buffer, used));
  EXPECT_EQ(used, 1);
  EXPECT_EQ(buffer[2], 0);
  EXPECT_EQ(buffer[kImageSize - 1], 0);
  // A file shorter than its header gives an empty image.
  std::ofstream(folder.Path() + "tiny.mtp") << "abc";
  ASSERT_TRUE(LoadImageFile(folder.Path() + "tiny.mtp", buffer, used));
  EXPECT_EQ(used, 0);
  used = -1;
  EXPECT_FALSE(LoadImageFile(folder.Path() + "missing.mtp", buffer, used));
  EXPECT_FALSE(LoadImageFile(folder.Path(), buffer, used));
  EXPECT_EQ(used, -1);
}

// Build > Download... browses all files: a named pipe chosen there, or a link
// to a device, is refused at once instead of holding the IDE (or a usblink
// caller) until a writer comes, or reading without end.
TEST(ImageFile, APipeOrADeviceIsRefusedWithoutWaiting) {
  simboard::testing::PrivateEndpointFolder folder;
  const std::string pipe = folder.Path() + "image.mtp";
  ASSERT_TRUE(plat::testing::MakePipe(pipe));
  std::filesystem::create_symlink("/dev/zero", folder.Path() + "zero.mtp");
  WriteMtp(folder.Path() + "huge.mtp", std::vector<std::uint8_t>(kMostImageFileBytes, 1));
  for (const std::string name : {"image.mtp", "zero.mtp", "huge.mtp"}) {
    SCOPED_TRACE(name);
    ImageBuffer buffer;
    buffer.fill(0x77);
    int used = -1;
    bool loaded = true;
    EXPECT_TRUE(plat::testing::EndsWithoutWaiting(pipe, [&] { loaded = LoadImageFile(folder.Path() + name, buffer, used); }));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(used, -1);
    EXPECT_EQ(buffer[0], 0x77);
  }
}

}  // namespace
}  // namespace usbtest
