/*
 * Converts between LogFont descriptions and QFont, and provides the rounding multiply-then-divide
 * used with them.
 */
#include "settings/log_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace studio {

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  // A zero divisor returns -1 instead of dividing.
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  // The product is taken in 64 bits and rounded half away from zero: MulDiv(7, 1, 2) gives 4 and
  // MulDiv(-7, 1, 2) gives -4.
  const std::int64_t magnitude = (std::llabs(product) + std::llabs(c) / 2) / std::llabs(c);
  return static_cast<std::int32_t>((product < 0) != (c < 0) ? -magnitude : magnitude);
}

QFont ToQFont(const LogFont& f, int pixelsPerInch) {
  QFont font(f.lfFaceName);
  // Source text wants a fixed pitch even where the named face is missing.
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // The editor control sizes its styles in points and ignores pixel-sized fonts.
  if (f.lfHeight != 0 && pixelsPerInch > 0) font.setPointSizeF(std::abs(f.lfHeight) * 72.0 / pixelsPerInch);
  // A weight of 0 or less leaves Qt's default weight.
  if (f.lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(f.lfWeight, 1, 1000)));
  font.setItalic(f.lfItalic != 0);
  font.setUnderline(f.lfUnderline != 0);
  font.setStrikeOut(f.lfStrikeOut != 0);
  return font;
}

LogFont FromQFont(const QFont& font, LogFont base, int pixelsPerInch) {
  base.lfFaceName = font.family().left(LogFont::kFaceNameMax);
  // A pixel size is used as it is. Otherwise 12 points at 96 pixels per inch gives lround(12 * 96
  // / 72) = 16, stored as -16. With neither, base keeps its height, as it keeps every field not
  // set here.
  if (font.pixelSize() > 0) base.lfHeight = -font.pixelSize();
  else if (font.pointSizeF() > 0) base.lfHeight = -static_cast<std::int32_t>(std::lround(font.pointSizeF() * pixelsPerInch / 72.0));
  base.lfWeight = font.weight();
  base.lfItalic = font.italic() ? 1 : 0;
  base.lfUnderline = font.underline() ? 1 : 0;
  base.lfStrikeOut = font.strikeOut() ? 1 : 0;
  return base;
}

}  // namespace studio
