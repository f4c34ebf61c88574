// CCodeGenerator: C text line by line, each line with the BrisBASIC line it
// came from; written at the end as the C file and the line map.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/binio.h"

namespace brisbc {

class CSymbolTable;

struct COutputLine {
  std::int32_t basicLine = 0;
  std::string text;  // without its line end; may hold line feeds of its own
};

class CCodeGenerator {
 public:
  void SetSymbolTable(const CSymbolTable* symbols) { symbols_ = symbols; }

  void EmitText(const std::string& text, bool indent);
  void EmitLine(const std::string& text, bool indent, int basicLine);

  bool mainDefined = false;

  // What went wrong when Write fails: the path that could not be created.
  struct WriteResult {
    bool ok = true;
    std::string failedPath;
  };
  // The C file ends every line, also one inside a line's text, with CR LF.
  // The line map holds one record per line of that file: the BrisBASIC line
  // and the file's line number, so a C line named by a tool is found as is.
  WriteResult Write(const std::string& cPath, const std::string& mapPath) const;

  // The lines emitted so far, read back from the file's text.
  std::vector<COutputLine> Lines() const;

 private:
  struct LineStart {
    std::int32_t basicLine = 0;
    std::size_t offset = 0;  // where the line begins in text_
  };
  void Indent();
  const CSymbolTable* symbols_ = nullptr;
  std::string text_;         // the C file as written: every line ended with CR LF
  plat::LeWriter map_;       // the line map, one record per line of text_
  std::int32_t cLine_ = 1;
  std::vector<LineStart> lineStarts_;
  std::string pending_;
};

}  // namespace brisbc
