#include "batch_file.h"

#include <cstdio>

#include "file_names.h"
#include "platform/binio.h"
#include "platform/lines.h"
#include "text_cursor.h"

namespace tether {
namespace {

constexpr std::size_t kMaxLine = kTextBuffer - 1;  // line feed included
// Far beyond any batch file.
constexpr std::size_t kMostBatchFileBytes = std::size_t{16} << 20;
constexpr std::string_view kNameEnd = " \t,+;";

enum Field { kObjects, kTask, kMap, kDebug, kLibraries };

class BatchParser {
 public:
  BatchParser(std::string file, LinkSettings& settings, LinkerMessages& messages)
      : file_(std::move(file)), settings_(settings), messages_(messages) {}

  // One line; false on a syntax error (reported). Sets `done` at the end of the batch.
  bool Line(std::string_view line, bool& done) {
    TextCursor at(line);
    for (;;) {
      at.SkipBlanks();
      if (at.AtEnd()) return true;
      char c = at.Peek();
      if (c == ';') {
        done = true;
        return true;
      }
      if (c == ',') {
        if (field_ == kObjects && settings_.objects.empty()) return SyntaxError();
        if (field_ == kLibraries) {
          done = true;
          return true;
        }
        field_ = static_cast<Field>(field_ + 1);
        hasName_ = false;
        listOpen_ = false;
        at.Advance();
      } else if (c == '+') {
        if (!Plus()) return false;
        at.Advance();
      } else if (!Name(at)) {
        return false;
      }
    }
  }

 private:
  bool IsList() const { return field_ == kObjects || field_ == kLibraries; }

  bool Plus() {
    if (!hasName_) return field_ == kObjects || field_ == kDebug ? true : SyntaxError();
    if (!IsList()) return SyntaxError();
    listOpen_ = true;  // the list goes on, on this line or the next
    return true;
  }

  bool Name(TextCursor& at) {
    if (hasName_ && (!IsList() || !listOpen_)) return SyntaxError();
    std::string name;
    if (at.Peek() == '"') {
      if (at.ReadQuoted(name, kTextBuffer - 1) != TextCursor::Quoted::kName) return SyntaxError();
    } else {
      name = std::string(at.UpTo(kNameEnd));
      at.Advance(name.size());
    }
    hasName_ = true;
    listOpen_ = false;
    switch (field_) {
      case kObjects: settings_.objects.push_back(name); break;
      case kTask: settings_.taskFile = name; break;
      case kMap:
        settings_.mapFile = name;
        settings_.mapFlag = true;
        break;
      case kDebug:
        settings_.debugFile = name;
        settings_.debugFlag = true;
        break;
      case kLibraries: settings_.libraries.push_back(name); break;
    }
    return true;
  }

  bool SyntaxError() { return messages_.Fatal(1027, {file_}); }

  std::string file_;
  LinkSettings& settings_;
  LinkerMessages& messages_;
  Field field_ = kObjects;
  bool hasName_ = false;
  bool listOpen_ = false;
};

}  // namespace

bool ReadBatchFile(const std::string& name, LinkSettings& settings, LinkerMessages& messages) {
  const std::string file = WithDefaultExtension(name, "BAT");
  // As every reader of a user's file: a named pipe, a device or a file far beyond any batch file is refused.
  std::FILE* f = plat::OpenFileToRead(ExistingSpelling(file), kMostBatchFileBytes);
  if (f == nullptr) return messages.Fatal(1006, {file});
  BatchParser parser(file, settings, messages);
  std::string line;
  bool done = false;
  bool ok = true;
  while (ok && !done && plat::ReadLine(f, line)) {
    // A longer line would be cut into two; it is refused instead.
    ok = line.size() + 1 <= kMaxLine ? parser.Line(line, done) : messages.Fatal(1027, {file});
  }
  if (std::fclose(f) != 0 && ok) return messages.Fatal(1028, {file});
  return ok;
}

}  // namespace tether
