// The main frame's commands: their texts, the menus, toolbars and the
// accelerator table, by command number.
#pragma once
#include <QKeySequence>
#include <QList>
#include <QString>
#include <vector>

namespace studio::commands {

// Command numbers the frame itself refers to.
enum : int {
  kNew = 57600, kOpen = 57601, kClose = 57602, kSave = 57603, kSaveAs = 57604, kPageSetup = 57605,
  kPrintSetup = 57606, kPrint = 57607, kPrintPreview = 57609, kRecentFile = 57616,
  kCopy = 57634, kCut = 57635, kFind = 57636, kPaste = 57637, kFindNext = 57640, kReplace = 57641,
  kSelectAll = 57642, kUndo = 57643, kRedo = 57644, kNewWindow = 57648, kArrangeIcons = 57649,
  kCascade = 57650, kTileHorizontally = 57651, kTileVertically = 57652, kAbout = 57664, kExit = 57665,
  kHelpTopics = 57670, kNextPane = 57680, kPrevPane = 57681, kMainToolBar = 59392, kStatusBar = 59393,
  kWindows = 131, kCustomize = 126,
  kPrintFonts = 32769, kPreference = 32770, kMotionEditor = 32775, kGotoLine = 32782, kLineNumber = 32784,
  kEditorBar = 32786, kIncreaseIndent = 32798, kDecreaseIndent = 32799, kTerminalWindow = 32949,
  kFileViewWindow = 32802, kCloseAll = 32808, kTabbedMdi = 32829, kFunctionViewWindow = 32832,
  kFindResultsWindow = 32835, kOutputViewWindow = 32838, kCompile = 32840, kClearBookmarks = 32841,
  kBookmarkToolBar = 32847, kToggleBookmark = 32850, kNextBookmark = 32851, kPrevBookmark = 32852,
  kSaveAll = 32858, kBuildToolBar = 32865, kBuild = 32867, kExampleModule = 32877, kExampleBasic = 32878,
  kCommentSelection = 32915, kDownload = 32899, kUncommentSelection = 32919, kFindPrevious = 37126, kCloseAllButThis = 32794,
  kNewHorizontalTabGroup = 32776, kNewVerticalTabGroup = 32777, kMoveToNextTabGroup = 32778,
  kMoveToPreviousTabGroup = 32779, kCancelTabMenu = 32780, kTabbedDocument = 32781,
  // The buttons of the terminal and output panes' own toolbars.
  kStartDebugger = 32815, kStopDebugger = 32816, kClearAllMessage = 32817,
};

// Control numbers of the frame's bars and panes.
enum : int {
  kMenuBarId = 0xE806, kStandardBarId = 0xE800, kEditBarId = 32839, kBuildBarId = 32865,
  kBookmarkBarId = 32847, kStatusBarId = 0xE801,
  kTerminalPaneId = 32949, kFileViewPaneId = 32802, kOutputPaneId = 32838, kFunctionListPaneId = 32832,
  kFrameTimerId = 10,
};

// The menu or tool text of a command.
QString CommandText(int id);

// One menu entry: a command, a separator (id 0) or a sub-menu.
struct MenuEntry {
  int id = 0;
  QString title;                  // sub-menus only
  std::vector<MenuEntry> entries;  // sub-menus only
  bool IsSeparator() const { return id == 0 && title.isEmpty(); }
  bool IsSubMenu() const { return id == 0 && !title.isEmpty(); }
};

// Menu 128 (no document open) and menu 130 (a document open): the pop-ups in order.
std::vector<MenuEntry> NoDocumentMenu();
std::vector<MenuEntry> DocumentMenu();

struct ToolBarSpec {
  int controlId;
  unsigned titleString;
  std::vector<int> buttons;  // 0 = separator
};
// The four toolbars in their creation order.
const std::vector<ToolBarSpec>& ToolBars();

// The commands of menus 128 and 130, each once, in menu order.
std::vector<int> MenuCommands();

// Menu 311, the context menu of a document tab, and menu 310, offered where a
// dragged tab was dropped; 0 is a separator. The tab groups leave out the items
// the tab may not use.
std::vector<int> DocumentTabMenu();
std::vector<int> DroppedTabMenu();

// Every command of the frame, each once: the menus', the toolbars', the
// accelerated ones, the tab menus', then Windows... and Customize.
std::vector<int> FrameCommands();

// Accelerator table 128.
QList<QKeySequence> Accelerators(int id);
// Every command that has an accelerator.
std::vector<int> AcceleratedCommands();

}  // namespace studio::commands
