// servostamp: the last step of building a servo manager image. It checks that
// the image is whole and writes the default module ids 0 and 1 at the places
// the editor later patches:  servostamp ui|stop <image.MTP>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/binio.h"
#include "servo_image_places.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "ui" && std::string(argv[1]) != "stop")) {
    std::fputs("usage: servostamp ui|stop <image.MTP>\n", stderr);
    return 2;
  }
  const auto kind = std::string(argv[1]) == "ui" ? servoimage::ImageKind::Ui : servoimage::ImageKind::Stop;
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "servostamp: cannot read %s\n", argv[2]);
      return 1;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!servoimage::PatchImageBytes(bytes, kind, 0, 1)) {
    std::fprintf(stderr, "servostamp: %s is shorter than a whole image (%zu bytes)\n", argv[2],
                 servoimage::kMinImageFileSize);
    return 1;
  }
  // Replaced whole through the platform's writer, never through another user's link.
  if (!plat::WriteFileAtomic(argv[2], bytes)) {
    std::fprintf(stderr, "servostamp: cannot write %s: %s\n", argv[2], plat::WriteFailureReason().c_str());
    return 1;
  }
  return 0;
}
