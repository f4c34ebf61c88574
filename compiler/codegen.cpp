#include "codegen.h"

#include <span>

#include "platform/binio.h"
#include "symbols.h"

namespace brisbc {

void CCodeGenerator::Indent() {
  const int depth = symbols_ ? symbols_->CurLevel() : 0;
  for (int i = 0; i < depth; ++i) pending_ += "    ";
}

void CCodeGenerator::EmitText(const std::string& text, bool indent) {
  if (indent) Indent();
  pending_ += text;
}

void CCodeGenerator::EmitLine(const std::string& text, bool indent, int basicLine) {
  EmitText(text, indent);
  // The line goes straight into the file's text and map; pending_ keeps its buffer for the next one.
  lineStarts_.push_back({basicLine, text_.size()});
  for (char c : pending_) {
    if (c == '\n') {
      text_ += "\r\n";
      map_.I32(basicLine);
      map_.I32(cLine_++);
    } else {
      text_ += c;
    }
  }
  text_ += "\r\n";
  map_.I32(basicLine);
  map_.I32(cLine_++);
  pending_.clear();
}

std::vector<COutputLine> CCodeGenerator::Lines() const {
  std::vector<COutputLine> lines;
  lines.reserve(lineStarts_.size());
  for (std::size_t i = 0; i < lineStarts_.size(); ++i) {
    const std::size_t begin = lineStarts_[i].offset;
    const std::size_t end = (i + 1 < lineStarts_.size() ? lineStarts_[i + 1].offset : text_.size()) - 2;
    // Every line feed in the file was a line feed of the line's own text with a CR put before it.
    COutputLine line{lineStarts_[i].basicLine, {}};
    for (std::size_t at = begin; at < end; ++at)
      if (!(text_[at] == '\r' && at + 1 < end && text_[at + 1] == '\n')) line.text += text_[at];
    lines.push_back(std::move(line));
  }
  return lines;
}

CCodeGenerator::WriteResult CCodeGenerator::Write(const std::string& cPath,
                                                  const std::string& mapPath) const {
  // Both are rewritten by every compile of the source: the atomic rename keeps them whole, and
  // waiting for the disk as well would only slow each Build.
  if (!plat::WriteFileAtomic(cPath, text_, plat::Flush::kNone)) return {false, cPath};
  if (!plat::WriteFileAtomic(mapPath, std::span<const std::uint8_t>(map_.Data()), plat::Flush::kNone))
    return {false, mapPath};
  return {};
}

}  // namespace brisbc
