// Long runs of one style, styled as short pieces that look the same.
//
// The edit control lays a changed line out again whole, run of one style by
// run, and keeps the measured widths of short runs only. A long run of plain
// text, a string or a comment would be measured again after every key typed
// on its line, so such a run is styled as pieces under 30 bytes, each in a
// style of the same class: the class's own style or one of its twins, which
// share its font and colours. Whatever reads a style number asks StyleClass
// what it stands for.
#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <functional>

namespace editor {

// Class styles are 0 to kStyleClasses - 1; the twins of class c are
// c + kTwinStep * n for n = 1..kTwins (clear of the control's own styles 32-39).
inline constexpr int kStyleClasses = 32;
inline constexpr int kTwinStep = 40;
inline constexpr int kTwins = 2;
// Runs shorter than this keep their class style; pieces are shorter still.
inline constexpr int kLongRun = 30;

// The style a style number stands for: itself, or the class of a twin.
constexpr int StyleClass(int style) {
  for (int n = kTwins; n >= 1; --n) {
    if (style >= n * kTwinStep && style < n * kTwinStep + kStyleClasses) return style - n * kTwinStep;
  }
  return style;
}

// Twin n (1..kTwins) of a class style.
constexpr int TwinOf(int style, int n) { return style + n * kTwinStep; }

// Styles every run of `styles` (the styles of `bytes`) that is kLongRun bytes
// or longer, in a class `pieced` accepts, as pieces. A piece ends where the
// text says (after a blank, or after some byte pairs), so an edit changes the
// pieces around it only; no run goes over a line end or ends inside a character.
void StyleInPieces(QByteArrayView bytes, QByteArray& styles, const std::function<bool(int style)>& pieced);

}  // namespace editor
