// The decision how a source file's bytes are read (narrow, code page or wide,
// with or without a mark), then the text made of them. What it promises holds
// for any bytes: the mark lies inside the file, narrow text loses nothing, and
// text read in the code page goes back to it character for character.
#include <cstdint>
#include <cstdlib>

#include "source_file_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const editor::SourceReading reading = editor::ReadingOf(bytes);
  if (reading.markSize < 0 || reading.markSize > bytes.size()) std::abort();
  const bool narrow = reading.form == editor::SourceReading::Form::kUtf8 ||
                      reading.form == editor::SourceReading::Form::kCodePage;
  if (narrow && !reading.loss.isEmpty()) std::abort();
  const editor::DecodedSource decoded = editor::DecodeSource(bytes);
  if (decoded.encoding != reading.encoding) std::abort();
  if (reading.form == editor::SourceReading::Form::kCodePage) {
    bool representable = false;
    (void)editor::EncodeSourceText(decoded.text, editor::SourceEncoding::kWindows1252, &representable);
    if (!representable) std::abort();
  }
  return 0;
}
