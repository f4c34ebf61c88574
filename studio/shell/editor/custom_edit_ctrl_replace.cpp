// Replace All of the edit control: the new text is built in one pass and put
// in as one change, so that its cost follows the text's length, not the
// number of places times it.
#include <algorithm>
#include <utility>
#include <vector>

#include "custom_edit_ctrl.h"
#include "keyword_case.h"

namespace editor {
namespace {

struct Place {
  long start, end;  // bytes of the text
};

}  // namespace

int CCustomEditCtrl::ReplaceEvery(const QString& text, const QString& replacement, bool matchCase, bool wholeWord,
                                  const std::function<void(int found)>& found) {
  const QByteArray needle = text.toUtf8();
  if (needle.isEmpty()) return 0;
  // The places, by the control's own search: what Find Next finds, in the text as it is now.
  const long length = SendScintilla(SCI_GETLENGTH);
  SendScintilla(SCI_SETSEARCHFLAGS, (matchCase ? SCFIND_MATCHCASE : 0) | (wholeWord ? SCFIND_WHOLEWORD : 0));
  std::vector<Place> places;
  for (long from = 0; from < length;) {
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), length);
    const long at = SendScintilla(SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()), needle.constData());
    if (at < 0) break;
    const long end = SendScintilla(SCI_GETTARGETEND);
    places.push_back({at, end});
    from = std::max(end, at + 1);
    if (found && places.size() % kPlacesPerCount == 0) found(static_cast<int>(places.size()));
  }
  if (places.empty()) return 0;

  // The lines the places stand on, whole: keyword case never looks past them.
  const int firstLine = LineOfPosition(static_cast<int>(places.front().start));
  const int lastLine = LineOfPosition(static_cast<int>(places.back().end));
  const long first = LineStartPosition(firstLine);
  const long last = LineEndPosition(lastLine);
  const QByteArrayView old = TextInPlace();
  const QByteArray put = replacement.toUtf8();
  QByteArray lines;
  lines.reserve(last - first + static_cast<qsizetype>(places.size()) * std::max<qsizetype>(0, put.size() - needle.size()));
  std::vector<qsizetype> starts;  // of each replacement in `lines`
  starts.reserve(places.size());
  // Bookmarks on the lines replaced are set again where their lines go.
  std::vector<std::pair<long, qsizetype>> marks;  // a bookmarked line's start: before, then in `lines`
  for (int handle : *bookmarkHandles_) {
    const long line = SendScintilla(SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(handle));
    if (line > firstLine && line <= lastLine) {
      marks.emplace_back(LineStartPosition(static_cast<int>(line)), 0);
      SendScintilla(SCI_MARKERDELETEHANDLE, static_cast<unsigned long>(handle));
    }
  }
  std::sort(marks.begin(), marks.end());
  auto mark = marks.begin();
  long copied = first;
  const auto copyUpTo = [&](long to) {
    for (; mark != marks.end() && mark->first < to; ++mark) mark->second = lines.size() + (mark->first - copied);
    lines.append(old.sliced(copied, to - copied));
    copied = to;
  };
  for (const Place& p : places) {
    copyUpTo(p.start);
    for (; mark != marks.end() && mark->first < p.end; ++mark) mark->second = lines.size();
    starts.push_back(lines.size());
    lines.append(put);
    copied = p.end;
  }
  copyUpTo(last);
  for (; mark != marks.end(); ++mark) mark->second = lines.size();  // an empty last line
  if (brisBasic_ && ready_ && parser_) CorrectKeywordCase(lines, starts, settings_.wordDelimiters);

  const long topLine = SendScintilla(SCI_GETFIRSTVISIBLELINE);
  correcting_ = true;  // the text has its keyword case already
  beginUndoAction();
  SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(first), last);
  SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(lines.size()), lines.constData());
  endUndoAction();
  correcting_ = false;
  for (const auto& [before, after] : marks) {
    const int line = LineOfPosition(static_cast<int>(first + after));
    bookmarkHandles_->push_back(markerAdd(line, kBookmarkMarker));
  }
  // The last replacement selected, as Find Next leaves a place; the view
  // stays where the user had it (a jump to the end of a long text would
  // have every line before it coloured first).
  const long lastStart = first + starts.back();
  SendScintilla(SCI_SETSELECTION, static_cast<unsigned long>(lastStart + put.size()), lastStart);
  SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(topLine));
  return static_cast<int>(places.size());
}

}  // namespace editor
