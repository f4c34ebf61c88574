// The IDE as a user meets it on a desktop: the real program on an X server
// with a window manager, driven by clicks and key presses, the simulated
// board behind it. Each way of opening a document must leave it the one that
// Save and Build act on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board_desktop_test.h"
#include "platform/message.h"

namespace studio {
namespace {

using namespace std::chrono_literals;
using desktop::testing::ReadFile;
using desktop::testing::WaitForText;
using desktop::testing::WaitUntil;
using desktop::testing::WindowId;

namespace fs = std::filesystem;

constexpr auto kWindowLimit = 30s;
constexpr auto kBuildLimit = 90s;
constexpr char kFrameTitle[] = "^BrisBASIC Studio$";
constexpr char kTyped[] = "' typed on the desktop";
constexpr std::uint32_t kBuildFileRequest = 0x100800;

// Where the frame's controls sit, from the frame window's top left corner, at
// the size the frame opens with on a fresh profile (1024 x 720).
struct Point {
  int x, y;
};
constexpr Point kText{512, 330};          // inside the editor of the document in front
constexpr Point kBuildMenu{140, 10};      // the "Build" title in the menu bar
constexpr Point kBuildMenuItem{165, 53};  // its "Build" item
constexpr Point kFileMenu{18, 10};
constexpr Point kBuildButton{435, 35};    // the Build tool bar button
constexpr Point kFirstTab{314, 98};       // with two documents open
constexpr Point kSecondTab{540, 98};
constexpr Point kOutputFirstRow{100, 637};  // the output pane's first line
constexpr Point kTerminalInput{864, 148};   // the terminal pane's input line, when the pane is in front
constexpr Point kTabbedMdiButton{450, 66};  // the Window tool bar's Tabbed MDI button
// The Preference Setup dialog's buttons, from its own top left corner.
constexpr Point kPreferenceSave{50, 394};
constexpr Point kPreferenceLoad{136, 394};
constexpr Point kPreferenceOk{384, 394};

class IdeDesktopTest : public desktop::testing::BoardDesktopTest {
 protected:
  explicit IdeDesktopTest(std::vector<std::string> boardOptions = {"--id", "1"})
      : BoardDesktopTest(std::move(boardOptions)) {}
  void SetUp() override {
    BoardDesktopTest::SetUp();
    if (HasFatalFailure()) return;
    work_ = session_.Home() + "work/";
    fs::create_directories(work_);
  }

  // A program that builds, written to `path`.
  static std::string Program(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file(std::string(STAGE_DIR) + "/Example/EepromSerial.brb", path, fs::copy_options::overwrite_existing);
    return path;
  }

  pid_t started_ = -1;  // the IDE StartIde started last

