/*
 * Runs the folder and font choices through CurrentPrompts and maps their answers to 1 for OK and 2
 * for Cancel. A folder answer of Button::None gives -1.
 */
#include "dialogs/folder_font_dialogs.h"

#include "common/prompts.h"

#include <cmath>

namespace studio {

int CFolderDialog::DoModal() {
  const FolderChoice choice = CurrentPrompts().BrowseFolder(title_, initial_);
  if (choice.result == Button::Ok) {
    folder_ = choice.folder;
    return 1;
  }
  return choice.result == Button::None ? -1 : 2;
}

int CFontSelDlg::DoModal() {
  QFont initial = ToQFont(font_);
  // The stored tenths override the face's own size: 105 opens the dialog at 10.5 points.
  if (pointSizeTenths_ > 0) initial.setPointSizeF(pointSizeTenths_ / 10.0);
  const auto chosen = CurrentPrompts().ChooseFont(caption_, initial, fixedPitchOnly_);
  if (!chosen) return 2;
  font_ = FromQFont(*chosen, font_);
  // The size is kept in tenths of a point, so 10.5 pt becomes 105. A chosen font with no point
  // size stores 0.
  pointSizeTenths_ = chosen->pointSizeF() > 0 ? static_cast<int>(std::lround(chosen->pointSizeF() * 10)) : 0;
  return 1;
}

}  // namespace studio
