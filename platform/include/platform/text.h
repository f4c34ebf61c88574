// Narrow text is UTF-8 here, wide text is UTF-16 (char16_t).
#pragma once
#include <string>
#include <string_view>

namespace plat {

// Invalid input never throws: bad sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The catalog's 8-bit convention: widen byte by byte, narrow by keeping the low byte.
std::u16string WidenBytes(std::string_view text);
std::string NarrowLowBytes(std::u16string_view text);

// ASCII-only case helpers; used wherever a Windows name compares without case.
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace plat
