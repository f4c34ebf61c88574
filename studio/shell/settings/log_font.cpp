#include "settings/log_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace studio {

QFont ToQFont(const LogFont& f) {
  QFont font(f.lfFaceName);
  // Source text wants a fixed pitch even where the named face is missing.
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // Heights are logical units at 96 per inch; the editor control sizes its
  // styles in points and ignores pixel-sized fonts.
  if (f.lfHeight != 0) font.setPointSizeF(std::abs(f.lfHeight) * 72.0 / 96.0);
  if (f.lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(f.lfWeight, 1, 1000)));
  font.setItalic(f.lfItalic != 0);
  font.setUnderline(f.lfUnderline != 0);
  font.setStrikeOut(f.lfStrikeOut != 0);
  return font;
}

LogFont FromQFont(const QFont& font, LogFont base) {
  base.lfFaceName = font.family().left(LogFont::kFaceNameMax);
  if (font.pixelSize() > 0) base.lfHeight = -font.pixelSize();
  else if (font.pointSizeF() > 0) base.lfHeight = -static_cast<std::int32_t>(std::lround(font.pointSizeF() * 96.0 / 72.0));
  base.lfWeight = font.weight();
  base.lfItalic = font.italic() ? 1 : 0;
  base.lfUnderline = font.underline() ? 1 : 0;
  base.lfStrikeOut = font.strikeOut() ? 1 : 0;
  return base;
}

}  // namespace studio
