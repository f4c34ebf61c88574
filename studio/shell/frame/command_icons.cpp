/*
 * Maps frame command numbers to toolbar icons. Each listed command has an optional icon-theme name
 * and a picture of its own in the resources. CommandIcon always builds the resource icon first and
 * asks the theme only when a theme name exists, passing the resource icon as the fallback. A
 * command missing from the table gets an empty path and a null icon.
 */
#include "frame/command_icons.h"

#include <map>

#include "frame/command_table.h"

namespace studio {
namespace {

using namespace commands;

// Both names of one command; `own` is the file's base name, without folder or extension.
struct IconNames {
  const char* theme;  // a freedesktop icon name, or null where none fits
  const char* own;    // our picture under resources/icons
};

// Built once, on the first call, and shared by both lookups below. Any command number not listed
// here has no icon.
const std::map<int, IconNames>& Names() {
  static const std::map<int, IconNames> names = {
      {kNew, {"document-new", "new"}},
      {kOpen, {"document-open", "open"}},
      {kClose, {"window-close", "close"}},
      {kSave, {"document-save", "save"}},
      {kSaveAll, {nullptr, "save-all"}},
      {kCut, {"edit-cut", "cut"}},
      {kCopy, {"edit-copy", "copy"}},
      {kPaste, {"edit-paste", "paste"}},
      {kUndo, {"edit-undo", "undo"}},
      {kRedo, {"edit-redo", "redo"}},
      {kPrint, {"document-print", "print"}},
      {kPrintPreview, {"document-print-preview", "print-preview"}},
      {kAbout, {"help-about", "about"}},
      {kFind, {"edit-find", "find"}},
      {kFindNext, {nullptr, "find-next"}},
      {kReplace, {"edit-find-replace", "replace"}},
      {kGotoLine, {nullptr, "goto-line"}},
      {kLineNumber, {nullptr, "line-number"}},
      {kDecreaseIndent, {"format-indent-less", "indent-less"}},
      {kIncreaseIndent, {"format-indent-more", "indent-more"}},
      {kCommentSelection, {nullptr, "comment"}},
      {kUncommentSelection, {nullptr, "uncomment"}},
      {kPreference, {"preferences-system", "preferences"}},
      {kMotionEditor, {nullptr, "motion-editor"}},
      {kTerminalWindow, {"utilities-terminal", "terminal"}},
      {kFileViewWindow, {"folder", "file-view"}},
      {kOutputViewWindow, {nullptr, "output"}},
      {kFunctionViewWindow, {nullptr, "function-list"}},
      {kFindResultsWindow, {nullptr, "find-results"}},
      {kTabbedMdi, {nullptr, "tabbed-mdi"}},
      {kTileHorizontally, {nullptr, "tile-horizontally"}},
      {kTileVertically, {nullptr, "tile-vertically"}},
      {kCascade, {nullptr, "cascade"}},
      {kCompile, {nullptr, "compile"}},
      {kBuild, {nullptr, "build"}},
      {kDownload, {nullptr, "download"}},
      {kToggleBookmark, {nullptr, "bookmark"}},
      {kNextBookmark, {nullptr, "bookmark-next"}},
      {kPrevBookmark, {nullptr, "bookmark-previous"}},
      {kClearBookmarks, {nullptr, "bookmark-clear"}},
      // Coloured pictures of our own: the theme's grey ones read as disabled buttons.
      {kStartDebugger, {nullptr, "start"}},
      {kStopDebugger, {nullptr, "stop"}},
      {kClearAllMessage, {nullptr, "clear"}},
      {kCustomize, {nullptr, "customize"}},
  };
  return names;
}

}  // namespace

// Example: kSaveAll gives ":/icons/save-all.svg".
QString OwnIconPath(int id) {
  const auto it = Names().find(id);
  if (it == Names().end()) return {};
  return QStringLiteral(":/icons/%1.svg").arg(QString::fromUtf8(it->second.own));
}

// kSaveAll has no theme name, so it always shows its own picture. kNew asks the theme for
// "document-new" and shows its own picture only when the theme has none.
QIcon CommandIcon(int id, const QStyle*) {
  const auto it = Names().find(id);
  if (it == Names().end()) return {};
  const QIcon own(OwnIconPath(id));
  if (!it->second.theme) return own;
  return QIcon::fromTheme(QString::fromUtf8(it->second.theme), own);
}

}  // namespace studio
