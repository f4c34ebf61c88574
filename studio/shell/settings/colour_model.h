// The editor's colour model: items (named by string numbers) map to palette
// indexes, and the eleven-entry palette maps indexes to colours.
#pragma once
#include <QColor>
#include <array>
#include <cstdint>
#include <map>

namespace studio {

class CProfileStore;

// A colour as red in the low byte, then green, then blue.
using ColorRef = std::uint32_t;
constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}
inline QColor ToQColor(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

namespace colour_item {
constexpr unsigned kText = 160;
constexpr unsigned kTextSelection = 161;
constexpr unsigned kForegroundCursorLine = 162;
constexpr unsigned kKeyword = 163;
constexpr unsigned kComment = 164;
constexpr unsigned kNumber = 165;
constexpr unsigned kString = 166;
constexpr unsigned kOperator = 167;
constexpr unsigned kBackgroundCursorLine = 168;
}  // namespace colour_item

struct ColorName {
  ColorRef colour;
  const char* name;
};
// The palette's colours and names; a colour combo's item index is the palette index.
extern const std::array<ColorName, 11> ColorNameTable;

// A map whose look-up of a missing key adds it with the value 0.
class IndexMap {
 public:
  std::int32_t& operator[](std::int32_t key) { return entries_[key]; }
  bool Contains(std::int32_t key) const { return entries_.count(key) != 0; }
  std::size_t Size() const { return entries_.size(); }

 private:
  std::map<std::int32_t, std::int32_t> entries_;
};

struct ColourModel {
  IndexMap bg;  // BgColorMap: item -> palette index
  IndexMap fg;  // FgColorMap
  std::map<std::int32_t, ColorRef> palette;  // ColorPalette

  // The colour of a palette index; an index the palette lacks is added as black.
  ColorRef PaletteColour(std::int32_t index) { return palette[index]; }
  ColorRef Background(unsigned item) { return PaletteColour(bg[static_cast<std::int32_t>(item)]); }
  ColorRef Foreground(unsigned item) { return PaletteColour(fg[static_cast<std::int32_t>(item)]); }
};

// The process-wide colour model, loaded once at start-up.
ColourModel& Colours();

// The palette index an item's colour has by default (0 for an item without one).
std::int32_t DefaultColourIndex(bool foreground, unsigned item);

// Reads the sixteen colour settings (a missing value or -1 gives the default)
// and fills the palette.
void LoadColourSettings(ColourModel& model, const CProfileStore& store);

}  // namespace studio
