// The option library is built three times from these sources: the option
// dialog's library, the converter and the code-file recovery library. What
// differs between them is fixed here at build time.
#pragma once

namespace options {

enum class Flavor { kTrellis, kTransom, kRebate };

#if defined(OPTIONS_FLAVOR_TRANSOM)
inline constexpr Flavor kFlavor = Flavor::kTransom;
#elif defined(OPTIONS_FLAVOR_REBATE)
inline constexpr Flavor kFlavor = Flavor::kRebate;
#else
inline constexpr Flavor kFlavor = Flavor::kTrellis;
#endif

struct FlavorTraits {
  bool readsWarning;         // [warning] is a section of its own
  bool readsProgram;         // [program] is a section of its own
  bool versionsAsThousandths;  // both version headers: second token, v/1000 and (v%1000)/100
  bool onlyAndOrWords;       // a word in a dependency other than AND/OR is a format error
  bool pinNamesByBitIndex;   // per-pin name: start + bit index in decimal, not start + k as a character
  bool collectParseErrors;   // parse errors set the first error code instead of showing a box
  bool writesEedata;         // option file: comment class 9
  bool writesExternalLine;   // option file: "SysFreq=External" while the clock is external
  bool alwaysWritesText;     // option file: the 62H record even when empty
  bool marksMiscSelections;  // misc choices are marks on the selections (several for MULTIPLE_MODE)
  const char* creator;       // option file: comment class 0
};

inline constexpr FlavorTraits TraitsOf(Flavor f) {
  switch (f) {
    case Flavor::kTransom:
      return {true, false, false, false, false, false, false, false, false, false, "TRELLISDLG.DLL 1.00"};
    case Flavor::kRebate:
      return {false, false, true, true, true, true, false, false, true, true, "VK-VERIFY   1.00"};
    case Flavor::kTrellis:
    default:
      return {true, true, false, false, false, false, true, true, false, false, "TRELLISDLG.DLL 1.00"};
  }
}

inline constexpr FlavorTraits kTraits = TraitsOf(kFlavor);

}  // namespace options
