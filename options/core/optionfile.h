// The option file (.OPT): records written from a model and read back into one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model.h"

namespace options {

inline constexpr std::uint8_t kRecHeader = 0x48;
inline constexpr std::uint8_t kRecOptionData = 0x50;
inline constexpr std::uint8_t kRecEvChip = 0x60;
inline constexpr std::uint8_t kRecOptionText = 0x62;
inline constexpr std::uint8_t kRecComment = 0x88;
inline constexpr std::uint8_t kRecEnd = 0x8A;

// Transfers the body choices into the EV chips' option bytes and composes
// the whole file; empty when a record would outgrow its length field.
std::vector<std::uint8_t> ComposeOptionFile(OptionModel& model);

// 1 when written; 0 with model.errorCode 8 when the file cannot be created
// (an existing file is then left as it was).
int WriteOptionFile(OptionModel& model, const std::string& path);

// 1 when the end record was reached; 0 with model.errorCode 5 (no file),
// 11 (bad header, a damaged or missing record) or 13 (another chip).
int ReadOptionFile(OptionModel& model, std::string_view body, const std::string& path);

// The name=value line of a misc item in this build's wording; empty when the
// item has none.
std::string OptionTextLine(const OptionModel& model, const MiscItem& item);

}  // namespace options
