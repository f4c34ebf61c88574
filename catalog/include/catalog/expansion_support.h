// Small operations shared by the call and event expansions and the look-ups.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/module.h"

namespace catalog {

// The compiler's argument type list holds this many codes; 255 marks none.
inline constexpr int kArgumentTypeCount = 15;
inline constexpr std::int32_t kNoArgumentType = 255;
inline constexpr std::int32_t kFloatArgument = 0x44;

// A module type name that may name an archive: letters, digits, "_" and "$".
bool IsModuleName(std::string_view name);
// Loads "<module folder>/Def/<name>.arf" into `module`: 1, or 2000 when the
// name is not a module name, the archive is missing or cannot be read.
std::uint32_t LoadModuleArchive(std::string_view name, CModule& module);
// The same archive without a copy: the parsed module the cache shares, or
// nothing where LoadModuleArchive fails. Lookups that only read use this.
std::shared_ptr<const CModule> SharedModuleArchive(std::string_view name);
// One compile: between these, each archive name is found and checked on disk
// at its first look-up only, and later ones reuse that answer. Outside a
// phase every look-up checks the folder and the file.
void BeginLookupPhase();
void EndLookupPhase();
// Drops the answers of the current phase (an archive was written meanwhile).
void ForgetPhaseLookups();

std::int32_t TypeOfCode(std::u16string_view word);
// Entry `index` of the argument type list; outside the list (or no list) 255.
std::int32_t ArgumentType(const std::int32_t* typeList, int index);
bool IsStringArgument(std::int32_t code);
bool IsArrayArgument(std::int32_t code);

// The typeof code of the index-th type of the method's [Param Check] entry;
// false when the module has no such entry.
bool ParamCheckType(int index, const CModule& module, std::u16string_view methodName, std::int32_t& code);

struct EventGroupSummary {
  std::uint16_t highestNumber = 0;
  std::uint16_t groupMask = 0;
};
EventGroupSummary EventGroupInfo(const CModule& module);

bool IsIdentifierText(std::u16string_view text, bool allowComma, bool allowLeadingDigit, bool allowOperators);
bool IsDecimalText(std::u16string_view text);
std::u16string TrailingNumericText(std::u16string_view text);
std::u16string CheckBracketArgument(std::u16string_view text);
// Appends the arguments of a call, split at the commas outside quotes,
// parentheses and brackets; false when one of them is not whole: blank, with
// parentheses that do not pair, or with a quote left open.
bool SplitCallArguments(std::u16string_view argumentText, std::vector<std::u16string>& list);
// The same for a call's text after its name: "(a, b)", whose "(" pairs with
// its last ")" (blanks and ';' may follow), or " a, b" without parentheses.
// Every entry that translates a call splits it here.
bool SplitCallArgumentList(std::u16string_view rest, std::vector<std::u16string>& list);
std::vector<std::u16string> SplitListItems(std::u16string_view text);
int SplitFormatterArguments(char16_t separator, std::u16string_view argumentText, std::vector<std::u16string>& list,
                            bool keepQuotes);
std::u16string TypeOfConversionText(const std::int32_t* argumentTypes, int index, std::u16string_view word);

}  // namespace catalog
