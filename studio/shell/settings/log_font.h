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

// The Qt font of a description: the height is the character height in pixels.
QFont ToQFont(const LogFont& font);
// `base` with the face, height and weight of a Qt font.
LogFont FromQFont(const QFont& font, LogFont base);

}  // namespace studio
