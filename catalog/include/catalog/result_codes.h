// Result codes of the module catalog: 1 for success, 2000 to 2039 for failures.
#pragma once
#include <cstdint>

namespace catalog {

inline constexpr std::uint32_t kResultOk = 1;
inline constexpr std::uint32_t kArchiveMissing = 2000;         // archive missing or unreadable
inline constexpr std::uint32_t kNoDefinitionPath = 2001;
inline constexpr std::uint32_t kDefinitionOpenFailed = 2002;
inline constexpr std::uint32_t kSerialExtraArgument = 2007;
inline constexpr std::uint32_t kArchiveWriteFailed = 2011;     // no definition path, or file not written
inline constexpr std::uint32_t kNoSuchMethod = 2012;
inline constexpr std::uint32_t kNoSuchEvent = 2013;
inline constexpr std::uint32_t kNoPeripheralName = 2014;       // also a name too long for its field
inline constexpr std::uint32_t kNoParenthesis = 2015;
inline constexpr std::uint32_t kEventRecordFailed = 2016;
inline constexpr std::uint32_t kMethodRecordFailed = 2017;
inline constexpr std::uint32_t kListFileMissing = 2019;
inline constexpr std::uint32_t kListRecordFailed = 2020;
inline constexpr std::uint32_t kIncorrectArg = 2021;
// A result text longer than the caller's buffer holds is refused with this code.
inline constexpr std::uint32_t kTextTooLong = kIncorrectArg;
inline constexpr std::uint32_t kArgDefineRecordFailed = 2022;
inline constexpr std::uint32_t kNoSystemMethod = 2023;
inline constexpr std::uint32_t kOtherFunctionRecordFailed = 2024;
inline constexpr std::uint32_t kIncorrectRepArg = 2026;
inline constexpr std::uint32_t kChoiceHasSpace = 2027;
inline constexpr std::uint32_t kAddressFlag = 2028;
inline constexpr std::uint32_t kIncorrectFormatter = 2029;
inline constexpr std::uint32_t kEmptyExpansion = 2030;         // also an I2C function record
inline constexpr std::uint32_t kConstantToVariable = 2031;     // also a serial function record
inline constexpr std::uint32_t kConstantNotAccepted = 2032;
inline constexpr std::uint32_t kFormatterCountZero = 2033;
inline constexpr std::uint32_t kNoSystemVariable = 2034;
inline constexpr std::uint32_t kParamRecordFailed = 2035;
inline constexpr std::uint32_t kTypeOfMismatch = 2037;
inline constexpr std::uint32_t kEventAliasRecordFailed = 2038;
inline constexpr std::uint32_t kIncorrectSkipArg = 2039;

}  // namespace catalog