  // Starts the IDE (with `commandText` on its command line unless empty) and waits for its frame.
  WindowId StartIde(const std::string& commandText, const std::string& folder, const std::string& name = "ide") {
    std::vector<std::string> argv{std::string(STAGE_DIR) + "/BrisStudio2"};
    if (!commandText.empty()) argv.push_back(commandText);
    started_ = session_.Start(name, argv, folder);
    EXPECT_GT(started_, 0);
    const std::optional<WindowId> frame = session_.WaitForWindow(kFrameTitle, kWindowLimit);
    EXPECT_TRUE(frame) << ReadFile(session_.LogOf(name));
    return frame.value_or(0);
  }
  void Click(WindowId frame, Point at) {
    ASSERT_TRUE(session_.Activate(frame));
    ASSERT_TRUE(session_.Click(frame, at.x, at.y));
  }
  // A click into the text, a line typed at its top and Ctrl+S: the file holds the line.
  void TypeAndSave(WindowId frame, const std::string& path) {
    Click(frame, kText);
    ASSERT_TRUE(session_.Key("ctrl+Home"));
    ASSERT_TRUE(session_.Type(kTyped));
    ASSERT_TRUE(session_.Key("Return"));
    ASSERT_TRUE(session_.Key("ctrl+s"));
    EXPECT_TRUE(WaitForText(path, kTyped, 10s)) << ReadFile(path);
  }
  enum class By { kKey, kMenu, kToolBar };
  // Build as the user starts it, after a click into the text; the board gets the program.
  void Build(WindowId frame, By by) {
    const std::size_t before = Downloads();
    Click(frame, kText);
    switch (by) {
      case By::kKey: ASSERT_TRUE(session_.Key("ctrl+F7")); break;
      case By::kMenu:
        Click(frame, kBuildMenu);
        Click(frame, kBuildMenuItem);
        break;
      case By::kToolBar: Click(frame, kBuildButton); break;
    }
    EXPECT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit))
        << "Build by " << static_cast<int>(by) << ":\n" << ReadFile(boardLog_) << ReadFile(session_.LogOf("ide"));
  }
  // Starts the IDE again with `commandText` from `folder`; this start hands it over and ends.
  void SecondStart(const std::string& commandText, const std::string& folder) {
    const pid_t second = session_.Start("second", {std::string(STAGE_DIR) + "/BrisStudio2", commandText}, folder);
    ASSERT_GT(second, 0);
    EXPECT_EQ(session_.WaitForExit(second, kWindowLimit), 0) << ReadFile(session_.LogOf("second"));
  }

  std::string work_;
};

TEST_F(IdeDesktopTest, AFileNamedOnTheCommandLineIsSavedAndBuiltByKeyMenuAndToolBar) {
  const std::string path = Program(work_ + "prog.brb");
  const WindowId frame = StartIde(path, work_);
  ASSERT_NE(frame, 0u);
  TypeAndSave(frame, path);
  for (By by : {By::kKey, By::kMenu, By::kToolBar}) Build(frame, by);
  session_.Screenshot(Name());
}

TEST_F(IdeDesktopTest, ASecondStartHandsOverARelativePathFromItsOwnFolder) {
  fs::create_directories(work_ + "a");
  const std::string path = Program(work_ + "b/rel.brb");  // none in the first instance's folder
  const WindowId frame = StartIde("", work_ + "a");
  ASSERT_NE(frame, 0u);
  SecondStart("rel.brb", work_ + "b");
  TypeAndSave(frame, path);
  Build(frame, By::kKey);
  EXPECT_FALSE(fs::exists(work_ + "a/rel.brb"));
  session_.Screenshot(Name());
}

TEST_F(IdeDesktopTest, AFileOpenedFromTheRecentFileListIsSavedAndBuilt) {
  const std::string path = Program(work_ + "recent.brb");
  {
    const WindowId first = StartIde(path, work_, "first");
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(session_.Activate(first));
    ASSERT_TRUE(session_.Key("alt+F4"));  // the list is kept for the next start
    ASSERT_TRUE(session_.WaitForNoWindow(kFrameTitle, kWindowLimit));
    // Until it has ended, the first IDE still takes a second start's hand-over.
    ASSERT_TRUE(session_.WaitForExit(started_, kWindowLimit));
  }
  const WindowId frame = StartIde("", work_);
  ASSERT_NE(frame, 0u);
  Click(frame, kFileMenu);
  ASSERT_TRUE(session_.Key("1"));  // "&1 <path>"
  TypeAndSave(frame, path);
  Build(frame, By::kKey);
  session_.Screenshot(Name());
}

TEST_F(IdeDesktopTest, AfterSwitchingByTabsTheTabInFrontIsSavedAndBuilt) {
  const std::string a = Program(work_ + "a.brb");
  const std::string b = Program(work_ + "b.brb");
  const WindowId frame = StartIde(a, work_);
  ASSERT_NE(frame, 0u);
  SecondStart(b, work_);  // b opens in a second tab, in front
  Click(frame, kFirstTab);
  TypeAndSave(frame, a);
  EXPECT_EQ(ReadFile(b).find(kTyped), std::string::npos);
  Build(frame, By::kKey);
  Click(frame, kSecondTab);
  TypeAndSave(frame, b);
  Build(frame, By::kToolBar);
  session_.Screenshot(Name());
}

