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
  lines_.push_back({basicLine, std::move(pending_)});
  pending_.clear();
}

CCodeGenerator::WriteResult CCodeGenerator::Write(const std::string& cPath,
                                                  const std::string& mapPath) const {
  std::string cText;
  plat::LeWriter map;
  std::int32_t cLine = 1;
  for (const COutputLine& line : lines_) {
    for (char c : line.text) {
      if (c == '\n') {
        cText += "\r\n";
        map.I32(line.basicLine);
        map.I32(cLine++);
      } else {
        cText += c;
      }
    }
    cText += "\r\n";
    map.I32(line.basicLine);
    map.I32(cLine++);
  }
  if (!plat::WriteFileAtomic(cPath, cText)) return {false, cPath};
  if (!plat::WriteFileAtomic(mapPath, std::span<const std::uint8_t>(map.Data()))) return {false, mapPath};
  return {};
}

}  // namespace brisbc
