/*
 * Describes the main frame's commands as data: a text for each command number, the two main menus
 * built from small entry helpers, the four toolbars, two tab context menus and the accelerator
 * table. The menu texts follow Qt's conventions: '&' marks the mnemonic, and the text after a tab
 * shows the shortcut, which the accelerator table binds. MenuCommands walks the menu trees
 * recursively. FrameCommands merges every source into one list without duplicates, so each command
 * is registered once.
 */
#include "frame/command_table.h"

#include <algorithm>
#include <functional>
#include <map>

namespace studio::commands {
namespace {

// A command not listed here, such as kWindows, gets an empty string from CommandText. Each
// shortcut written after the tab should agree with AcceleratorTable. For example, Build shows
// Ctrl+F7, and the table binds that key.
const std::map<int, const char*>& Texts() {
  static const std::map<int, const char*> texts = {
      {kNew, "&New\tCtrl+N"}, {kOpen, "&Open...\tCtrl+O"}, {kClose, "&Close"}, {kSave, "&Save\tCtrl+S"},
      {kSaveAs, "Save &As..."}, {kSaveAll, "Save A&ll\tCtrl+Shift+S"}, {kPrint, "&Print...\tCtrl+P"},
      {kPrintPreview, "Print Pre&view"}, {kPageSetup, "Pa&ge Setup..."}, {kPrintSetup, "P&rint Setup..."},
      {kRecentFile, "Recent File"}, {kExit, "E&xit"},
      {kExampleBasic, "{ Basic Dynamic Items}"}, {kExampleModule, "{ Module Dynamic Items}"},
      {kUndo, "&Undo\tCtrl+Z"}, {kRedo, "&Redo\tCtrl+Y"}, {kCut, "Cu&t\tCtrl+X"}, {kCopy, "&Copy\tCtrl+C"},
      {kPaste, "&Paste\tCtrl+V"}, {kToggleBookmark, "Toggle &Bookmark\tCtrl+F2"},
      {kNextBookmark, "&Next Bookmark\tF2"}, {kPrevBookmark, "Pre&vious Bookmark\tShift+F2"},
      {kClearBookmarks, "C&lear All Bookmarks"}, {kIncreaseIndent, "Increase Line Indent"},
      {kDecreaseIndent, "Decrease Line Indent"}, {kCommentSelection, "Co&mment Selection\tCtrl+K,Ctrl+C"},
      {kUncommentSelection, "Uncomm&ent Selection\tCtrl+K,Ctrl+U"}, {kFind, "&Find Text\tCtrl+F"},
      {kReplace, "Find Replace\tCtrl+H"}, {kGotoLine, "Goto Line\tCtrl+G"}, {kLineNumber, "&Line Number"},
      {kMainToolBar, "&Main Tool Bar"}, {kEditorBar, "&Editor Bar"}, {kBuildToolBar, "&Build Tool Bar"},
      {kBookmarkToolBar, "Boo&kmark Tool Bar"}, {kTerminalWindow, "&Terminal Window"},
      {kFileViewWindow, "&File View Window"}, {kFunctionViewWindow, "F&unction View Window"},
      {kOutputViewWindow, "&Output View Window"}, {kFindResultsWindow, "Find &Results Window"},
      {kStatusBar, "&Status Bar"}, {kPrintFonts, "Print Fonts Setting..."}, {kPreference, "Preference..."},
      {kMotionEditor, "Motion Editor"}, {kHelpTopics, "&Help Topics"}, {kAbout, "&About BrisStudio..."},
      {kCompile, "Compile"}, {kDownload, "Download..."}, {kBuild, "Build\tCtrl+F7"}, {kNewWindow, "&New Window"}, {kCascade, "&Cascade"},
      {kTileHorizontally, "Tile &Horizontally"}, {kTileVertically, "&Tile Vertically"},
      {kArrangeIcons, "&Arrange Icons"}, {kTabbedMdi, "Tabbed MDI"}, {kCloseAll, "Close All Documents"},
      {kCloseAllButThis, "Close All But This"}, {kCustomize, "Customize..."},
      {kNewHorizontalTabGroup, "New &Horizontal Tab Group"}, {kNewVerticalTabGroup, "New &Vertical Tab Group"},
      {kMoveToNextTabGroup, "Move to Ne&xt Tab Group"}, {kMoveToPreviousTabGroup, "Move to P&revious Tab Group"},
      {kCancelTabMenu, "&Cancel"}, {kTabbedDocument, "&Tabbed Document"},
      // Commands on no menu: the accelerator table and the toolbars name them.
      {kFindNext, "Find Next"}, {kFindPrevious, "Find Previous"}, {kSelectAll, "Select All"},
      {kNextPane, "Next Pane"}, {kPrevPane, "Previous Pane"},
  };
  return texts;
}

// A command has a non-zero id and no title. A separator has id 0 and no title. A sub-menu has id 0
// and a title, so a sub-menu with an empty title would be read as a separator and its entries
// would be lost.
MenuEntry Cmd(int id) { return MenuEntry{id, {}, {}}; }
MenuEntry Sep() { return MenuEntry{}; }
MenuEntry Sub(const char* title, std::vector<MenuEntry> entries) {
  return MenuEntry{0, QString::fromUtf8(title), std::move(entries)};
}

// Each sub-menu holds a single placeholder command. At run time the frame hides that placeholder
// and adds one item for each example file found.
MenuEntry ExampleMenu() {
  return Sub("&Example", {Sub("Basic", {Cmd(kExampleBasic)}), Sub("Module", {Cmd(kExampleModule)})});
}

// Shared by both main menus, so the two stay identical.
MenuEntry ViewMenu() {
  return Sub("&View", {Cmd(kMainToolBar), Cmd(kEditorBar), Cmd(kBuildToolBar), Cmd(kBookmarkToolBar), Sep(),
                       Cmd(kTerminalWindow), Cmd(kFileViewWindow), Cmd(kFunctionViewWindow),
                       Cmd(kOutputViewWindow), Cmd(kFindResultsWindow), Sep(), Cmd(kStatusBar)});
}

// The title is a parameter because the no-document menu uses "Tools" without a mnemonic and the
// document menu uses "&Tools".
MenuEntry ToolsMenu(const char* title) {
  return Sub(title, {Cmd(kPrintFonts), Cmd(kPreference), Sep(), Cmd(kMotionEditor)});
}

MenuEntry HelpMenu() { return Sub("&Help", {Cmd(kHelpTopics), Sep(), Cmd(kAbout)}); }

}  // namespace

// An empty string means the id has no text.
QString CommandText(int id) {
  auto it = Texts().find(id);
  return it == Texts().end() ? QString() : QString::fromUtf8(it->second);
}

// The menu shown with no document open has four pop-ups and no Save, Edit, Build or Window
// commands.
std::vector<MenuEntry> NoDocumentMenu() {
  return {Sub("&File", {Cmd(kNew), Cmd(kOpen), Cmd(kClose), Sep(), ExampleMenu(), Sep(), Cmd(kPrintSetup), Sep(),
                        Cmd(kRecentFile), Sep(), Cmd(kExit)}),
          ViewMenu(), ToolsMenu("Tools"), HelpMenu()};
}

// The menu shown with a document open has seven pop-ups in this order. The Window menu ends with
// kWindows, after which the frame adds its entries for the open windows.
std::vector<MenuEntry> DocumentMenu() {
  return {Sub("&File", {Cmd(kNew), Cmd(kOpen), Cmd(kClose), Cmd(kSave), Cmd(kSaveAs), Cmd(kSaveAll), Sep(),
                        ExampleMenu(), Sep(), Cmd(kPrint), Cmd(kPrintPreview), Cmd(kPageSetup), Cmd(kPrintSetup),
                        Sep(), Cmd(kRecentFile), Sep(), Cmd(kExit)}),
          Sub("&Edit", {Cmd(kUndo), Cmd(kRedo), Sep(), Cmd(kCut), Cmd(kCopy), Cmd(kPaste), Sep(),
                        Cmd(kToggleBookmark), Cmd(kNextBookmark), Cmd(kPrevBookmark), Cmd(kClearBookmarks), Sep(),
                        Cmd(kIncreaseIndent), Cmd(kDecreaseIndent), Cmd(kCommentSelection),
                        Cmd(kUncommentSelection), Sep(), Cmd(kFind), Cmd(kReplace), Sep(), Cmd(kGotoLine),
                        Cmd(kLineNumber)}),
          ViewMenu(),
          Sub("Build", {Cmd(kCompile), Cmd(kBuild), Sep(), Cmd(kDownload)}),
          ToolsMenu("&Tools"),
          Sub("&Window", {Cmd(kNewWindow), Sep(), Cmd(kCascade), Cmd(kTileHorizontally), Cmd(kTileVertically),
                          Cmd(kArrangeIcons), Cmd(kTabbedMdi), Sep(), Cmd(kCloseAll), Cmd(kWindows)}),
          HelpMenu()};
}

// A zero button is a separator. The control ids of the build and bookmark bars are equal to the
// kBuildToolBar and kBookmarkToolBar command numbers.
const std::vector<ToolBarSpec>& ToolBars() {
  static const std::vector<ToolBarSpec> bars = {
      {kStandardBarId, 124,
       {kNew, kOpen, kClose, kSave, kSaveAll, 0, kCut, kCopy, kPaste, 0, kUndo, kRedo, 0, kPrint, kPrintPreview,
        kAbout}},
      {kEditBarId, 312,
       {kFind, kFindNext, kReplace, kGotoLine, kLineNumber, 0, kDecreaseIndent, kIncreaseIndent, kCommentSelection,
        kUncommentSelection, 0, kPreference, 0, kMotionEditor, kTerminalWindow, kFileViewWindow, kOutputViewWindow,
        kFunctionViewWindow, kFindResultsWindow, 0, kTabbedMdi, kTileHorizontally, kTileVertically, kCascade}},
      {kBuildBarId, 313, {kCompile, kBuild}},
      {kBookmarkBarId, 315, {kToggleBookmark, kNextBookmark, kPrevBookmark, kClearBookmarks}},
  };
  return bars;
}

// The commands are kept in the order they are first met, and separators and sub-menu headers are
// left out. The document menu is walked first, so its order wins. Every command of the no-document
// menu also appears in the document menu, so the second walk currently adds nothing. The duplicate
// check is a linear search, which is enough for lists this small.
std::vector<int> MenuCommands() {
  std::vector<int> ids;
  // A std::function is needed here because a lambda cannot name itself to recurse into sub-menus.
  std::function<void(const std::vector<MenuEntry>&)> walk = [&](const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
      if (e.IsSubMenu()) walk(e.entries);
      else if (!e.IsSeparator() && std::find(ids.begin(), ids.end(), e.id) == ids.end()) ids.push_back(e.id);
    }
  };
  walk(DocumentMenu());
  walk(NoDocumentMenu());
  return ids;
}

