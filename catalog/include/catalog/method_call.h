// Translation of a peripheral method call into C text from the method's template.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalog {

// The caller's output buffers hold 4096 bytes: at most this many characters.
inline constexpr std::size_t kMaxCallText = 4095;

struct CallText {
  std::int32_t result = 0;
  // The text for the caller's buffer; none when the buffer is left unchanged.
  std::optional<std::u16string> out;
};

// The compiler's entry. `moduleName` is the 8-bit module type (empty for a
// system function); `target` empty means the value is not assigned.
CallText TranslateMethodCallEx2(std::string_view moduleName, std::u16string_view call, std::u16string_view target,
                                const std::int32_t* typeList, std::int32_t moduleId, std::int32_t* returnType);
// The same for a method whose arguments the caller has already told apart:
// each argument reaches the template whole, whatever commas, parentheses or
// quotes its text holds.
CallText TranslateMethodArguments(std::string_view moduleName, std::u16string_view method,
                                  const std::vector<std::u16string>& arguments, std::u16string_view target,
                                  const std::int32_t* typeList, std::int32_t moduleId, std::int32_t* returnType);
CallText TranslateMethodCallEx(std::string_view moduleName, std::u16string_view call, std::u16string_view target,
                               std::int32_t moduleId, std::int32_t* returnType);
CallText TranslateMethodCall(std::string_view moduleName, std::u16string_view call, std::int32_t moduleId);

}  // namespace catalog
