// Carrying the option choices of one chip over to another chip.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace transom {

// Results of the conversions and the comparison.
inline constexpr int kAllTranslated = 1;
inline constexpr int kSomeNotTranslated = 0;
inline constexpr int kNotAllowed = -1;
inline constexpr int kNotLoaded = -2;
// The target option file could not be written: a failure, whatever was translated.
inline constexpr int kNotWritten = -3;

// Whether the source chip's [program] CONVERT line lists the target.
bool ConversionAllowed(const std::string& folder, const std::string& source, const std::string& target);

// Reads `sourceOpt` as the source chip's option file and writes the target
// chip's options to `targetOpt` (nothing is written when it is empty). The
// lines of the report list are given to `report` when it has more than its
// two opening lines and `report` is set.
int Convert(const std::string& folder, const std::string& sourceOpt, const std::string& targetOpt,
            const std::string& source, const std::string& target,
            const std::function<void(const std::vector<std::string>&)>& report);

int CompareSelections(const std::string& folder, const std::string& first, const std::string& second);

// The report list of the last conversion.
const std::vector<std::string>& ReportList();

}  // namespace transom