// With its only document open, the user switches tabs off and on again: each
// time the Build menu builds that document.
TEST_F(IdeDesktopTest, TabbedMdiOffAndOnWithOneDocumentKeepsItsMenusAndBuilds) {
  const std::string path = Program(work_ + "only.brb");
  const WindowId frame = StartIde(path, work_);
  ASSERT_NE(frame, 0u);
  for (const char* mode : {"windows", "tabs"}) {
    SCOPED_TRACE(mode);
    Click(frame, kTabbedMdiButton);
    Build(frame, By::kMenu);
    session_.Screenshot(std::string("tabbed-mdi-") + mode);
  }
}

// A settings file saved from Preference Setup and loaded again changes
// nothing: saved once more, it is the same file byte for byte.
TEST_F(IdeDesktopTest, ASettingsFileSavedAndLoadedAgainIsTheSame) {
  const WindowId frame = StartIde(Program(work_ + "prefs.brb"), work_);
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(session_.Activate(frame));
  ASSERT_TRUE(session_.Key("alt+t"));  // Tools > Preference...
  ASSERT_TRUE(session_.Key("Down"));
  ASSERT_TRUE(session_.Key("Return"));
  const std::optional<WindowId> dialog = session_.WaitForWindow("^Preference Setup$", kWindowLimit);
  ASSERT_TRUE(dialog) << session_.Screenshot("prefs-no-dialog");
  const auto choose = [&](Point button, const char* fileDialog, const std::string& file) {
    // Right after the last file dialog the preferences may not take a click
    // yet (it is dropped while a modal window stands): click until the
    // dialog asked for comes; a click while it stands is dropped the same way.
    int polls = 0;
    ASSERT_TRUE(WaitUntil([&] {
      if (!session_.FindWindows(fileDialog).empty()) return true;
      if (polls++ % 20 == 0 && session_.Activate(*dialog)) session_.Click(*dialog, button.x, button.y);
      return false;
    }, kWindowLimit)) << session_.Screenshot("prefs-no-file-dialog");
    ASSERT_TRUE(session_.AnswerFileDialog(fileDialog, file, kWindowLimit));
  };
  const std::string first = work_ + "first.set", second = work_ + "second.set";
  choose(kPreferenceSave, "^Save As$", first);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(first); }, kWindowLimit));
  choose(kPreferenceLoad, "^Open$", first);
  choose(kPreferenceSave, "^Save As$", second);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(second); }, kWindowLimit));
  session_.Screenshot("prefs-saved-loaded-saved");
  EXPECT_EQ(ReadFile(second), ReadFile(first));
  EXPECT_NE(ReadFile(first).find("[Font]"), std::string::npos) << ReadFile(first);
  ASSERT_TRUE(session_.Activate(*dialog));
  ASSERT_TRUE(session_.Click(*dialog, kPreferenceOk.x, kPreferenceOk.y));
  EXPECT_TRUE(session_.WaitForNoWindow("^Preference Setup$", kWindowLimit));
}

TEST_F(IdeDesktopTest, ABuildRequestForAMissingFileIsShownToTheUser) {
  const WindowId frame = StartIde("", work_);
  ASSERT_NE(frame, 0u);
  const plat::msg::Handle ide = plat::msg::FindWindow("BRIS-ST", "");
  ASSERT_NE(ide, 0u);
  const std::string missing = work_ + "missing.brb";
  // As the motion editor asks: the path with its terminating zero.
  EXPECT_TRUE(plat::msg::SendCopyData(ide, ide, kBuildFileRequest, missing.c_str(), missing.size() + 1, 10s));
  const std::optional<WindowId> box = session_.WaitForWindow("^BrisBASIC Studio2$", kWindowLimit);
  ASSERT_TRUE(box) << ReadFile(session_.LogOf("ide"));
  session_.Screenshot(Name());
  ASSERT_TRUE(session_.Activate(*box));
  ASSERT_TRUE(session_.Key("Return"));
  EXPECT_TRUE(session_.WaitForNoWindow("^BrisBASIC Studio2$", 10s));
  EXPECT_EQ(Downloads(), 0u);
}

