// The IDE's integer settings with their defaults and accepted values, read in
// one place (CProfileStore::Get) and handed out.
#pragma once
#include <cstdint>

namespace studio::settings {

enum class Accept {
  AsStored,       // used as stored
  NonZeroIsOn,    // 0 off, any other value 1
  OnlyOneIsOn,    // 1 on, any other value 0
  SignedRange,    // min..max, else the default
  UnsignedRange,  // min..max compared unsigned (a negative value is out of range)
};

struct IntSetting {
  const char* section;
  const char* name;
  std::int32_t defaultValue;
  Accept accept = Accept::AsStored;
  std::int32_t min = 0;
  std::int32_t max = 0;
};

inline constexpr char kPreference[] = "Preference";
inline constexpr char kFont[] = "Font";
inline constexpr char kPrtFont[] = "Prt Font";
inline constexpr char kBgColor[] = "BG Color";
inline constexpr char kFgColor[] = "FG Color";
inline constexpr char kTerminalWindow[] = "Terminal Window";
inline constexpr char kProject[] = "Project";
inline constexpr char kExampleFolder[] = "Example Folder";

inline constexpr IntSetting kTabbedMdi{kPreference, "Tabbed MDI", 1};
inline constexpr IntSetting kOutlining{kPreference, "Outlining", 1, Accept::NonZeroIsOn};
inline constexpr IntSetting kQlParser{kPreference, "QL Parser", 1, Accept::NonZeroIsOn};
inline constexpr IntSetting kHighlightCurrentLine{kPreference, "Highlight Current Line", 0, Accept::NonZeroIsOn};
inline constexpr IntSetting kLineCount{kPreference, "Line Count", 0, Accept::OnlyOneIsOn};
inline constexpr IntSetting kCenterLine{kPreference, "Center Line", 0, Accept::NonZeroIsOn};
inline constexpr IntSetting kKeepTabs{kPreference, "Keep Tabs", 1, Accept::NonZeroIsOn};
inline constexpr IntSetting kTabSize{kPreference, "Tab Size", 4, Accept::SignedRange, 0, 11};
inline constexpr IntSetting kIndentSize{kPreference, "Indent Size", 4, Accept::SignedRange, 0, 10};
inline constexpr IntSetting kSelectionMargin{kPreference, "Selection Margin", 1, Accept::NonZeroIsOn};
inline constexpr IntSetting kSplitCtrlTop{kPreference, "SplitCtrl Top", 250};
// The printer font's size in tenths of a point: its font dialog offers only
// sizes in this range, so that what it offers is what is stored and read back.
inline constexpr IntSetting kPrinterFontSize{kPrtFont, "Size", 100, Accept::SignedRange, 50, 300};
inline constexpr IntSetting kMaxLine{kTerminalWindow, "Max Line", 10000, Accept::UnsignedRange, 100, 10000};
inline constexpr IntSetting kMaxChar{kTerminalWindow, "Max Char", 255, Accept::UnsignedRange, 128, 255};
// Font heights are pixels of the screen the font was chosen on (negative: the
// character's height); far beyond any size the font page offers on any screen.
inline constexpr std::int32_t kMostFontPixels = 1000;
inline constexpr IntSetting kFontHeight{kFont, "lfHeight", -16, Accept::SignedRange, -kMostFontPixels, kMostFontPixels};
inline constexpr IntSetting kFontWeight{kFont, "lfWeight", 400, Accept::SignedRange, 0, 1000};
inline constexpr IntSetting kPrtFontHeight{kPrtFont, "lfHeight", -16, Accept::SignedRange, -kMostFontPixels,
                                           kMostFontPixels};
inline constexpr IntSetting kPrtFontWeight{kPrtFont, "lfWeight", 400, Accept::SignedRange, 0, 1000};

// Applies the setting's rule to a value read from the store.
constexpr std::int32_t Accepted(const IntSetting& s, std::int32_t value) {
  switch (s.accept) {
    case Accept::AsStored: return value;
    case Accept::NonZeroIsOn: return value != 0 ? 1 : 0;
    case Accept::OnlyOneIsOn: return value == 1 ? 1 : 0;
    case Accept::SignedRange: return value >= s.min && value <= s.max ? value : s.defaultValue;
    case Accept::UnsignedRange: {
      const auto u = static_cast<std::uint32_t>(value);
      return u >= static_cast<std::uint32_t>(s.min) && u <= static_cast<std::uint32_t>(s.max) ? value
                                                                                              : s.defaultValue;
    }
  }
  return value;
}

}  // namespace studio::settings
