/*
 * Wraps a C stdio stream for the debug terminal. Open measures the file's size before it opens the
 * file, and Read returns at most that many bytes in 2048-byte pieces. WriteString sends the text
 * out as UTF-8 through WideToOem. Open first closes any earlier stream, and the destructor closes
 * the last one.
 */
#include "common/text_file.h"

#include "common/file_helpers.h"
#include "common/text_convert.h"

namespace studio {

bool CTextFile::Open(const QString& path, unsigned flags) {
  Close();
  length_ = GetFileSize64(path);
  // With a length of 0 only kAppend opens, so a write-only open of an empty file also returns
  // false.
  if (length_ == 0 && !(flags & kAppend)) return false;
  std::string mode;
  // kAppend wins over every other flag. kRead with kWrite gives "r+", which neither truncates nor
  // creates the file.
  if (flags & kAppend) mode = "a+";
  else if ((flags & kRead) && !(flags & kWrite)) mode = "r";
  else if ((flags & kRead) && (flags & kWrite)) mode = "r+";
  else if (flags & kWrite) mode = "w";
  else return false;
  if (flags & kBinary) mode += 'b';
  stream_ = std::fopen(path.toStdString().c_str(), mode.c_str());
  return stream_ != nullptr;
}

void CTextFile::Close() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
}

void CTextFile::WriteString(const QString& text) {
  if (!stream_) return;
  const QByteArray bytes = WideToOem(text);
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream_);
}

QByteArray CTextFile::Read() {
  QByteArray data;
  if (!stream_) return data;
  constexpr std::int64_t kPiece = 2048;
  // length_ stays at the size measured in Open, so bytes appended since then are not read. A read
  // that returns 0 ends the loop early.
  while (data.size() < length_) {
    char piece[kPiece];
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kPiece, length_ - data.size()));
    const std::size_t got = std::fread(piece, 1, want, stream_);
    if (got == 0) break;
    data.append(piece, static_cast<qsizetype>(got));
  }
  return data;
}

}  // namespace studio
