// CTextFile: the plain text-file wrapper of the debug terminal.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>

namespace studio {

class CTextFile {
 public:
  enum Flags : unsigned { kAppend = 1, kRead = 2, kWrite = 4, kBinary = 8 };

  CTextFile() = default;
  CTextFile(const CTextFile&) = delete;
  CTextFile& operator=(const CTextFile&) = delete;
  ~CTextFile() { Close(); }

  // An empty or missing file opens only for appending.
  bool Open(const QString& path, unsigned flags);
  void Close();
  bool IsOpen() const { return stream_ != nullptr; }
  // Writes the text in the OEM code page, whole.
  void WriteString(const QString& text);
  // The whole file, as long as its length was when it opened.
  QByteArray Read();
  std::int64_t Length() const { return length_; }

 private:
  std::FILE* stream_ = nullptr;
  std::int64_t length_ = 0;
};

}  // namespace studio
