// CCodeGenerator: C text line by line, each line with the BrisBASIC line it
// came from; written at the end as the C file and the line map.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

  // What went wrong when Write fails: the path that could not be created,
  // and why (the writer's text, naming the path it is about; may be empty).
  struct WriteResult {
    bool ok = true;
    std::string failedPath;
    std::string why;
  };
  // The C file ends every line, also one inside a line's text, with CR LF.
  // The line map holds one record per line of that file: the BrisBASIC line
  // and the file's line number, so a C line named by a tool is found as is.
  WriteResult Write(const std::string& cPath, const std::string& mapPath);
  // Called before the first line: the text and the map go to the files
  // given here while they grow (a large program's output is never held
  // whole), and Write with the same paths completes them. Until Write the
  // files keep their old contents; a compile that stops drops the new ones.
  void StreamTo(const std::string& cPath, const std::string& mapPath);

  // The lines emitted so far, read back from the file's text; for a
  // generator that streams nothing.
  std::vector<COutputLine> Lines() const;

 private:
  // Bytes appended in blocks that never move: the text of a large program
  // grows without copying what it already holds. Once streaming, each full
  // block goes to the file and its buffer serves again.
  class BlockText {
   public:
    void StreamTo(const std::string& path);
    void Append(std::string_view piece);
    std::string Joined() const;
    // Replaces the file at `path` with the bytes; false when it cannot.
    bool WriteFile(const std::string& path);
    // Why the file could not be written, as the writer first said it.
    const std::string& Why() const { return why_; }

   private:
    void NoteFailure();
    std::vector<std::string> blocks_;
    std::size_t size_ = 0;
    std::string streamPath_;
    std::unique_ptr<plat::AtomicFile> stream_;
    std::string why_;
  };

  void Indent();
  void MapLine(std::int32_t basicLine);
  const CSymbolTable* symbols_ = nullptr;
  BlockText text_;             // the C file as written: every line ended with CR LF
  BlockText map_;              // the line map, one record per line of text_
  std::int32_t cLine_ = 1;
  std::vector<bool> emitted_;  // per line of text_: whether an EmitLine began there
  std::string pending_;
};

}  // namespace brisbc
