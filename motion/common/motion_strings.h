// The editor's texts by its own string and dialog numbers. While the resource
// pack is installed its texts come first; what it lacks falls back to the
// built-in English text, except the language word (string 152), which the pack
// never carries: it reads empty then, and the editor knows it is not English.
#pragma once
#include <QString>
#include <optional>
#include <vector>

namespace motion {

namespace ids {
constexpr unsigned kExit = 105;
constexpr unsigned kFramePageCaption = 106;
constexpr unsigned kContinuousPageCaption = 120;
constexpr unsigned kFrameIdRange = 116;
constexpr unsigned kLanguageWord = 152;
constexpr unsigned kNonStandardModule = 999;
constexpr unsigned kSameModuleId = 1001;
constexpr unsigned kIdBesideHelmsman32 = 1003;
// The number fields' refusals, a store the modules did not take, a file too large to read, a long list's load and save.
constexpr unsigned kEnterInteger = 2101;
constexpr unsigned kEnterIntegerBetween = 2102;
constexpr unsigned kFrameNotStored = 2103;
constexpr unsigned kFileTooLarge = 2104;
constexpr unsigned kLoadingItem = 2105;
// The robot link's failures, told in boxes captioned kLinkErrorCaption.
constexpr unsigned kLinkErrorCaption = 2106;
constexpr unsigned kServoServerInRead = 2107;
constexpr unsigned kFeedFailed = 2108;
constexpr unsigned kTargetResetWhileWaiting = 2109;
constexpr unsigned kOutputTimeOut = 2110;
constexpr unsigned kRecordCommunicationFail = 2111;
constexpr unsigned kRecordUnknownFail = 2112;
constexpr unsigned kRecordTargetReset = 2113;
constexpr unsigned kRecordTimeOut = 2114;
constexpr unsigned kInvalidDebugInfo = 2115;
constexpr unsigned kModuleTimeout = 2116;
constexpr unsigned kModuleError = 2117;
constexpr unsigned kModuleReset = 2118;
// The offsets dialog's failures.
constexpr unsigned kOffsetsNotLoaded = 2119;
constexpr unsigned kDebugInWriteError = 2120;
constexpr unsigned kDebugOutReadError = 2121;
constexpr unsigned kSavingItem = 2122;
}  // namespace ids

// The numbers of every string the editor has a text of, built in.
std::vector<unsigned> BuiltInStringIds();

// The text of string `id`; nullopt when neither the pack nor the built-in table has it.
std::optional<QString> FindString(unsigned id);
// As FindString, empty for a missing string.
QString LoadString(unsigned id);

// True when the language word reads "English" (without regard to case).
bool LanguageIsEnglish();

// The text of control `control` of dialog `dialog` (0: the caption): the
// pack's when it has one, else `english`. A label without a number is looked
// up by its English text.
QString DialogText(unsigned dialog, unsigned control, const QString& english);
QString DialogText(unsigned dialog, const QString& english);

// A text of the file dialogs (a title, a filter's name) by its English text:
// the pack's when it has one, else the English text.
QString FileDialogText(const QString& english);

}  // namespace motion
