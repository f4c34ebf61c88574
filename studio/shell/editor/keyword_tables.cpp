/*
 * Builds and searches the keyword tables: a terminal table of kTerminalRows rows and a keyword
 * table of kKeywordRows rows, both filled at construction from built-in word lists, with the
 * remaining rows left empty. Each key is indexed by its lower-case form, so FindKeyword and
 * FindTerminal ignore case. Any change to the keys has to be followed by Reindex, as the
 * constructor and ReplaceKeywords do. IsFormatWord instead walks every terminal row and uses
 * IsSourceNumber to judge what follows a key.
 */
#include "keyword_tables.h"

namespace editor {
namespace {

// Appends stem plus each number from `from` to `to`, both included, counting down when from > to:
// ("X", 4, 1) gives X4, X3, X2, X1. The end test comes after the append, so from == to gives one
// word.
void AddRange(QStringList& out, const QString& stem, int from, int to) {
  const int step = from <= to ? 1 : -1;
  for (int n = from;; n += step) {
    out << stem + QString::number(n);
    if (n == to) break;
  }
}


}  // namespace

QStringList KeywordTables::BuiltInTerminalWords() {
  // 40 words; the rest of the 128 terminal rows stay empty, and IsFormatWord relies on those empty
  // rows.
  return {"BELL",    "BKSP",   "CLREOL", "CLREOS",  "CLS",     "CR",     "CSRD",     "CSRL",
          "CSRR",    "CSRU",   "CSRX",   "CSRXY",   "CSRY",    "TAB",    "HOME",     "%HEX",
          "%FLOAT",  "%REAL",  "%DEC",   "%BIN",    "%REP",    "%SKIP",  "%STR",     "&H",
          "&O",      "&B",     "%CHR",   "#ASM",    "#DEFINE", "#ELSE",  "#ELSEIF",  "#ENDASM",
          "#ENDIF",  "#ERROR", "#IF",    "#IFDEF",  "#IFNDEF", "#INCLUDE", "#PRAMA", "#UNDEF"};
}

QStringList KeywordTables::BuiltInKeywords() {
  // The spellings here do not matter for lookup: the index lowers every key, and the constructor
  // rewrites the second spelling.
  QStringList k{"ABS", "ACOS", "AND", "AS", "ASIN", "ATAN", "ATAN2", "BIT", "BOOLEAN", "BYREF", "BYTE",
                "BUTTON", "BYTE2FLOAT", "BYVAL", "CALL", "CASECEIL", "CASE", "CEIL", "CHECKMODULE", "CONST",
                "CONTINUE", "COS", "COUNT", "DEBUG", "DEBUGIN", "DEBUGOUT", "DEBUGFILE", "DEBUGINFILE",
                "DEFAULT", "DIM"};
  // DIRPIN0 through DIRPIN31.
  AddRange(k, "DIRPIN", 0, 31);
  k << "DIRPORT0" << "DIRPORT1" << "DIRPORT2" << "DO" << "DWORD" << "DWORD2FLOAT" << "ELSE" << "ELSEIF" << "END"
    << "ENUM" << "EVENT" << "EXIT" << "EXP" << "EXP10" << "FALSE" << "FLOAT" << "FLOAT2BYTE" << "FLOAT2WORD"
    << "FLOAT2DWORD" << "FLOAT2INTEGER" << "FLOAT2LONG" << "FLOAT2REALSTRING" << "FLOAT2SHORT" << "FLOAT2STRING"
    << "FLOOR" << "FOR" << "FREQOUT" << "FUNCTION" << "SETDIRPORT" << "GETDIRPORT" << "GETDIRPORT0"
    << "GETDIRPORT1" << "GETDIRPORT2" << "GOTO" << "HIGH" << "I2CIN" << "I2COUT" << "IF" << "IN" << "INPUT"
    << "INTEGER" << "INTEGER2FLOAT" << "KEYIN" << "Keyscan" << "LCDCMD" << "LCDIN" << "LCDOUT" << "LOG"
    << "LOG10" << "LONG" << "LONG2FLOAT" << "LOOP" << "LOW" << "MOD" << "NEXT" << "NOT" << "OR" << "OUTPUT"
    << "PAUSE" << "PERIPHERAL" << "PERSISTENTBYTE" << "PERSISTENTDWORD" << "PERSISTENTFLOAT"
    << "PERSISTENTINTEGER" << "PERSISTENTLONG" << "PERSISTENTWORD" << "PERSISTENTSHORT";
  // PIN0 through PIN28; the following "Pin29".."Pin31" index the same way despite their case.
  AddRange(k, "PIN", 0, 28);
  k << "Pin29" << "Pin30" << "Pin31" << "Port0" << "Port1" << "Port2" << "Pot" << "Pulsein" << "Pulseout"
    << "Pwm" << "Random" << "Rctime" << "Readport" << "Readport0" << "Readport1" << "Readport2" << "Real"
    << "Rem" << "Return" << "Reverse" << "Resetmodule" << "Select" << "Setdirport0" << "Setdirport1"
    << "Setdirport2" << "Sgn" << "Short" << "Short2float" << "Sin" << "Sound" << "Sqrt" << "Step" << "String"
    << "String2float" << "Sub" << "Then" << "To" << "Toggle" << "True" << "Union" << "Until" << "While"
    << "Word" << "Word2float" << "Writeport0" << "Writeport1" << "Writeport2" << "Xor" << "Pfdout";
  // The add-on module family and the servo module's routines.
  k << "ADD_Relay" << "ADD_Lamp" << "ADD_Buzzer" << "ADD_Switch" << "ADD_Sensor" << "ADD_Display";
  for (const char* name : {"Init", "Start", "Stop", "SetPos", "GetPos", "SetSpeed", "GetSpeed", "SetAccel",
                           "GetAccel", "SetHome", "GoHome", "SetLimit", "GetLimit", "SetTrim", "GetTrim",
                           "Enable", "Disable", "Wait", "IsMoving", "SetGroup", "MoveGroup", "Record", "Play",
                           "Reset", "GetStatus"}) {
    // Each servo routine name gets the "SRV_" prefix, e.g. "SRV_SetPos".
    k << QStringLiteral("SRV_") + QLatin1String(name);
  }
  k << "I2CIN" << "I2COUT" << "SKIP" << "SERIN" << "SEROUT" << "FREQOUT" << "DTMFOUT" << "SINGLE_FREQ"
    << "DOUBLE_FREQ" << "DTMF" << "MXC62020_GetAll" << "MXC62020_GetRegister" << "MXC62020_GetTemperature"
    << "MXC62020_GetX" << "MXC62020_GetY" << "MXC62020_GetXY" << "MXC62020_PowerOn" << "MXC62020_SetRegister"
    << "RGB_LED_TurnOn";
  // RGB_LED_TurnOn_Sub4 down to RGB_LED_TurnOn_Sub1.
  AddRange(k, "RGB_LED_TurnOn_Sub", 4, 1);
  k << "RGB_LED_TurnOff";
  AddRange(k, "RGB_LED_TurnOff_Sub", 4, 1);
  k << "RGB_LED_SetSUB" << "RGB_LED_SetRGB";
  AddRange(k, "RGB_LED_SetRGB_Sub", 4, 1);
  k << "RGB_LED_PowerOn" << "RGB_LED_PowerOffAll" << "RGB_LED_PowerOff" << "RGB_LED_GetSUB" << "RGB_LED_GetRGB"
    << "RGB_LED_GetMode" << "RGB_LED_GetDimmingSet" << "RGB_LED_GetBlinkingSet" << "RGB_LED_DimmingMode";
  AddRange(k, "RGB_LED_DimmingMode_Sub", 4, 1);
  k << "RGB_LED_BlinkingMode";
  AddRange(k, "RGB_LED_BlinkingMode_Sub", 4, 1);
  k << "Freqout" << "CByte" << "CShort" << "CInteger" << "CWord" << "CLong" << "CDWord";
  return k;
}

KeywordTables& KeywordTables::Shared() {
  // A function-local static, built on the first call; every later call returns the same tables.
  static KeywordTables tables;
  return tables;
}

// Both vectors start at their full row counts with empty rows, and colours start as invalid QColor
// until SetColour.
KeywordTables::KeywordTables() : terminal_(kTerminalRows), keywords_(kKeywordRows) {
  const QStringList terminal = BuiltInTerminalWords();
  // A terminal row's second spelling is the key itself.
  for (int i = 0; i < terminal.size(); ++i) terminal_[i] = {terminal[i], terminal[i], QColor()};
  const QStringList words = BuiltInKeywords();
  for (int i = 0; i < words.size() && i < kKeywordRows; ++i) {
    // First letter upper and the rest lower: "DWORD2FLOAT" becomes "Dword2float", "ADD_Relay"
    // becomes "Add_relay".
    const QString mixed = words[i].left(1).toUpper() + words[i].mid(1).toLower();
    keywords_[i] = {words[i], mixed, QColor()};
  }
  Reindex();
}

void KeywordTables::Reindex() {
  terminalIndex_.clear();
  keywordIndex_.clear();
  // Walking from the last row to the first, a later insert overwrites an earlier one, so a key
  // held by two rows maps to its lower row; "I2CIN", listed twice, finds its first row.
  for (size_t i = terminal_.size(); i-- > 0;) {
    // Empty keys are never inserted, so an empty word is never found.
    if (!terminal_[i].key.isEmpty()) terminalIndex_.insert(terminal_[i].key.toLower(), static_cast<int>(i));
  }
  for (size_t i = keywords_.size(); i-- > 0;) {
    if (!keywords_[i].key.isEmpty()) keywordIndex_.insert(keywords_[i].key.toLower(), static_cast<int>(i));
  }
}

void KeywordTables::ReplaceKeywords(const QStringList& words) {
  // An empty list changes nothing, which is how a failed load keeps the built-in rows.
  if (words.isEmpty()) return;
  // The first row's colour is carried to every new row, so a colour set before the reload survives
  // it; the terminal table is not touched.
  const QColor colour = keywords_.front().colour;
  keywords_.assign(kKeywordRows, KeywordRow{QString(), QString(), colour});
  for (int i = 0; i < words.size() && i < kKeywordRows; ++i) {
    // Each word is cut to kMaxKeywordLength (63) characters; its second spelling here is all upper
    // case, not the mixed case the constructor writes.
    const QString key = words[i].left(kMaxKeywordLength);
    keywords_[i] = {key, key.toUpper(), colour};
  }
  Reindex();
}

// Changes no key, so no Reindex is needed.
void KeywordTables::SetColour(const QColor& colour) {
  for (KeywordRow& row : terminal_) row.colour = colour;
  for (KeywordRow& row : keywords_) row.colour = colour;
}

int KeywordTables::FindKeyword(const QString& word) const { return keywordIndex_.value(word.toLower(), -1); }

int KeywordTables::FindTerminal(const QString& word) const { return terminalIndex_.value(word.toLower(), -1); }

// For each terminal row whose key begins the upper-cased word, the rest must be empty or a source
// number, with one leading L or R dropped first. "%dec5" matches key %DEC with rest "5". "&hff"
// fails on key &H (rest "FF" is not decimal) but passes on an empty row, where "&HFF" is hex.
bool KeywordTables::IsFormatWord(const QString& word) const {
  const QString upper = word.toUpper();
  // Empty rows are tried too: they make a bare width (15, L5, &HFF) a format word.
  for (const KeywordRow& row : terminal_) {
    const QString key = row.key.toUpper();
    if (!upper.startsWith(key)) continue;
    QString rest = upper.mid(key.size());
    if (rest.isEmpty()) return true;
    // The L or R is dropped only when something follows it, so a bare "L" is not reduced to an
    // empty rest.
    if (rest.size() >= 2 && (rest[0] == QLatin1Char('L') || rest[0] == QLatin1Char('R'))) rest.remove(0, 1);
    if (IsSourceNumber(rest, false)) return true;
  }
  return false;
}

// One pass over the text: '&' at position 0 followed by H, O or B at position 1 picks the radix,
// and from then on only that radix's digits pass. With no radix letter the rest is read as
// decimal, so "&12" passes. Empty text passes. Dots and a minus are allowed only in decimal text.
bool IsSourceNumber(const QString& text, bool minusAllowed) {
  enum class Radix { kNone, kAfterAmpersand, kHex, kOctal, kBinary } state = Radix::kNone;
  int dots = 0, minuses = 0, minusAt = -1;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (i == 0 && c == QLatin1Char('&')) {
      state = Radix::kAfterAmpersand;
      continue;
    }
    // The radix letter is recognised only right after the '&'; "&1H" fails on the H.
    if (i == 1 && state == Radix::kAfterAmpersand) {
      const QChar u = c.toUpper();
      if (u == QLatin1Char('H')) { state = Radix::kHex; continue; }
      if (u == QLatin1Char('O')) { state = Radix::kOctal; continue; }
      if (u == QLatin1Char('B')) { state = Radix::kBinary; continue; }
    }
    if (c == QLatin1Char('.')) {
      // "&H1.5" fails here: no fraction after a radix prefix.
      if (state != Radix::kNone) return false;
      ++dots;
      continue;
    }
    if (c == QLatin1Char('-')) {
      if (state != Radix::kNone || !minusAllowed) return false;
      ++minuses;
      minusAt = i;
      continue;
    }
    const char16_t u = c.unicode();
    bool digit = false;
    switch (state) {
      case Radix::kHex:
        digit = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        break;
      case Radix::kOctal: digit = u >= '0' && u <= '7'; break;
      case Radix::kBinary: digit = u == '0' || u == '1'; break;
      default: digit = u >= '0' && u <= '9'; break;
    }
    if (!digit) return false;
  }
  // Counts are checked after the loop: "1.2.3" and "--3" fail here.
  if (dots > 1 || minuses > 1) return false;
  // A single minus must come first: "-3" passes when allowed, "3-" fails.
  return minuses == 0 || minusAt == 0;
}

}  // namespace editor
