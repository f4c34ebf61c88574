// A font description with the fields the settings store keeps.
#pragma once
#include <QFont>
#include <QString>
#include <cstdint>

namespace studio {

struct LogFont {
  static constexpr int kFaceNameMax = 31;  // longer face names are cut

  std::int32_t lfHeight = 0;
  std::int32_t lfWidth = 0;
  std::int32_t lfEscapement = 0;
  std::int32_t lfOrientation = 0;
  std::int32_t lfWeight = 0;
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  QString lfFaceName;

  bool operator==(const LogFont&) const = default;
};

// Stored heights are in pixels of the screen the settings were made on.
inline constexpr int kDefaultPixelsPerInch = 96;

// a * b / c rounded half away from zero, as the platform's multiply-divide; -1 when c is 0.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);
// The point size of a stored height (negative for a character height).
inline std::int32_t PointSizeOfHeight(std::int32_t lfHeight, int pixelsPerInch) {
  return MulDiv(lfHeight, 72, pixelsPerInch);
}
// The stored (character) height of a point size.
inline std::int32_t HeightOfPointSize(std::int32_t points, int pixelsPerInch) {
  return -(points * pixelsPerInch / 72);
}

// The Qt font of a description: the height is the character height in pixels
// of a screen of `pixelsPerInch`.
QFont ToQFont(const LogFont& font, int pixelsPerInch = kDefaultPixelsPerInch);
// `base` with the face, height and weight of a Qt font.
LogFont FromQFont(const QFont& font, LogFont base, int pixelsPerInch = kDefaultPixelsPerInch);

}  // namespace studio
