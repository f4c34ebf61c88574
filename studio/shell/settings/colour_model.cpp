/*
 * Holds the palette table and the process-wide colour model, and fills that model at start-up.
 * kColourDefaults lists the sixteen item settings with their default palette indexes.
 * LoadColourSettings reads each setting from the foreground or background section, and
 * DefaultColourIndex looks up one item in the same table.
 */
#include "settings/colour_model.h"

#include "common/string_table.h"
#include "settings/profile_store.h"
#include "settings/settings_table.h"

namespace studio {

// The array's order is the palette index, from 0 for Black to 10 for DeepGreen.
const std::array<ColorName, 11> ColorNameTable = {{
    {Rgb(0, 0, 0), "Black"},
    {Rgb(255, 255, 255), "White"},
    {Rgb(127, 127, 127), "Gray"},
    {Rgb(255, 0, 0), "Red"},
    {Rgb(255, 127, 0), "Orange"},
    {Rgb(255, 255, 0), "Yellow"},
    {Rgb(0, 255, 0), "Green"},
    {Rgb(0, 255, 255), "Cyan"},
    {Rgb(0, 0, 255), "Blue"},
    {Rgb(255, 0, 255), "Fuchsia"},
    {Rgb(0, 128, 0), "DeepGreen"},
}};

ColourModel& Colours() {
  // Created on the first call and shared by every caller after it.
  static ColourModel model;
  return model;
}

namespace {

struct ColourDefault {
  bool foreground;
  unsigned item;
  std::int32_t index;
};

// The start-up reads, in their order.
constexpr ColourDefault kColourDefaults[] = {
    {false, colour_item::kText, 1},           {false, colour_item::kTextSelection, 0},
    {false, colour_item::kKeyword, 1},        {false, colour_item::kComment, 1},
    {false, colour_item::kNumber, 1},         {false, colour_item::kString, 1},
    {false, colour_item::kOperator, 1},       {false, colour_item::kBackgroundCursorLine, 5},
    {true, colour_item::kText, 0},            {true, colour_item::kTextSelection, 1},
    {true, colour_item::kKeyword, 8},         {true, colour_item::kComment, 10},
    {true, colour_item::kNumber, 3},          {true, colour_item::kString, 9},
    {true, colour_item::kOperator, 0},        {true, colour_item::kForegroundCursorLine, 0},
};

}  // namespace

std::int32_t DefaultColourIndex(bool foreground, unsigned item) {
  // A linear search of sixteen entries: (true, kKeyword) gives 8, which is Blue, and (false,
  // kForegroundCursorLine), which is absent from the table, gives 0.
  for (const ColourDefault& d : kColourDefaults)
    if (d.foreground == foreground && d.item == item) return d.index;
  return 0;
}

void LoadColourSettings(ColourModel& model, const CProfileStore& store) {
  for (const ColourDefault& d : kColourDefaults) {
    const QString section = QString::fromUtf8(d.foreground ? settings::kFgColor : settings::kBgColor);
    // The setting's key is the item's string-table text, and its default is the table's index.
    std::int32_t value = store.GetInt(section, LoadString(d.item), d.index);
    // A stored -1 counts as unset too, so it also becomes the default.
    if (value == -1) value = d.index;
    (d.foreground ? model.fg : model.bg)[static_cast<std::int32_t>(d.item)] = value;
  }
  // The palette is rebuilt from the fixed table, so settings can change which index an item uses
  // but never the colours themselves.
  for (std::size_t i = 0; i < ColorNameTable.size(); ++i)
    model.palette[static_cast<std::int32_t>(i)] = ColorNameTable[i].colour;
}

}  // namespace studio
