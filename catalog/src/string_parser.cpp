/*
 * Splits a UTF-16 text into items at a delimiter, keeping quoted runs whole, handling an escape
 * character, and optionally keeping bracket groups whole. Parse calls Scan twice: first to count
 * the items and code units, then, after allocating one block, to copy the texts and fill a pointer
 * table that ends in null. Item reads that table, and Free releases the block before each Parse
 * and in the destructor. Two presets set the options, and free helpers copy items into vectors or
 * convert between wide and narrow text.
 */
#include "catalog/string_parser.h"

#include "catalog/wide_text.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace catalog {

CStringParser::~CStringParser() { Free(); }

void CStringParser::Free() {
  ::operator delete(block_);
  block_ = nullptr;
  items_ = nullptr;
  count_ = 0;
}

const char16_t* CStringParser::Item(int k) const {
  static const char16_t kEmpty[1] = {0};
  // An index equal to count_ falls on the null ending the table, so it too yields the empty text,
  // as does any call before a Parse.
  if (!items_ || k < 0 || k > count_ || !items_[k]) return kEmpty;
  return items_[k];
}

int CStringParser::Parse(const char16_t* text, const ParserOptions* options) {
  Free();
  if (!text || !options) return 0;
  int itemCount = 0;
  std::size_t unitCount = 0;
  // With no output and no table, Scan only counts. The item count includes the slot for the ending
  // null.
  Scan(text, nullptr, options, &itemCount, &unitCount, nullptr);
  // One block: the item table (itemCount pointers, the last null), then the texts.
  const std::size_t tableBytes = static_cast<std::size_t>(itemCount) * sizeof(char16_t*);
  // On allocation failure errno is set and the parser stays empty, with 0 returned.
  void* block = ::operator new(tableBytes + unitCount * sizeof(char16_t), std::nothrow);
  if (!block) {
    errno = ENOMEM;
    return 0;
  }
  block_ = block;
  items_ = static_cast<char16_t**>(block);
  auto* texts = reinterpret_cast<char16_t*>(static_cast<char*>(block) + tableBytes);
  Scan(text, texts, options, &itemCount, &unitCount, items_);
  // For "a,b" split at ',', Scan counts 3 item slots and 4 units ("a\0b\0"), so count_ is 2.
  count_ = itemCount - 1;
  return count_;
}

void CStringParser::Scan(const char16_t* text, char16_t* output, const ParserOptions* options,
                         int* itemCount, std::size_t* unitCount, char16_t** itemTable) {
  int items = 0;
  std::size_t units = 0;
  const bool copying = output && itemTable;
  const auto finish = [&] {
    if (copying) itemTable[items] = nullptr;
    *itemCount = items + 1;
    *unitCount = units;
  };
  // An empty text still produces the ending null slot, which gives zero items.
  if (!text || !*text) return finish();

  const ParserOptions& o = *options;
  const char16_t* p = text;
  bool inQuotes = false;
  char16_t opener = 0;  // the quote character of the open quoted run
  int depth = 0;        // groups open, with keepGroups
  // A leading quote is taken as opening only when quotes are dropped and some text follows it.
  if (o.quote && *p == o.quote && p[1] && !o.keepQuotes) {
    ++p;
    inQuotes = true;
    opener = o.quote;
  }
  if (!*p) return finish();

  int backslashCount = 0;
  bool lastEndedByDelimiter = false;
  const auto put = [&](char16_t c) {
    if (copying) output[units] = c;
    ++units;
  };

  while (*p) {
    if (copying) itemTable[items] = output + units;
    bool backslashSeen = false;
    for (;;) {
      int n = 0;
      if (o.escape) {
        // Before a quote, an even run of escapes leaves the quote active and emits half the
        // escapes; an odd run makes the quote literal. Before any other character, every escape is
        // emitted as it is.
        while (*p == o.escape) {
          ++n;
          ++p;
        }
      }
      const char16_t c = *p;
      bool copy = true;
      if (c == u'\\') {
        ++backslashCount;
        backslashSeen = true;
      }
      const bool isQuote = c && (inQuotes ? c == opener : (c == o.quote || c == o.otherQuote));
      if (isQuote) {
        if (n % 2 == 0) {
          if (inQuotes && p[1] == c && backslashCount == 0) {
            ++p;  // a doubled quote inside quotes yields one quote character
          } else {
            copy = o.keepQuotes != 0;
          }
          if (!backslashSeen) {
            inQuotes = !inQuotes;
            opener = inQuotes ? c : 0;
          }
          backslashSeen = false;
          backslashCount = 0;
        }
        n /= 2;
      } else if ((backslashSeen && c != u'\\') || backslashCount == 2) {
        backslashSeen = false;
        backslashCount = 0;
      }
      for (int k = 0; k < n; ++k) put(o.escape);
      if (!c) break;
      // Delimiters split only outside quotes and groups; with collapseRepeats, "a,,b" gives two
      // items.
      if (!inQuotes && depth == 0 && c == o.delimiter) {
        ++p;
        if (o.collapseRepeats)
          while (*p == o.delimiter) ++p;
        lastEndedByDelimiter = true;
        break;
      }
      if (o.keepGroups && !inQuotes) {
        if (c == u'(' || c == u'[') ++depth;
        else if ((c == u')' || c == u']') && depth > 0) --depth;
      }
      if (copy) put(c);
      ++p;
      lastEndedByDelimiter = false;
    }
    put(0);
    ++items;
  }
  // A text ending in a delimiter, such as "a,", gets a final empty item unless noTrailingEmpty is
  // set.
  if (lastEndedByDelimiter && !o.noTrailingEmpty) {
    if (copying) itemTable[items] = output + units;
    put(0);
    ++items;
  }
  finish();
}

ParserOptions CatalogListOptions(char16_t delimiter) {
  ParserOptions o;
  o.delimiter = delimiter;
  o.quote = u'"';
  o.collapseRepeats = 1;
  o.noTrailingEmpty = 1;
  return o;
}

// With ',', "f(a,b),c" gives "f(a,b)" and "c", and quotes of either kind stay in the items.
ParserOptions CListOptions(char16_t delimiter) {
  ParserOptions o;
  o.delimiter = delimiter;
  o.quote = u'"';
  o.otherQuote = u'\'';
  o.keepQuotes = 1;
  o.keepGroups = 1;
  return o;
}

std::vector<std::u16string> SplitText(std::u16string_view text, const ParserOptions& options) {
  CStringParser parser;
  const int count = parser.Parse(std::u16string(text), options);
  std::vector<std::u16string> items;
  items.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) items.emplace_back(parser.Item(k));
  return items;
}

// Each unit is cut to its low byte: U+00E9 gives 0xE9, and U+4E2D gives 0x2D.
std::string NarrowCopy(std::u16string_view text, int maximum) {
  if (maximum <= 0) return {};
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(maximum));
  std::string out(n, '\0');
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(text[i] & 0xFF);
  return out;
}

// A null pointer gives an empty text.
std::u16string WidenCopy(const char* text) { return text ? FieldToWide(text) : std::u16string(); }

}  // namespace catalog
