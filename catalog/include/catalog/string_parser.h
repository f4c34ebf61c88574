// Splits a UTF-16 text into items at a delimiter, honouring a quote character
// and an optional escape character. All items live in one block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace catalog {

struct ParserOptions {
  char16_t delimiter = u',';
  char16_t quote = 0;          // 0: none
  char16_t escape = 0;         // 0: none
  std::int32_t collapseRepeats = 0;
  std::int32_t noTrailingEmpty = 0;
  std::int32_t keepQuotes = 0;
  // A second quote character (0: none); a quoted run ends only at the
  // character that opened it.
  char16_t otherQuote = 0;
  // Set: outside quotes, "(" and "[" open a group and ")" and "]" close one,
  // and a delimiter inside a group belongs to its item.
  std::int32_t keepGroups = 0;
};

class CStringParser {
 public:
  CStringParser() = default;
  CStringParser(const CStringParser&) = delete;
  CStringParser& operator=(const CStringParser&) = delete;
  virtual ~CStringParser();

  // Splits `text` (zero-terminated; null gives 0) and returns the item count.
  // Items of an earlier split become invalid. On allocation failure errno is
  // ENOMEM and the result is 0.
  int Parse(const char16_t* text, const ParserOptions* options);
  int Parse(const std::u16string& text, const ParserOptions& options) {
    return Parse(text.c_str(), &options);
  }

  // Without output and itemTable only counts: itemCount is the items plus
  // one, unitCount the units of all items with their terminators.
  static void Scan(const char16_t* text, char16_t* output, const ParserOptions* options,
                   int* itemCount, std::size_t* unitCount, char16_t** itemTable);

  int Count() const { return count_; }
  // Item k (0-based); an index equal to Count() reads the table's end: an empty text.
  const char16_t* Item(int k) const;
  char16_t* const* Items() const { return items_; }

 private:
  void Free();
  void* block_ = nullptr;
  char16_t** items_ = nullptr;
  int count_ = 0;
};

// The options the catalog splits its lists with: the delimiter, the double
// quote as quote character, no escape, repeats collapsed, no trailing empty
// item, quotes removed.
ParserOptions CatalogListOptions(char16_t delimiter = u',');
// The options for lists in the C form the compiler writes (bus lists, their
// items and counts): string literals and character constants are quoted, and
// a backslash before a quote keeps it in its literal; groups stay whole;
// items keep their quotes, every empty place gives an empty item.
ParserOptions CListOptions(char16_t delimiter);
// The items of `text` split with `options`.
std::vector<std::u16string> SplitText(std::u16string_view text, const ParserOptions& options);

// The low byte of each unit, at most `maximum` characters; maximum <= 0 gives "".
std::string NarrowCopy(std::u16string_view text, int maximum);
// Each byte taken as a signed value: 0x80..0xFF become 0xFF80..0xFFFF. Null gives "".
std::u16string WidenCopy(const char* text);

}  // namespace catalog