// The motion editor's Play of the whole list rewrites the program open here
// and hands it over. The program holds an unsaved edit: the user is asked
// before anything is reloaded, answers No, and the Build that follows takes
// the program with the edit, which the saved file then holds.
TEST_F(IdeDesktopTest, AHandedOverProgramWithAnUnsavedEditIsAskedAboutFirst) {
  const std::string path = Program(work_ + "walk.brb");
  const WindowId frame = StartIde(path, work_);
  ASSERT_NE(frame, 0u);
  Click(frame, kText);
  ASSERT_TRUE(session_.Key("ctrl+Home"));
  ASSERT_TRUE(session_.Type(kTyped));
  ASSERT_TRUE(session_.Key("Return"));
  const std::string fromEditor = "' written by the motion editor\r\n";
  std::ofstream(path, std::ios::binary | std::ios::app) << fromEditor;
  const std::size_t before = Downloads();
  const plat::msg::Handle ide = plat::msg::FindWindow("BRIS-ST", "");
  ASSERT_NE(ide, 0u);
  EXPECT_TRUE(plat::msg::SendCopyData(ide, ide, kBuildFileRequest, path.c_str(), path.size() + 1, 10s));
  const std::optional<WindowId> question = session_.WaitForWindow("^Reload Confirm Dialog$", kWindowLimit);
  ASSERT_TRUE(question) << "the edit was not asked about";
  session_.Screenshot(Name() + "_asked");
  EXPECT_EQ(Downloads(), before) << "built before the answer";
  ASSERT_TRUE(session_.Activate(*question));
  ASSERT_TRUE(session_.Key("alt+n"));  // "&No"
  ASSERT_TRUE(session_.WaitForNoWindow("^Reload Confirm Dialog$", 10s));
  EXPECT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit)) << ReadFile(boardLog_);
  const std::string saved = ReadFile(path);
  EXPECT_EQ(saved.rfind(kTyped, 0), 0u) << saved;
  EXPECT_EQ(saved.find(fromEditor), std::string::npos) << saved;
  session_.Screenshot(Name());
}

// With several documents open the user brings the first back to the front, by
// File > Open of its path or by Window > Windows...: it is the one shown, and
// a click into the text shown, typing, Ctrl+S and Ctrl+F7 act on it.
struct FrontCase {
  const char* name;
  int documents;
  bool tabbed;
  bool newWindow;  // the first document has a second window (Window > New Window)
  bool byWindowsDialog;
};

