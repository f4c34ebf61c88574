#include "event_os_copiers.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/text.h"

namespace studio::eventos {
namespace {

constexpr std::string_view kCrLf = "\r\n";
// The line-by-line copiers read at most this many bytes at a time; a longer
// line comes in pieces, each counted as a line.
constexpr std::size_t kLineReadLimit = 8191;

std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Calls onLineEnd(line) at every end of a physical line (CR LF, CR or LF);
// onChar(c, line so far) for every other character, which returns false to stop.
template <class OnChar, class OnLineEnd>
void ReadByCharacter(const std::string& text, OnChar onChar, OnLineEnd onLineEnd) {
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      onLineEnd(line);
      line.clear();
      continue;
    }
    if (!onChar(c, line)) return;
    line += c;
  }
}

// The pieces the line-by-line copiers read, without their line ends.
std::vector<std::string> ReadLinePieces(const std::string& text) {
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t newline = text.find('\n', at);
    const std::size_t through = newline == std::string::npos ? text.size() : newline + 1;
    const std::size_t take = std::min(through - at, kLineReadLimit);
    std::string piece = text.substr(at, take);
    at += take;
    while (!piece.empty() && (piece.back() == '\r' || piece.back() == '\n')) piece.pop_back();
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

void CountBraces(std::string_view line, int& depth) {
  for (char c : line) {
    if (c == '{') ++depth;
    if (c == '}') --depth;
  }
}

bool IsHead(std::string_view line, std::string_view name) {
  return !name.empty() && Holds(line, name) && !line.empty() && line.back() == '{';
}

}  // namespace

void FinalText::Text(std::string_view text) {
  bytes_ += text;
  for (std::size_t at = text.find(kCrLf); at != std::string_view::npos; at = text.find(kCrLf, at + 2)) ++lines_;
}

void FinalText::Copied(std::string_view line, std::int32_t compilerLine) {
  bytes_ += line;
  bytes_ += kCrLf;
  ++lines_;
  pairs_.push_back({compilerLine, lines_});
}

bool IsCommentLine(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  return start != std::string_view::npos && line.substr(start, 2) == "//";
}

void CopyEnumBlock(const std::string& compilerCPath, FinalText& out) {
  const auto text = ReadAll(compilerCPath);
  if (!text) return;
  std::int32_t cLine = 0;
  bool inBlock = false;
  int depth = 0;
  ReadByCharacter(
      *text,
      [&](char c, const std::string&) {
        if (!inBlock) return true;
        if (c == '{') ++depth;
        if (c == '}' && --depth == 0) {
          // Paired with the last finished line; the rest of this one is dropped.
          out.Copied("};", cLine);
          return false;
        }
        return true;
      },
      [&](const std::string& line) {
        ++cLine;
        if (line.empty()) return;
        if (inBlock) {
          out.Copied(line, cLine);
        } else if (Holds(plat::ToLowerAscii(line), "enum {")) {
          out.Copied("enum {", cLine);
          inBlock = true;
          depth = 1;
        }
      });
}

namespace {

// Calls onLine(line, C line) for every non-empty line of main's body; the C
// line that closes main, or 0 when main has no head or is never closed.
template <class OnLine>
std::int32_t ScanMainBody(const std::string& text, OnLine onLine) {
  std::int32_t cLine = 0;
  std::int32_t closing = 0;
  bool inMain = false;
  bool comment = false;
  int depth = 0;
  ReadByCharacter(
      text,
      [&](char c, const std::string& line) {
        if (!inMain || comment) return true;
        if (c == '/' && !line.empty() && line.back() == '/') comment = true;
        if (c == '{') ++depth;
        // The line that closes main is not copied.
        if (c == '}' && --depth == 0) {
          closing = cLine + 1;
          return false;
        }
        return true;
      },
      [&](const std::string& line) {
        ++cLine;
        comment = false;
        if (!inMain) {
          if (Holds(plat::ToLowerAscii(line), "void main()")) {
            inMain = true;
            depth = 1;
          }
        } else if (!line.empty()) {
          onLine(line, cLine);
        }
      });
  return closing;
}

// brisbc hands an event's pragma to the global definitions only; the C has no line of it.
bool IsEventPragma(const std::string& global) { return global.rfind("#pragma eventfunc ", 0) == 0; }

}  // namespace

void CopyMainBody(const std::string& compilerCPath, FinalText& out) {
  const auto text = ReadAll(compilerCPath);
  if (text) ScanMainBody(*text, [&](const std::string& line, std::int32_t cLine) { out.Copied(line, cLine); });
}

std::size_t FirstGlobalAfterMain(const std::vector<std::string>& globals, const std::string& compilerCPath) {
  const auto text = ReadAll(compilerCPath);
  const std::int32_t closing = text ? ScanMainBody(*text, [](const std::string&, std::int32_t) {}) : 0;
  if (closing == 0) return globals.size();
  // brisbc writes each global definition as a line of its own at the program's
  // level (unindented; a declaration with its semicolon) in the list's order,
  // so the list's tail that matches those lines after main, from the end, was
  // written after main.
  std::vector<std::string> after;
  std::int32_t cLine = 0;
  ReadByCharacter(
      *text, [](char, const std::string&) { return true; },
      [&](const std::string& line) {
        if (++cLine > closing) after.push_back(line);
      });
  std::size_t first = globals.size();
  std::size_t unmatched = after.size();  // lines before this index are still free to match
  for (std::size_t i = globals.size(); i-- > 0;) {
    const std::string& global = globals[i];
    if (IsEventPragma(global)) continue;
    std::size_t at = unmatched;
    while (at > 0 && after[at - 1] != global && after[at - 1] != global + ";") --at;
    if (at == 0) break;
    unmatched = at - 1;
    first = i;
  }
  return first;
}

void CopyEventFunctionBody(const std::string& name, const std::string& compilerCPath, FinalText& out) {
  const auto text = ReadAll(compilerCPath);
  if (!text) return;
  std::int32_t cLine = 0;
  bool inBody = false;
  int depth = 0;
  for (const std::string& line : ReadLinePieces(*text)) {
    ++cLine;
    if (!inBody) {
      if (IsHead(line, name)) {
        inBody = true;
        depth = 1;
      }
      continue;
    }
    if (IsCommentLine(line)) {
      out.Copied(line, cLine);
      continue;
    }
    if (Holds(line, "{")) {
      CountBraces(line, depth);
      out.Copied(line, cLine);
      continue;
    }
    if (Holds(line, "}")) {
      CountBraces(line, depth);
      out.Copied(line, cLine);
      if (depth <= 0) return;
      continue;
    }
    out.Copied(line, cLine);
  }
}

void CopyUserFunction(const std::string& head, const std::string& compilerCPath, int& depth, FinalText& out) {
  const auto text = ReadAll(compilerCPath);
  if (!text) return;
  std::int32_t cLine = 0;
  bool found = false;
  for (const std::string& line : ReadLinePieces(*text)) {
    ++cLine;
    if (depth <= 0) {
      if (found) return;
      if (IsHead(line, head)) {
        found = true;
        depth = 1;
        out.Copied(line, cLine);
      }
      continue;
    }
    if (Holds(line, "{")) {
      CountBraces(line, depth);
      out.Copied(line, cLine);
    } else if (Holds(line, "}")) {
      CountBraces(line, depth);
      out.Copied(line, cLine);
      if (depth <= 0) {
        depth = 0;
        return;
      }
    } else if (!IsCommentLine(line)) {
      out.Copied(line, cLine);
    }
  }
}

}  // namespace studio::eventos
