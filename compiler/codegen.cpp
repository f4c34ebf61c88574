#include "codegen.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "platform/binio.h"
#include "symbols.h"

namespace brisbc {

void CCodeGenerator::Indent() {
  const int depth = symbols_ ? symbols_->CurLevel() : 0;
  if (depth > 0) pending_.append(4 * static_cast<std::size_t>(depth), ' ');
}

void CCodeGenerator::EmitText(const std::string& text, bool indent) {
  if (indent) Indent();
  pending_ += text;
}

void CCodeGenerator::MapLine(std::int32_t basicLine) {
  const std::uint32_t values[2] = {static_cast<std::uint32_t>(basicLine), static_cast<std::uint32_t>(cLine_++)};
  char record[8];
  for (int v = 0; v < 2; ++v)
    for (int i = 0; i < 4; ++i) record[v * 4 + i] = static_cast<char>(values[v] >> (8 * i));
  map_.Append(std::string_view(record, sizeof record));
}

void CCodeGenerator::EmitLine(const std::string& text, bool indent, int basicLine) {
  if (pending_.empty() && text.find('\n') == std::string::npos) {
    // The usual line, one of its own: straight into the file without a copy in pending_.
    static constexpr std::string_view kBlanks = "                                                                ";
    const int level = indent && symbols_ ? symbols_->CurLevel() : 0;
    for (std::size_t depth = level > 0 ? 4 * static_cast<std::size_t>(level) : 0; depth > 0;) {
      const std::size_t take = std::min(depth, kBlanks.size());
      text_.Append(kBlanks.substr(0, take));
      depth -= take;
    }
    text_.Append(text);
    text_.Append("\r\n");
    MapLine(basicLine);
    emitted_.push_back(true);
    return;
  }
  EmitText(text, indent);
  // The line goes straight into the file's text and map; pending_ keeps its buffer for the next one.
  std::string_view rest = pending_;
  bool first = true;
  for (;;) {
    const auto feed = rest.find('\n');
    text_.Append(rest.substr(0, feed));
    text_.Append("\r\n");
    MapLine(basicLine);
    emitted_.push_back(first);
    first = false;
    if (feed == std::string_view::npos) break;
    rest.remove_prefix(feed + 1);
  }
  pending_.clear();
}

std::vector<COutputLine> CCodeGenerator::Lines() const {
  // Every line feed in the file was a line feed of the line's own text with a CR put before it.
  const std::string text = text_.Joined();
  const std::string map = map_.Joined();
  std::vector<COutputLine> lines;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < emitted_.size(); ++i) {
    const std::size_t end = text.find("\r\n", begin);
    if (emitted_[i]) {
      std::int32_t basicLine = 0;
      for (int b = 3; b >= 0; --b) basicLine = basicLine << 8 | static_cast<unsigned char>(map[i * 8 + b]);
      lines.push_back({basicLine, {}});
    } else {
      lines.back().text += '\n';
    }
    lines.back().text.append(text, begin, end - begin);
    begin = end + 2;
  }
  return lines;
}

void CCodeGenerator::BlockText::StreamTo(const std::string& path) {
  streamPath_ = path;
  stream_ = std::make_unique<plat::AtomicFile>(path);
  if (!stream_->Ok()) NoteFailure();
}

// The first failure is the one to tell: later writes to a failed file fail for it.
void CCodeGenerator::BlockText::NoteFailure() {
  if (why_.empty()) why_ = plat::WriteFailureText();
}

void CCodeGenerator::BlockText::Append(std::string_view piece) {
  // Small enough that a streamed file keeps little memory, large enough for few writes.
  constexpr std::size_t kBlock = 1 << 16;
  size_ += piece.size();
  // Most pieces are a few bytes that fit the open block.
  if (!blocks_.empty() && blocks_.back().size() + piece.size() <= kBlock) {
    blocks_.back().append(piece);
    return;
  }
  while (!piece.empty()) {
    if (blocks_.empty()) blocks_.emplace_back().reserve(kBlock);
    if (blocks_.back().size() == kBlock) {
      if (stream_) {
        // A failed write leaves the stream not Ok; WriteFile then reports the file.
        if (stream_->Ok() &&
            !stream_->Write(std::span(reinterpret_cast<const std::uint8_t*>(blocks_.back().data()), kBlock)))
          NoteFailure();
        blocks_.back().clear();
      } else {
        blocks_.emplace_back().reserve(kBlock);
      }
    }
    const std::size_t take = std::min(piece.size(), kBlock - blocks_.back().size());
    blocks_.back().append(piece.substr(0, take));
    piece.remove_prefix(take);
  }
}

std::string CCodeGenerator::BlockText::Joined() const {
  std::string all;
  all.reserve(size_);
  for (const std::string& block : blocks_) all += block;
  return all;
}

bool CCodeGenerator::BlockText::WriteFile(const std::string& path) {
  std::unique_ptr<plat::AtomicFile> file;
  if (streamPath_.empty()) {
    file = std::make_unique<plat::AtomicFile>(path);
  } else {
    // What was streamed went to that file alone, and only once.
    if (path != streamPath_ || !stream_) return false;
    file = std::move(stream_);
  }
  if (!file->Ok()) {
    NoteFailure();
    return false;
  }
  for (const std::string& block : blocks_)
    if (!file->Write(std::span(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()))) {
      NoteFailure();
      return false;
    }
  // Both files are rebuilt by every compile: replaced whole, but not waited on to reach the disk.
  if (file->Commit(plat::Flush::kNone)) return true;
  NoteFailure();
  return false;
}

void CCodeGenerator::StreamTo(const std::string& cPath, const std::string& mapPath) {
  text_.StreamTo(cPath);
  map_.StreamTo(mapPath);
}

CCodeGenerator::WriteResult CCodeGenerator::Write(const std::string& cPath, const std::string& mapPath) {
  if (!text_.WriteFile(cPath)) return {false, cPath, text_.Why()};
  if (!map_.WriteFile(mapPath)) return {false, mapPath, map_.Why()};
  return {};
}

}  // namespace brisbc
