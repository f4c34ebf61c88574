#include "platform/lines.h"

namespace plat {

namespace {
void DropCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}
}  // namespace

bool ReadLine(std::FILE* f, std::string& line) {
  line.clear();
  bool any = false;
  int c;
  // One lock for the line instead of one per character.
  flockfile(f);
  while ((c = getc_unlocked(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  funlockfile(f);
  DropCarriageReturn(line);
  return any;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    DropCarriageReturn(lines.back());
    start = end + 1;
  }
  return lines;
}

}  // namespace plat
