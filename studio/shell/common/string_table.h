// The IDE's texts, kept by their string numbers. A loaded resource library
// answers first, so that a translated library changes every text it holds.
#pragma once
#include <QString>
#include <optional>

namespace studio {

// The text of string `id`: the resource library's when it has one, else the
// built-in one; nullopt when neither has it.
std::optional<QString> FindString(unsigned id);
// As FindString, with an empty text for a missing string.
QString LoadString(unsigned id);

// The resource library's look-up: UTF-8 text or null. nullptr removes it.
using ResourceStringLookup = const char* (*)(unsigned id);
void SetResourceStrings(ResourceStringLookup lookup);

// String numbers that several places of the program use.
namespace ids {
constexpr unsigned kMainTitle = 128;        // "BrisBASIC Studio"
constexpr unsigned kDocumentTemplate = 130;
constexpr unsigned kVersionText = 101;
constexpr unsigned kMakerNotice = 10011;
constexpr unsigned kSelectedMarginMenu = 308;
constexpr unsigned kEditMenu = 309;
constexpr unsigned kAppName = 57344;        // "BrisBASIC Studio2"
}  // namespace ids

}  // namespace studio
