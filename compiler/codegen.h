// CCodeGenerator: C text line by line, each line with the BrisBASIC line it
// came from; written at the end as the C file and the line map.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/binio.h"
#include "platform/write_behind.h"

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
  // block goes to the file on a thread of its own, and is freed once written.
  class BlockText {
   public:
    BlockText() : blocks_(1) { blocks_[0] = std::make_unique_for_overwrite<char[]>(kBlock); }
    void StreamTo(const std::string& path);
    void Append(std::string_view piece) {
      if (piece.size() <= kBlock - used_) {
        std::memcpy(blocks_.back().get() + used_, piece.data(), piece.size());
        used_ += piece.size();
      } else {
        AppendAcross(piece);
      }
    }
    // Room for `n` more bytes in the open block, for the caller to fill at
    // once; null where they do not fit (Append then takes them).
    char* Room(std::size_t n) {
      if (n > kBlock - used_) return nullptr;
      char* at = blocks_.back().get() + used_;
      used_ += n;
      return at;
    }
    std::string Joined() const;
    // Replaces the file at `path` with the bytes; false when it cannot.
    bool WriteFile(const std::string& path);
    // Why the file could not be written, as the writer first said it.
    const std::string& Why() const { return why_; }

   private:
    // Small enough that a streamed file keeps little memory, large enough for few writes.
    static constexpr std::size_t kBlock = 1 << 15;
    void AppendAcross(std::string_view piece);
    // The open block is full: handed to the writer and replaced by a new one, or kept and a new one opened.
    void NextBlock();
    // The bytes block `i` holds: all but the last are full.
    std::size_t BlockSize(std::size_t i) const { return i + 1 < blocks_.size() ? kBlock : used_; }
    void NoteFailure();
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;  // bytes in the last block
    std::string streamPath_;
    std::unique_ptr<plat::WriteBehind> stream_;
    std::string why_;
  };

  void Indent();
  void MapLine(std::int32_t basicLine);
  const CSymbolTable* symbols_ = nullptr;
  BlockText text_;             // the C file as written: every line ended with CR LF
  BlockText map_;              // the line map, one record per line of text_
  std::int32_t cLine_ = 1;
  // The lines of text_ (numbered from 1) that a line feed inside a line's text began.
  std::vector<std::int32_t> continuations_;
  std::string pending_;
};

}  // namespace brisbc
