#include "codegen.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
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
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(record, values, sizeof record);
  } else {
    for (int v = 0; v < 2; ++v)
      for (int i = 0; i < 4; ++i) record[v * 4 + i] = static_cast<char>(values[v] >> (8 * i));
  }
  map_.Append(std::string_view(record, sizeof record));
}

void CCodeGenerator::EmitLine(const std::string& text, bool indent, int basicLine) {
  if (pending_.empty() && std::memchr(text.data(), '\n', text.size()) == nullptr) {
    // The usual line, one of its own: straight into the file in one piece, without a copy in pending_.
    const int level = indent && symbols_ ? symbols_->CurLevel() : 0;
    const std::size_t depth = level > 0 ? 4 * static_cast<std::size_t>(level) : 0;
    if (char* out = text_.Room(depth + text.size() + 2)) {
      std::memset(out, ' ', depth);
      std::memcpy(out + depth, text.data(), text.size());
      out[depth + text.size()] = '\r';
      out[depth + text.size() + 1] = '\n';
    } else {
      static constexpr std::string_view kBlanks = "                                                                ";
      for (std::size_t left = depth; left > 0;) {
        const std::size_t take = std::min(left, kBlanks.size());
        text_.Append(kBlanks.substr(0, take));
        left -= take;
      }
      text_.Append(text);
      text_.Append("\r\n");
    }
    MapLine(basicLine);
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
    if (!first) continuations_.push_back(cLine_);
    MapLine(basicLine);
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
  auto continuation = continuations_.begin();
  for (std::size_t i = 0; i < map.size() / 8; ++i) {
    const std::size_t end = text.find("\r\n", begin);
    if (continuation != continuations_.end() && *continuation == static_cast<std::int32_t>(i + 1)) {
      ++continuation;
      lines.back().text += '\n';
    } else {
      std::int32_t basicLine = 0;
      for (int b = 3; b >= 0; --b) basicLine = basicLine << 8 | static_cast<unsigned char>(map[i * 8 + b]);
      lines.push_back({basicLine, {}});
    }
    lines.back().text.append(text, begin, end - begin);
    begin = end + 2;
  }
  return lines;
}

void CCodeGenerator::BlockText::StreamTo(const std::string& path) {
  streamPath_ = path;
  stream_ = std::make_unique<plat::WriteBehind>(path);
}

// The first failure is the one to tell: later writes to a failed file fail for it.
void CCodeGenerator::BlockText::NoteFailure() {
  if (why_.empty()) why_ = plat::WriteFailureReason();
}

void CCodeGenerator::BlockText::NextBlock() {
  if (stream_) {
    // The full block is written behind, the compile going on in a new one; WriteFile reports a failure.
    std::shared_ptr<const char[]> full(std::move(blocks_.back()));
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(full.get()), kBlock);
    stream_->Hand(std::move(full), {bytes});
    blocks_.back() = std::make_unique_for_overwrite<char[]>(kBlock);
  } else {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
  }
  used_ = 0;
}

void CCodeGenerator::BlockText::AppendAcross(std::string_view piece) {
  while (!piece.empty()) {
    if (used_ == kBlock) NextBlock();
    const std::size_t take = std::min(piece.size(), kBlock - used_);
    std::memcpy(blocks_.back().get() + used_, piece.data(), take);
    used_ += take;
    piece.remove_prefix(take);
  }
}

std::string CCodeGenerator::BlockText::Joined() const {
  std::string all;
  for (std::size_t i = 0; i < blocks_.size(); ++i) all.append(blocks_[i].get(), BlockSize(i));
  return all;
}

bool CCodeGenerator::BlockText::WriteFile(const std::string& path) {
  std::unique_ptr<plat::AtomicFile> file;
  if (streamPath_.empty()) {
    file = std::make_unique<plat::AtomicFile>(path);
  } else {
    // What was streamed went to that file alone, and only once.
    if (path != streamPath_ || !stream_) return false;
    std::string why;
    file = std::exchange(stream_, nullptr)->Finish(why);
    if (!file) {
      if (why_.empty()) why_ = why;
      return false;
    }
  }
  if (!file->Ok()) {
    NoteFailure();
    return false;
  }
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    if (!file->Write(std::span(reinterpret_cast<const std::uint8_t*>(blocks_[i].get()), BlockSize(i)))) {
      NoteFailure();
      return false;
    }
  // Both files are rebuilt by every compile: replaced whole, but neither waited on nor sent to the disk.
  if (file->Commit(plat::Flush::kScratch)) return true;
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