class FrontDocumentDesktopTest : public IdeDesktopTest, public ::testing::WithParamInterface<FrontCase> {
 protected:
  // A program of its own image size: each of `subs` further Subs makes the image longer.
  std::string SizedProgram(const std::string& path, int subs) {
    std::string text = ReadFile(Program(path));
    for (int i = 0; i < subs; ++i)
      text += "\r\nSub Extra" + std::to_string(i) + "()\r\n    PAUSE " + std::to_string(i + 1) + "\r\nEnd Sub\r\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
  }
  // The download packets the board logged after the first `from` characters of its log.
  std::string DownloadsAfter(std::size_t from) const {
    const std::string log = ReadFile(boardLog_);
    std::string packets;
    for (std::size_t at = log.find(" download ", from); at != std::string::npos; at = log.find(" download ", at + 1))
      packets += log.substr(at, log.find('\n', at) - at) + "\n";
    return packets;
  }
  // Ctrl+F7 after a click into the text shown; what the board took.
  std::string BuildShown(WindowId frame) {
    const std::size_t from = ReadFile(boardLog_).size();
    Build(frame, By::kKey);
    return DownloadsAfter(from);
  }
  // The keys that open a dialog of the frame, and the dialog. Keys sent while the window
  // manager moves the focus back to the frame after a hand-over can go astray: they are sent again.
  std::optional<WindowId> DialogByKeys(WindowId frame, const std::vector<std::string>& keys, const std::string& title) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!session_.Activate(frame)) continue;
      for (const std::string& key : keys) session_.Key(key);
      if (std::optional<WindowId> dialog = session_.WaitForWindow(title, 10s)) return dialog;
      session_.Key("Escape");  // a menu the first key opened
    }
    return std::nullopt;
  }
  void OpenByDialog(WindowId frame, const std::string& path) {
    const std::optional<WindowId> dialog = DialogByKeys(frame, {"ctrl+o"}, "^Open$");
    ASSERT_TRUE(dialog) << session_.Screenshot("front-no-open-dialog");
    ASSERT_TRUE(session_.Activate(*dialog));
    ASSERT_TRUE(session_.Type(path));
    ASSERT_TRUE(session_.Key("Return"));
    // The name's completion list, when it came up, takes the first Return.
    if (!session_.WaitForNoWindow("^Open$", 5s)) {
      ASSERT_TRUE(session_.Key("Return"));
    }
    ASSERT_TRUE(session_.WaitForNoWindow("^Open$", kWindowLimit)) << session_.Screenshot("front-open-dialog-stays");
  }
  // Window > Windows..., the first window of the list, Activate.
  void ActivateFirstByWindowsDialog(WindowId frame) {
    const std::optional<WindowId> dialog = DialogByKeys(frame, {"alt+w", "w"}, "^Windows$");
    ASSERT_TRUE(dialog) << session_.Screenshot("front-no-windows-dialog");
    ASSERT_TRUE(session_.Activate(*dialog));
    ASSERT_TRUE(session_.Key("Home"));
    ASSERT_TRUE(session_.Key("alt+a"));
    ASSERT_TRUE(session_.WaitForNoWindow("^Windows$", kWindowLimit));
  }
};

TEST_P(FrontDocumentDesktopTest, TheDocumentBroughtToTheFrontIsShownTypedIntoSavedAndBuilt) {
  const FrontCase& c = GetParam();
  std::vector<std::string> paths;
  for (int i = 0; i < c.documents; ++i) paths.push_back(SizedProgram(work_ + "doc" + std::to_string(i) + ".brb", 4 * i));
  const WindowId frame = StartIde(paths[0], work_);
  ASSERT_NE(frame, 0u);
  if (!c.tabbed) Click(frame, kTabbedMdiButton);
  const std::string first = BuildShown(frame);
  ASSERT_FALSE(first.empty());
  if (c.newWindow) {
    ASSERT_TRUE(session_.Activate(frame));
    ASSERT_TRUE(session_.Key("alt+w"));
    ASSERT_TRUE(session_.Key("n"));  // "&New Window"
  }
  for (int i = 1; i < c.documents; ++i) OpenByDialog(frame, paths[i]);
  if (HasFatalFailure()) return;
  if (c.byWindowsDialog) ActivateFirstByWindowsDialog(frame);
  else OpenByDialog(frame, paths[0]);
  if (HasFatalFailure()) return;
  session_.Screenshot(std::string("front-") + c.name);

  TypeAndSave(frame, paths[0]);
  for (int i = 1; i < c.documents; ++i) EXPECT_EQ(ReadFile(paths[i]).find(kTyped), std::string::npos) << paths[i];
  EXPECT_EQ(BuildShown(frame), first) << "the board took another program than the first document's";
}

