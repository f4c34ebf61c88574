#include "dialogs/folder_font_dialogs.h"

#include "common/prompts.h"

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
  const auto chosen = CurrentPrompts().ChooseFont(caption_, ToQFont(font_), fixedPitchOnly_);
  if (!chosen) return 2;
  font_ = FromQFont(*chosen, font_);
  pointSizeTenths_ = chosen->pointSize() > 0 ? chosen->pointSize() * 10 : 0;
  return 1;
}

}  // namespace studio
