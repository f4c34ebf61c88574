// Where the servo manager images hold the ids of the two servo modules: file
// offsets (the 55-byte header counted) and what each place holds. The editor
// writes the kit's ids there into its copies; the build stamps the default
// ids 0 and 1 into the Lib images; the simulated board reads them back.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace servoimage {

enum class ImageKind { Ui, Stop };

// The smallest image file the board can take: the header and a whole image.
inline constexpr std::size_t kMinImageFileSize = 55 + 16384;
inline constexpr std::size_t kMtpHeaderBytes = 55;

struct PatchPlace {
  std::uint32_t offset;  // in the file
  int module;            // 0 or 1
  bool timesEight;       // the place holds id × 8
};

// Every place of an image kind, in the order they are written.
const std::vector<PatchPlace>& PatchPlaces(ImageKind kind);

// The byte a place holds for module ids `id0` and `id1`.
std::uint8_t PlaceByte(const PatchPlace& place, std::uint8_t id0, std::uint8_t id1);

// The kind of an image by its file name ("ServoUI3.MTP", any case); false for another name.
bool KindOfImageName(std::string_view fileName, ImageKind& kind, int& boardId);

// Writes the ids into the file image `bytes`; false (nothing written) when it is too short.
bool PatchImageBytes(std::vector<std::uint8_t>& bytes, ImageKind kind, std::uint8_t id0, std::uint8_t id1);

// Reads the ids back from a file image; false when the places disagree with
// each other or the image is too short.
bool ReadModuleIds(const std::vector<std::uint8_t>& bytes, ImageKind kind, std::uint8_t& id0, std::uint8_t& id1);

}  // namespace servoimage