// Zero marks the separator between the document commands and the tab-group commands.
std::vector<int> DocumentTabMenu() {
  return {kSave, kClose, kCloseAllButThis, kTabbedDocument, 0, kNewHorizontalTabGroup, kNewVerticalTabGroup,
          kMoveToNextTabGroup, kMoveToPreviousTabGroup};
}

// Offers the tab-group moves, a separator, then Cancel.
std::vector<int> DroppedTabMenu() {
  return {kNewHorizontalTabGroup, kNewVerticalTabGroup, kMoveToNextTabGroup, kMoveToPreviousTabGroup, 0, kCancelTabMenu};
}

namespace {
// Copy, Cut, Paste and Undo each have two bindings. The two comment commands use two-argument
// sequences, which are two-stroke chords: Ctrl+K followed by Ctrl+C or Ctrl+U.
const std::map<int, QList<QKeySequence>>& AcceleratorTable() {
  using K = QKeySequence;
  static const std::map<int, QList<QKeySequence>> table = {
      {kCopy, {K(Qt::CTRL | Qt::Key_C), K(Qt::CTRL | Qt::Key_Insert)}},
      {kCut, {K(Qt::SHIFT | Qt::Key_Delete), K(Qt::CTRL | Qt::Key_X)}},
      {kFind, {K(Qt::CTRL | Qt::Key_F)}},
      {kFindPrevious, {K(Qt::SHIFT | Qt::Key_F3)}},
      {kGotoLine, {K(Qt::CTRL | Qt::Key_G)}},
      {kNextBookmark, {K(Qt::Key_F2)}},
      {kPaste, {K(Qt::CTRL | Qt::Key_V), K(Qt::SHIFT | Qt::Key_Insert)}},
      {kPrevBookmark, {K(Qt::SHIFT | Qt::Key_F2)}},
      {kFindNext, {K(Qt::Key_F3)}},
      {kReplace, {K(Qt::CTRL | Qt::Key_H)}},
      {kSelectAll, {K(Qt::CTRL | Qt::Key_A)}},
      {kToggleBookmark, {K(Qt::CTRL | Qt::Key_F2)}},
      {kUndo, {K(Qt::ALT | Qt::Key_Backspace), K(Qt::CTRL | Qt::Key_Z)}},
      {kNew, {K(Qt::CTRL | Qt::Key_N)}},
      {kOpen, {K(Qt::CTRL | Qt::Key_O)}},
      {kPrint, {K(Qt::CTRL | Qt::Key_P)}},
      {kSave, {K(Qt::CTRL | Qt::Key_S)}},
      {kHelpTopics, {K(Qt::Key_F1)}},
      {kNextPane, {K(Qt::Key_F6)}},
      {kPrevPane, {K(Qt::SHIFT | Qt::Key_F6)}},
      {kSaveAll, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
      {kRedo, {K(Qt::CTRL | Qt::Key_Y)}},
      {kBuild, {K(Qt::CTRL | Qt::Key_F7)}},  // the key the Build menu names
      // The two-stroke chords the Edit menu names.
      {kCommentSelection, {K(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_C)}},
      {kUncommentSelection, {K(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_U)}},
  };
  return table;
}
}  // namespace

// Returns an empty list for a command with no binding.
QList<QKeySequence> Accelerators(int id) {
  auto it = AcceleratorTable().find(id);
  return it == AcceleratorTable().end() ? QList<QKeySequence>() : it->second;
}

// The result is in ascending command number, which is the std::map key order, not the order the
// table is written in.
std::vector<int> AcceleratedCommands() {
  std::vector<int> ids;
  for (const auto& [id, keys] : AcceleratorTable()) ids.push_back(id);
  return ids;
}

// The add lambda drops zeros (the separators of the toolbars and tab menus) and any repeat. For
// example, kSave appears in the menu, a toolbar, the accelerators and the tab menu, but it is kept
// once, at its menu position.
std::vector<int> FrameCommands() {
  std::vector<int> ids;
  auto add = [&ids](int id) {
    if (id && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  for (int id : MenuCommands()) add(id);
  for (const ToolBarSpec& bar : ToolBars())
    for (int id : bar.buttons) add(id);
  for (int id : AcceleratedCommands()) add(id);
  for (int id : DocumentTabMenu()) add(id);
  for (int id : DroppedTabMenu()) add(id);
  // kWindows already comes from the Window menu, so this adds it only if that menu stops listing
  // it. kCustomize appears in no menu, toolbar, accelerator or tab menu, so only this line brings
  // it in.
  add(kWindows);
  add(kCustomize);
  return ids;
}

}  // namespace studio::commands