INSTANTIATE_TEST_SUITE_P(
    Documents, FrontDocumentDesktopTest,
    ::testing::Values(FrontCase{"three_tabs_open", 3, true, false, false},
                      FrontCase{"six_tabs_windows_dialog", 6, true, false, true},
                      FrontCase{"three_windows_open", 3, false, false, false},
                      FrontCase{"six_windows_windows_dialog", 6, false, false, true},
                      FrontCase{"three_tabs_new_window_open", 3, true, true, false},
                      FrontCase{"three_windows_new_window_windows_dialog", 3, false, true, true}),
    [](const ::testing::TestParamInfo<FrontCase>& info) { return std::string(info.param.name); });

// The board runs the debug-terminal example's script once a program arrives.
class DebugBuildDesktopTest : public IdeDesktopTest {
 protected:
  DebugBuildDesktopTest()
      : IdeDesktopTest({"--id", "1", "--script", std::string(STAGE_DIR) + "/Example/DebugTerminal.script"}) {}

  // True once the output pane's first line shows text.
  bool OutputShowsALine(WindowId frame) {
    return WaitUntil([&] {
      const auto darkest = session_.Darkest(frame, {0, kOutputFirstRow.y - 6, 330, 12});
      return darkest && *darkest < 0.5;
    }, kBuildLimit);
  }
};

TEST_F(DebugBuildDesktopTest, AnErrorOfABackgroundDocumentIsSelectedAndABuildShowsTheTerminal) {
  // The example with a line brisbc refuses (line 12), before a comment line.
  std::string text = ReadFile(std::string(STAGE_DIR) + "/Example/DebugTerminal.brb");
  std::erase(text, '\r');
  const std::string before = "    ' longer than one piece";
  const std::size_t at = text.find(before);
  ASSERT_NE(at, std::string::npos);
  const std::string answer = work_ + "answer.brb";
  std::ofstream(answer, std::ios::binary) << text.substr(0, at) << "    n = = 1\n" << text.substr(at);
  const std::string other = Program(work_ + "other.brb");
  const std::string otherText = ReadFile(other);

  const WindowId frame = StartIde(answer, work_);
  ASSERT_NE(frame, 0u);
  Click(frame, kText);
  ASSERT_TRUE(session_.Key("ctrl+F7"));
  ASSERT_TRUE(OutputShowsALine(frame)) << session_.Screenshot("debug-build-no-error-line");
  SecondStart(other, work_);  // in front now; the refused file waits behind it
  session_.Screenshot("debug-build-error-behind");

  // The double-click selects the error line in its document: what is typed replaces it.
  ASSERT_TRUE(session_.Activate(frame));
  ASSERT_TRUE(session_.DoubleClick(frame, kOutputFirstRow.x, kOutputFirstRow.y));
  ASSERT_TRUE(session_.Type("' fixed"));
  session_.Screenshot("debug-build-error-line-replaced");
  ASSERT_TRUE(session_.Key("ctrl+s"));
  const std::string fixed = text.substr(0, at) + "' fixed\n" + text.substr(at);
  EXPECT_TRUE(WaitUntil([&] {
    std::string saved = ReadFile(answer);
    std::erase(saved, '\r');
    return saved == fixed;
  }, 10s)) << ReadFile(answer);
  EXPECT_EQ(ReadFile(other), otherText);

  // A Build of a program with debug commands puts the terminal in front of the function list:
  // a click where its input line is reaches the program's question.
  Build(frame, By::kKey);
  ASSERT_TRUE(WaitForText(boardLog_, "debug id 3\n", kBuildLimit)) << session_.Screenshot("debug-build-not-asked");
  session_.Screenshot("debug-build-terminal-in-front");
  Click(frame, kTerminalInput);
  ASSERT_TRUE(session_.Type("7"));
  ASSERT_TRUE(session_.Key("Return"));
  EXPECT_TRUE(WaitForText(boardLog_, "debug id 8\n", kBuildLimit)) << session_.Screenshot("debug-build-no-answer");
  session_.Screenshot(Name());
}

}  // namespace
}  // namespace studio
