// The section readers of the chip configuration grammar.
#include "chipconfig.h"

#include <sys/stat.h>

#include <optional>

#include "flavor.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "texts.h"
#include "toolshared/cfgcontainer.h"

namespace options {
namespace {

// Codes given by SectionCode; 0 stands for any section the parser skips.
enum Section : int {
  kSecVersion = 9,
  kSecWarning = 10,
  kSecVersionOpn = 11,
  kSecBody = 12,
  kSecOption = 13,
  kSecVoice = 14,
  kSecOptionCode = 15,
  kSecMisc = 16,
  kSecEvChip = 17,
  kSecProgram = 20,
};

// Matches the bracketed word without regard to case; warning and program sections count only when
// the build's kTraits reads them and otherwise give 0, so Run skips them like any unknown word.
int SectionCode(std::string_view word) {
  struct Entry {
    const char* word;
    int code;
  };
  static constexpr Entry kWords[] = {{"version", kSecVersion},   {"version_opn", kSecVersionOpn},
                                     {"warning", kSecWarning},   {"body", kSecBody},
                                     {"option", kSecOption},     {"voice", kSecVoice},
                                     {"option_code", kSecOptionCode}, {"misc", kSecMisc},
                                     {"ev_chip", kSecEvChip},    {"program", kSecProgram}};
  for (const Entry& e : kWords) {
    if (!plat::EqualsNoCase(word, e.word)) continue;
    if (e.code == kSecWarning && !kTraits.readsWarning) return 0;
    if (e.code == kSecProgram && !kTraits.readsProgram) return 0;
    return e.code;
  }
  return 0;
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Reads the text one line at a time: tokens_ holds the current line's tokens and pos_ the read
// position in it. Each Read* method starts on its section's header line and returns whether a line
// is already loaded, usually the next section's '[' line, so Run does not read another one.
class Parser {
 public:
  Parser(OptionModel& model, std::string_view text) : m_(model), text_(text) {}

  // Lines between sections that don't begin with '[' are reported one by one; a '[' followed by a
  // non-identifier is passed over silently. Version lines are read in place and the next line
  // fetched here; the other readers fetch their own lines.
  void Run() {
    bool pending = NextLine();
    while (pending) {
      if (!First().Is("[")) {
        Error(kTxtNoBracket);
        pending = NextLine();
        continue;
      }
      // After First, Take gives the token after '[', the section word.
      const Token& word = Take();
      if (word.kind != TokenKind::kIdentifier) {
        pending = NextLine();
        continue;
      }
      switch (SectionCode(word.text)) {
        case kSecVersion: ReadVersion(); pending = NextLine(); break;
        case kSecVersionOpn: ReadVersionOpn(); pending = NextLine(); break;
        case kSecWarning: pending = ReadWarning(); break;
        case kSecBody: pending = ReadBody(); break;
        case kSecMisc: pending = ReadMisc(); break;
        case kSecEvChip: pending = ReadEvChip(); break;
        case kSecProgram: pending = ReadProgram(); break;
        default: pending = SkipSection(); break;
      }
    }
  }

 private:
  // ---- lines and tokens
  bool NextLine() {
    // Lines are split on '\n' only; stripping trailing blanks drops a '\r'. Every line, blank or
    // comment, raises lineNumber, so messages name the line in the text. A comment is cut at the
    // first ';' anywhere on the line.
    while (cursor_ < text_.size()) {
      const std::size_t end = std::min(text_.find('\n', cursor_), text_.size());
      std::string_view line = text_.substr(cursor_, end - cursor_);
      // end + 1 can pass the size when the last line has no '\n'; the loop test then stops.
      cursor_ = end + 1;
      ++m_.lineNumber;
      while (!line.empty() && IsBlankChar(line.front())) line.remove_prefix(1);
      while (!line.empty() && IsBlankChar(line.back())) line.remove_suffix(1);
      if (line.empty() || line.front() == ';') continue;
      if (const std::size_t semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
      tokens_ = ScanLine(line);
      if (tokens_.empty()) {  // an unclosed quote: the line is passed over
        // Keeps tokens_ non-empty so Peek and Take stay in range should the loop end.
        tokens_.emplace_back();
        continue;
      }
      pos_ = 0;
      return true;
    }
    // At end of text tokens_ is reset to one default token, so tokens_[0] and the clamped readers
    // stay in range.
    tokens_ = {Token{}};
    pos_ = 0;
    return false;
  }
  // Gives the first token and moves the read position past it, wherever it was.
  const Token& First() {
    pos_ = 1;
    return tokens_[0];
  }
  const Token& Peek(std::size_t ahead = 0) const {
    return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
  }
  // Never moves past the last token: once there, each call gives that token again.
  const Token& Take() {
    const Token& t = tokens_[std::min(pos_, tokens_.size() - 1)];
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  // A field: one token is passed over, the next one taken.
  const Token& Field() {
    Take();
    return Take();
  }
  // Only kInteger is accepted; a decimal or a string gives nullopt.
  std::optional<std::int32_t> IntegerField() {
    const Token& t = Field();
    if (t.kind != TokenKind::kInteger) return std::nullopt;
    return t.value;
  }
  bool FirstIsString() const { return tokens_[0].kind == TokenKind::kString; }
  bool FirstIsWord(std::string_view word) const {
    return tokens_[0].kind == TokenKind::kIdentifier && plat::EqualsNoCase(tokens_[0].text, word);
  }

  // ---- messages
  void Error(int textId) {
    if constexpr (kTraits.collectParseErrors) {
      if (m_.errorCode == 0) m_.errorCode = 6;
    } else {
      ShowMessage(LineMessage(m_.lineNumber, Text(textId)));
    }
  }
  void Plain(const std::string& text) {
    if constexpr (kTraits.collectParseErrors) {
      if (m_.errorCode == 0) m_.errorCode = 6;
    } else {
      ShowMessage(text);
    }
  }
  // Reads an integer field into `out`; a bad one reports `textId` and gives 0.
  template <typename T>
  bool Number(T& out, int textId) {
    const auto v = IntegerField();
    out = static_cast<T>(v.value_or(0));
    if (!v) Error(textId);
    return v.has_value();
  }
  // A text field that must fit its limit.
  bool Fits(const std::string& text, std::size_t limit) {
    // A text over the limit is reported, and callers drop the whole item through their keep flag
    // rather than cutting the text.
    if (text.size() <= limit) return true;
    Error(kTxtCfgFormat);
    return false;
  }

  // ---- sections
  bool SkipSection() {
    // Returns true with the next section's '[' line loaded, false at end of text.
    while (NextLine())
      if (tokens_[0].Is("[")) return true;
    return false;
  }

  // The first field must be a decimal, split by SplitThousandths; the release kind comes from the
  // next field when numeric, else 0.
  void ReadVersion() {
    const Token& v = Field();
    if (v.kind != TokenKind::kDecimal) {
      Error(kTxtBadVersion);
      m_.cfgMajor = m_.cfgMinor = 0;
      return;
    }
    SplitThousandths(v.value, m_.cfgMajor, m_.cfgMinor);
    const Token& kind = Field();
    m_.releaseKind = kind.IsNumber() ? kind.value : 0;
  }

  void ReadVersionOpn() {
    // The older build takes the second token after the keyword; it accepts the
    // number inside the brackets too, which is how the shipped chips write it.
    const bool inside = Peek().kind == TokenKind::kDecimal;
    const Token& v = kTraits.versionsAsThousandths && !inside ? Field() : Take();
    if (v.kind != TokenKind::kDecimal) {
      Error(kTxtBadOpnVersion);
      m_.opnMajor = m_.opnMinor = 0;
      return;
    }
    if constexpr (kTraits.versionsAsThousandths) {
      SplitThousandths(v.value, m_.opnMajor, m_.opnMinor);
    } else {
      // Without thousandths, major is value / 100000 and minor value % 1000: 1200345 gives 12 and
      // 345.
      const auto value = static_cast<std::uint32_t>(v.value);
      m_.opnMajor = static_cast<std::int32_t>(value / 100000);
      m_.opnMinor = static_cast<std::int32_t>(value % 1000);
    }
  }

  // 1200 gives major 1 and minor 2; the tens and ones are dropped, so 1250 gives the same. A
  // negative raw value wraps through uint32 first.
  static void SplitThousandths(std::int32_t raw, std::int32_t& major, std::int32_t& minor) {
    const auto value = static_cast<std::uint32_t>(raw);
    major = static_cast<std::int32_t>(value / 1000);
    minor = static_cast<std::int32_t>((value % 1000) / 100);
  }

  // Two forms: a string field on the header line sets warningText, cut to kMaxWarningText;
  // otherwise each line up to the next '[' is a number and a string stored in warningTable, a
  // later duplicate number replacing the earlier entry.
  bool ReadWarning() {
    const Token& text = Field();
    if (text.kind == TokenKind::kString) {
      m_.warningText = text.text.substr(0, kMaxWarningText);
      return NextLine();
    }
    while (NextLine()) {
      if (tokens_[0].Is("[")) return true;
      const Token& number = First();
      const Token& entry = Field();
      if (number.kind != TokenKind::kInteger || entry.kind != TokenKind::kString) {
        Plain("Internal error in [Warning]!");
        continue;
      }
      m_.warningTable[static_cast<std::uint32_t>(number.value)] = entry.text.substr(0, kMaxWarningText);
    }
    return false;
  }

  // Numbers of an option_code line, appended to `bytes`; a line that would
  // pass `limit` is rejected whole.
  void ReadOptionCode(std::vector<std::uint8_t>& bytes, std::size_t limit, int formatTextId) {
    // First then Take pass over the option_code word; after the first number, Field passes over
    // one separator token each time. Each number keeps its low byte, 0x1A5 stores 0xA5. A
    // non-integer ends the line with an error but keeps the numbers before it, still subject to
    // the limit.
    First();
    std::vector<std::uint8_t> line;
    for (const Token* t = &Take();; t = &Field()) {
      if (t->kind == TokenKind::kEnd) break;
      if (t->kind != TokenKind::kInteger) {
        Error(formatTextId);
        break;
      }
      line.push_back(static_cast<std::uint8_t>(t->value));
    }
    if (bytes.size() + line.size() > limit) {
      Error(formatTextId);
      return;
    }
    bytes.insert(bytes.end(), line.begin(), line.end());
  }

  // The header is followed by a chip line (name, program offset, program size and possibly the
  // option offset), then an optional option-offset line, an optional area line, option_code lines
  // and body option lines. A first line that isn't a string is reported and left pending, so Run
  // judges it as a section start.
  bool ReadBody() {
    if (!NextLine()) return false;
    if (!FirstIsString()) {
      Error(kTxtBodySection);
      return true;
    }
    const Token& chip = First();
    if (Fits(chip.text, kMaxText)) m_.chipName = chip.text;
    Number(m_.programOffset, kTxtProgramOffset);
    Number(m_.programSize, kTxtProgramSize);
    bool pending;
    if (const auto offset = IntegerField()) {
      m_.optionOffset = static_cast<std::uint32_t>(*offset);
      pending = NextLine();
    } else {
      // The option offset on a line of its own: a name, the offset and the size.
      pending = NextLine();
      if (pending && FirstIsString()) {
        First();
        Number(m_.optionOffset, kTxtOptionOffset);
        // The size is read only to move past it and is not kept.
        std::uint32_t size = 0;
        Number(size, kTxtOptionSize);
        pending = NextLine();
      }
    }
    if (pending && FirstIsString()) {
      const std::string name = First().text;
      // An area line named "remote" fills remote; any other name fills voice.
      Area area;
      area.present = true;
      Number(area.offset, kTxtAreaOffset);
      Number(area.size, kTxtAreaSize);
      (plat::EqualsNoCase(name, "remote") ? m_.remote : m_.voice) = area;
      pending = NextLine();
    }
    // Option bytes already in the model are kept and new option_code lines append to them, so the
    // limit counts both, and a second body section appends again.
    std::vector<std::uint8_t> bytes(m_.optionBytes.begin(), m_.optionBytes.begin() + m_.optionSize);
    while (pending && FirstIsWord("option_code")) {
      ReadOptionCode(bytes, kMaxOptionBytes, kTxtCfgFormat);
      pending = NextLine();
    }
    std::copy(bytes.begin(), bytes.end(), m_.optionBytes.begin());
    m_.optionSize = static_cast<std::uint16_t>(bytes.size());
    while (pending && FirstIsString()) pending = ReadBodyOption();
    return pending;
  }

  // One body option line and its selection lines; gives whether a line is pending.
  bool ReadBodyOption() {
    // A bad number, kind or count is reported but the option still kept; only a name or
    // description over kMaxText drops it. Misc modes (kTypeInMode through kMultipleMode) are
    // refused as body kinds and leave kind 0. The count bounds how many following lines are read
    // as selections, stopping early at a '['.
    BodyOption option;
    bool keep = true;
    option.name = First().text;
    keep &= Fits(option.name, kMaxText);
    Number(option.offset, kTxtOptionOffset);
    Number(option.mask, kTxtOptionMask);
    const Token& kind = Field();
    option.kind = kind.kind == TokenKind::kIdentifier ? KeywordCode(kind.text) : 0;
    if (option.kind == 0 || (option.kind >= kTypeInMode && option.kind <= kMultipleMode)) {
      Error(kTxtOptionType);
      option.kind = 0;
    }
    std::int32_t count = 0;
    Number(count, kTxtOptionSelCount);
    // The last field is a description, or for an internal item an integer kept as internalValue.
    const Token& last = Field();
    if (last.kind == TokenKind::kString) {
      option.description = last.text;
      keep &= Fits(option.description, kMaxText);
    } else if (option.kind == kInternalItem && last.kind == TokenKind::kInteger) {
      option.internalValue = last.value;
    }
    bool pending = NextLine();
    for (std::int32_t i = 0; i < count && pending && !tokens_[0].Is("["); ++i) {
      ReadSelection(option);
      pending = NextLine();
    }
    if (keep) m_.bodyOptions.push_back(std::move(option));
    return pending;
  }

  // Dependency tokens up to the end of the line. A bad token drops the whole
  // dependency (the selection stays); one past the limit rejects the line.
  enum DependencyResult { kDepOk, kDepDropped, kDepRejected };
  // Identifiers become AND or OR operators, any word but AND counting as OR unless misc or
  // kTraits.onlyAndOrWords refuses it; '||' is OR, and strings, numbers and comparison signs are
  // kept as they are. A comma is only a separator right after a kept token; one at the start or
  // after another comma is refused.
  DependencyResult ReadDependency(TokenList& out, std::size_t limit, bool misc) {
    bool afterElement = false;
    for (;;) {
      Token t = Take();
      if (t.kind == TokenKind::kEnd) break;
      if (t.Is(",") && afterElement) {
        afterElement = false;
        continue;
      }
      if (t.kind == TokenKind::kIdentifier) {
        const bool isAnd = plat::EqualsNoCase(t.text, "AND");
        if ((misc || kTraits.onlyAndOrWords) && !isAnd && !plat::EqualsNoCase(t.text, "OR")) {
          Error(misc ? kTxtMiscDependence : kTxtCfgFormat);
          out.clear();
          return kDepDropped;
        }
        t.kind = isAnd ? TokenKind::kAndOp : TokenKind::kOrOp;
      } else if (t.Is("||")) {
        t.kind = TokenKind::kOrOp;
      } else if (!(t.kind == TokenKind::kString || t.IsNumber() || t.Is("=") || t.Is("!=") || t.Is("<") ||
                   t.Is(">"))) {
        Error(misc ? kTxtMiscDependence : kTxtDependence);
        out.clear();
        return kDepDropped;
      }
      if (out.size() == limit || (t.kind == TokenKind::kString && t.text.size() > kMaxText)) {
        Error(misc ? kTxtMiscDependence : kTxtDependence);
        return kDepRejected;
      }
      out.push_back(std::move(t));
      afterElement = true;
    }
    return kDepOk;
  }

  // The value is cut to 16 bits. An optional {…} expression follows, then the description and,
  // after a comma, a dependency. A rejected expression or dependency, a description over kMaxText,
  // or anything but a comma or line end after the description drops the selection; a dropped
  // dependency leaves it with none.
  void ReadSelection(BodyOption& option) {
    OptionSelection sel;
    bool keep = true;
    const Token& value = First();
    if (value.kind == TokenKind::kInteger) {
      sel.value = static_cast<std::uint16_t>(value.value);
    } else {
      Error(kTxtSelValue);
    }
    const Token* next = &Field();
    if (next->Is("{")) {
      keep &= ReadValueExpression(sel.valueExpression) != kDepRejected;
      next = &Field();
    }
    if (next->kind == TokenKind::kString) {
      sel.description = next->text;
      keep &= Fits(sel.description, kMaxText);
    } else {
      Error(kTxtSelDescription);
    }
    const Token& after = Take();
    if (after.Is(",")) {
      keep &= ReadDependency(sel.dependency, kMaxExprTokens, false) != kDepRejected;
    } else if (after.kind != TokenKind::kEnd) {
      Error(kTxtDependence);
      keep = false;
    }
    if (keep) option.selections.push_back(std::move(sel));
  }

  // Tokens up to the closing '}', with the same outcomes as a dependency.
  DependencyResult ReadValueExpression(TokenList& out) {
    bool afterElement = false;
    for (;;) {
      const Token& t = Take();
      if (t.Is("}")) return kDepOk;
      if (t.Is(",") && afterElement) {
        afterElement = false;
        continue;
      }
      // Only numbers and strings set afterElement, so a comma after an operator is refused; {A *
      // 2, B} keeps A, *, 2 and B.
      const bool element = t.IsNumber() || t.kind == TokenKind::kString;
      const bool accepted = element || t.Is("*") || t.Is("+") || t.Is("-") || t.Is("/");
      const bool tooLong = out.size() == kMaxExprTokens || (t.kind == TokenKind::kString && t.text.size() > kMaxText);
      if (!accepted || tooLong) {
        Error(kTxtExpression);
        out.clear();
        while (!Peek().Is("}") && Peek().kind != TokenKind::kEnd) Take();
        if (Peek().Is("}")) Take();
        return accepted ? kDepRejected : kDepDropped;
      }
      out.push_back(t);
      afterElement = element;
    }
  }

  // Each item line holds name, mode, default, selection count and description; type-in items take
  // a decimal default whose token text also goes to unit, others an integer. An item named SysFreq
  // has one more field: the word EXT sets sysFreqSource to kClockExternal, anything else 0.
  bool ReadMisc() {
    bool pending = NextLine();
    while (pending && FirstIsString()) {
      MiscItem item;
      bool keep = true;
      item.name = First().text;
      keep &= Fits(item.name, kMaxText);
      const Token& mode = Field();
      item.mode = mode.kind == TokenKind::kIdentifier ? KeywordCode(mode.text) : 0;
      if (item.mode < kTypeInMode || item.mode > kMultipleMode) {
        Error(kTxtMiscMode);
        item.mode = 0;
      }
      const Token& def = Field();
      if (item.mode == kTypeInMode && def.kind == TokenKind::kDecimal) {
        item.value = def.value;
        item.unit = def.text;
        keep &= Fits(item.unit, kMaxText);
      } else if (item.mode != kTypeInMode && def.kind == TokenKind::kInteger) {
        item.value = def.value;
      } else {
        Error(kTxtMiscDefault);
      }
      std::int32_t count = 0;
      Number(count, kTxtSelectCount);
      const Token& description = Field();
      if (description.kind == TokenKind::kString) {
        item.description = description.text;
        keep &= Fits(item.description, kMaxText);
      }
      if (plat::EqualsNoCase(item.name, "SysFreq")) {
        const Token& ext = Field();
        m_.sysFreqSource =
            ext.kind == TokenKind::kIdentifier && plat::EqualsNoCase(ext.text, "EXT") ? kClockExternal : 0;
      }
      pending = NextLine();
      for (std::int32_t i = 0; i < count && pending && !tokens_[0].Is("["); ++i) {
        ReadMiscSelection(item);
        pending = NextLine();
      }
      if (keep) m_.miscItems.push_back(std::move(item));
    }
    return pending;
  }

  // Type-in items read a decimal minimum and maximum per line, other items an optional
  // description. A comma then starts a dependency bounded by kMaxMiscDependencyTokens and limited
  // to AND/OR words; any other trailing token is reported with the item's name, and the selection
  // is still kept.
  void ReadMiscSelection(MiscItem& item) {
    MiscSelection sel;
    bool keep = true;
    const Token* next = &First();
    if (item.mode == kTypeInMode) {
      if (next->kind == TokenKind::kDecimal) {
        sel.minimum = next->value;
      } else {
        Error(kTxtMinValue);
      }
      const Token& max = Field();
      if (max.kind == TokenKind::kDecimal) {
        sel.maximum = max.value;
      } else {
        Error(kTxtMaxValue);
      }
      next = &Take();
    } else if (next->kind == TokenKind::kString) {
      sel.description = next->text;
      keep &= Fits(sel.description, kMaxText);
      next = &Take();
    }
    if (next->Is(",")) {
      keep &= ReadDependency(sel.dependency, kMaxMiscDependencyTokens, true) != kDepRejected;
    } else if (next->kind != TokenKind::kEnd) {
      Plain(FormatText(Text(kTxtNoCommaBeforeDependence), {item.name}));
    }
    if (keep) item.selections.push_back(std::move(sel));
  }

  // The chip line holds name, socket byte, id, version and type; the socket's low four bits are
  // kept and its high four bits must equal m_.socketFilter, so 0x21 keeps socket 1 only when the
  // filter is 2. A chip filtered out or past kMaxEvChips is still read to its end, so its lines
  // are consumed, but not stored.
  bool ReadEvChip() {
    if (!NextLine()) return false;
    EvChip chip;
    bool keep = true;
    if (FirstIsString()) {
      chip.name = First().text;
      keep &= Fits(chip.name, kMaxText);
    } else {
      Error(kTxtEvChip);
      First();
    }
    std::uint8_t socket = 0;
    Number(socket, kTxtEvSocket);
    Number(chip.id, kTxtEvId);
    Number(chip.version, kTxtEvVersion);
    Number(chip.type, kTxtEvType);
    chip.socket = socket & 0x0F;
    if ((socket >> 4) != m_.socketFilter) keep = false;
    if (keep && m_.evChips.size() == kMaxEvChips) {
      Error(kTxtEvChip);
      keep = false;
    }
    bool pending = NextLine();
    while (pending && FirstIsWord("option_code")) {
      ReadOptionCode(chip.optionBytes, kMaxEvOptionBytes, kTxtEvOptionCode);
      pending = NextLine();
    }
    while (pending && FirstIsString()) {
      EvOption option;
      bool keepOption = true;
      option.name = First().text;
      keepOption &= Fits(option.name, kMaxText);
      Number(option.offset, kTxtEvOptionOffset);
      Number(option.mask, kTxtEvOptionMask);
      const Token& kind = Field();
      option.kind = kind.kind == TokenKind::kIdentifier ? KeywordCode(kind.text) : 0;
      if (option.kind == 0 || (option.kind >= kTypeInMode && option.kind <= kMultipleMode)) {
        Error(kTxtEvOptionType);
        option.kind = 0;
      }
      Number(option.selectionCount, kTxtEvOptionSelCount);
      pending = NextLine();
      // Each pair line holds an EV value cut to 16 bits and an MCU value; a non-integer EV value
      // is reported and stored as 0, and the pair is kept either way.
      for (std::int32_t i = 0; i < option.selectionCount && pending && !tokens_[0].Is("["); ++i) {
        EvCodePair pair;
        const Token& ev = First();
        pair.evValue = static_cast<std::uint16_t>(ev.value);
        if (ev.kind != TokenKind::kInteger) Error(kTxtEvValue), pair.evValue = 0;
        Number(pair.mcuValue, kTxtMcuValue);
        option.pairs.push_back(pair);
        pending = NextLine();
      }
      if (keepOption) chip.options.push_back(std::move(option));
    }
    if (keep) m_.evChips.push_back(std::move(chip));
    return pending;
  }

  // Every identifier on a line starts an entry whose reader takes its numbers from the same line,
  // so several entries may share one line.
  bool ReadProgram() {
    while (NextLine()) {
      if (tokens_[0].Is("[")) return true;
      pos_ = 0;
      while (Peek().kind != TokenKind::kEnd) {
        const Token& t = Take();
        if (t.kind == TokenKind::kIdentifier) ReadProgramEntry(t.text);
      }
    }
    return false;
  }

  // Words are matched in upper case; an unknown word is passed over. ROM and BANK store their
  // values even when a number failed, leaving defaults there; a REG with a missing or over-long
  // name, a bad address or an over-long description is reported and not added.
  void ReadProgramEntry(const std::string& word) {
    auto upper = plat::ToUpperAscii(word);
    if (upper == "ROM") {
      std::int32_t v[3] = {};
      bool ok = true;
      for (auto& x : v) ok &= QuietNumber(x);
      if (!ok) Error(kTxtProgramRom);
      m_.romStart = v[0], m_.romEnd = v[1], m_.romWidth = v[2];
    } else if (upper == "BANK") {
      BankEntry bank;
      bool ok = QuietNumber(bank.number);
      ok &= QuietNumber(bank.start);
      ok &= QuietNumber(bank.end);
      if (!ok) Error(kTxtProgramBank);
      m_.banks.push_back(bank);
    } else if (upper == "STACK") {
      std::int32_t depth = 0;
      if (!QuietNumber(depth)) Error(kTxtProgramStack);
      m_.stackDepth = depth;
    } else if (upper == "REG") {
      RegEntry reg;
      const Token& name = Field();
      bool ok = name.kind == TokenKind::kString && name.text.size() <= kMaxRegName;
      reg.name = ok ? name.text : std::string();
      ok &= QuietNumber(reg.address);
      // The description is optional: Peek(1) looks past the separator without taking it.
      if (Peek(1).kind == TokenKind::kString) {
        reg.description = Field().text;
        ok &= reg.description.size() <= kMaxRegDescription;
      }
      if (!ok) {
        Error(kTxtProgramReg);
        return;
      }
      m_.registers.push_back(reg);
    } else if (upper == "FPGA") {
      const Token& name = Field();
      if (name.kind == TokenKind::kString && name.text.size() <= kMaxFpgaName) m_.fpgaName = name.text;
      std::int32_t number = -1;
      if (QuietNumber(number)) m_.fpgaNumber = number;
    } else if (upper == "OTPONLY") {
      m_.otpOnly = true;
    } else if (upper == "LCD") {
      // Each lcd slot is overwritten only by a number read for it; a failed read leaves its
      // earlier value.
      for (auto& v : m_.lcd) {
        std::int32_t x = -1;
        if (QuietNumber(x)) v = x;
      }
    } else if (upper == "EEDATA") {
      std::int32_t a = 0, b = 0;
      if (QuietNumber(a) && QuietNumber(b)) {
        m_.eedataPresent = true;
        m_.eedata = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
      }
    } else if (upper == "CONVERT") {
      while (Peek().kind != TokenKind::kEnd) Take();  // the converter reads this line itself
    }
  }

  template <typename T>
  bool QuietNumber(T& out) {
    const auto v = IntegerField();
    if (v) out = static_cast<T>(*v);
    return v.has_value();
  }

  OptionModel& m_;
  std::string_view text_;
  // Offset in text_ of the next unread line.
  std::size_t cursor_ = 0;
  // Starts with one default token so the readers stay in range before the first line.
  TokenList tokens_{Token{}};
  std::size_t pos_ = 0;
};

}  // namespace

// Only lineNumber is reset here; lists in the model are appended to, so a model parsed twice holds
// both parses' options.
void ParseChipConfig(OptionModel& model, std::string_view text) {
  model.lineNumber = 0;
  Parser(model, text).Run();
}

// Only a plain body name, with no slash or backslash and not "." or "..", is looked up as body +
// ".cfg" in folder. Gives 1 once the text is decoded and parsed, parse errors included, and 0 with
// errorCode set when the file is not found or cannot be decoded. The modification time is recorded
// when stat succeeds.
int LoadChipConfig(OptionModel& model, const std::string& folder, std::string_view body) {
  const bool plainName = !body.empty() && body.find_first_of("/\\") == std::string_view::npos && body != "." &&
                         body != "..";
  const auto source = plainName ? plat::FindFixedName(folder, std::string(body) + ".cfg") : std::nullopt;
  if (!source) {
    model.errorCode = kErrOpenCfg;
    return 0;
  }
  struct stat info {};
  if (::stat(source->c_str(), &info) == 0) model.configTime = info.st_mtime;
  std::string plain;
  if (toolshared::DescrambleCfgToText(*source, plain) != toolshared::kCfgOk) {
    model.errorCode = kErrDecodeCfg;
    return 0;
  }
  ParseChipConfig(model, plain);
  return 1;
}

}  // namespace options
