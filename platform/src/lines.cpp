#include "platform/lines.h"

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {
void DropCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}
}  // namespace

bool ReadLine(std::FILE* f, std::string& line) {
  // getline finds the line end in the stream's own buffer, a block at a time;
  // its buffer is kept per thread for the next line.
  struct Buffer {
    char* data = nullptr;
    std::size_t size = 0;
    ~Buffer() { std::free(data); }
  };
  static thread_local Buffer buffer;
  line.clear();
  const ssize_t got = ::getline(&buffer.data, &buffer.size, f);
  if (got <= 0) return false;
  line.assign(buffer.data, static_cast<std::size_t>(got));
  if (line.back() == '\n') line.pop_back();
  DropCarriageReturn(line);
  return true;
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
