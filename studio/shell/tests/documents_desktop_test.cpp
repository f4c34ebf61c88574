// Documents as a user meets them on a real X server: typing next to a
// collapsed block, sources in an 8-bit code page, a file removed outside
// while it is open, a file handed over while the IDE asks whether to close,
// several files on the command line, files dropped on the IDE's windows, and
// Replace among several documents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "desktop_session.h"

namespace desktop::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kWindowLimit = 20s;
constexpr char kFrameTitle[] = "^BrisBASIC Studio$";
constexpr char kBoxTitle[] = "^BrisBASIC Studio2$";
constexpr char kReloadTitle[] = "^Reload Confirm Dialog$";
constexpr char kSub[] = "Sub Main()\r\n    PRINT 1\r\nEnd Sub\r\n";
// Places from the frame's top left corner at the size it first opens with (1024 x 720).
struct Point {
  int x, y;
};
constexpr Point kText{500, 300};           // in the source, below its lines
constexpr Point kFirstLineFold{238, 123};   // the collapse box of the source's first line
constexpr Point kFirstLineText{311, 123};  // the first line's text
constexpr Point kToolBar{290, 33};          // the Standard tool bar
constexpr Point kFileList{81, 468};
constexpr Point kFirstFile{30, 382};        // the first row of the File View's file list
constexpr Point kFirstTab{314, 98};        // with two documents open        // the File View's file list

class DocumentsDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.Ready()) << session_.Error(); }
  void TearDown() override {
    if (HasFailure()) session_.Screenshot(::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string("_failed"));
  }
  std::string Source(const std::string& name, const std::string& text = "PRINT 1\r\n") {
    const std::string path = session_.Root() + "tmp/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Starts the IDE with `files` on its command line and waits for its frame.
  WindowId StartIde(const std::vector<std::string>& files, const std::string& name = "ide") {
    std::vector<std::string> argv{std::string(STAGE_DIR) + "/BrisStudio2"};
    argv.insert(argv.end(), files.begin(), files.end());
    ide_ = session_.Start(name, argv);
    EXPECT_GT(ide_, 0);
    const std::optional<WindowId> frame = session_.WaitForWindow(kFrameTitle, kStartLimit);
    EXPECT_TRUE(frame) << ReadFile(session_.LogOf(name));
    if (frame) {
      EXPECT_TRUE(session_.Activate(*frame));
    }
    return frame.value_or(0);
  }
  // A line typed at the top of the document in front and saved: `path` holds it.
  void TypeAndSave(WindowId frame, const std::string& path, const std::string& line) {
    ASSERT_TRUE(session_.Activate(frame));
    ASSERT_TRUE(session_.Click(frame, kText.x, kText.y));
    ASSERT_TRUE(session_.Key("ctrl+Home"));
    ASSERT_TRUE(session_.Type(line));
    ASSERT_TRUE(session_.Key("ctrl+s"));
    EXPECT_TRUE(WaitForText(path, line, 10s)) << path << ":\n" << ReadFile(path);
  }

  // Ctrl+S, then the answer to the question that it asks.
  void SaveAnswering(const std::string& keys, const std::string& shot) {
    ASSERT_TRUE(session_.Key("ctrl+s"));
    const std::optional<WindowId> box = session_.WaitForWindow(kBoxTitle, kWindowLimit);
    ASSERT_TRUE(box) << "no question: " << session_.Screenshot(shot + "_none");
    session_.Screenshot(shot);
    ASSERT_TRUE(session_.Activate(*box));
    ASSERT_TRUE(session_.Key(keys));
    ASSERT_TRUE(session_.WaitForNoWindow(kBoxTitle, kWindowLimit)) << session_.Screenshot(shot + "_stays");
  }
  // The frame loses the focus to a dialog of the IDE (Go To Line) and takes
  // it back when the dialog goes: the changed-file check runs.
  void AwayAndBack(WindowId frame, const std::string& shot) {
    ASSERT_TRUE(session_.Activate(frame));
    ASSERT_TRUE(session_.Key("ctrl+g"));
    const std::optional<WindowId> goTo = session_.WaitForWindow("^Go To Line$", kWindowLimit);
    ASSERT_TRUE(goTo) << session_.Screenshot(shot + "_no_go_to");
    ASSERT_TRUE(session_.Activate(*goTo));
    ASSERT_TRUE(session_.Key("Escape"));
    ASSERT_TRUE(session_.WaitForNoWindow("^Go To Line$", kWindowLimit)) << session_.Screenshot(shot + "_go_to_stays");
  }
  // The caret to the end of the text of the document in front.
  void ToTheEnd(WindowId frame) {
    ASSERT_TRUE(session_.Activate(frame));
    ASSERT_TRUE(session_.Click(frame, kText.x, kText.y));
    ASSERT_TRUE(session_.Key("ctrl+End"));
  }
  // The text of the other of two documents copied to the end of the one in
  // front. Keys of the keyboard only: a character that has none is typed
  // through a key bound for a moment, which a busy program may look up after
  // the binding is gone.
  void PasteTheOther(WindowId frame) {
    ToTheEnd(frame);
    ASSERT_TRUE(session_.Key("ctrl+Tab"));
    ASSERT_TRUE(session_.Key("ctrl+a"));
    ASSERT_TRUE(session_.Key("ctrl+c"));
    ASSERT_TRUE(session_.Key("ctrl+Tab"));
    ASSERT_TRUE(session_.Key("ctrl+End"));
    ASSERT_TRUE(session_.Key("ctrl+v"));
  }

  DesktopSession session_{{DESKTOP_SHOTS}};
  pid_t ide_ = -1;
};

// Sub Main collapsed, a click on its line, End, Return and a line typed: the
// line stands in the file where the view shows it, after Sub Main's first line
// only once the block shows it so.
TEST_F(DocumentsDesktopTest, ALineTypedAfterACollapsedBlockLandsWhereItIsShown) {
  const std::string path = Source("fold.brb", kSub);
  const WindowId frame = StartIde({path});
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(session_.Click(frame, kFirstLineFold.x, kFirstLineFold.y));
  session_.Screenshot("fold_collapsed");
  ASSERT_TRUE(session_.Click(frame, kFirstLineText.x, kFirstLineText.y));
  ASSERT_TRUE(session_.Key("End"));
  ASSERT_TRUE(session_.Key("Return"));
  ASSERT_TRUE(session_.Type("' typed"));
  session_.Screenshot("fold_typed");
  ASSERT_TRUE(session_.Key("ctrl+s"));
  ASSERT_TRUE(WaitForText(path, "' typed", 10s)) << ReadFile(path);
  // The block opened to take the line: the view shows it as Sub Main's first line, as the file has it.
  const std::optional<double> thirdLine = session_.Darkest(frame, {kFirstLineText.x - 60, kFirstLineText.y + 29, 200, 12});
  EXPECT_EQ(ReadFile(path).find("Sub Main()\r\n"), 0u) << ReadFile(path);
  EXPECT_NE(ReadFile(path).find("' typed\r\n    PRINT 1\r\n"), std::string::npos) << ReadFile(path);
  ASSERT_TRUE(thirdLine);
  EXPECT_LT(*thirdLine, 0.5) << "the line after the typed one (PRINT 1) is hidden: " << session_.Screenshot("fold_hidden");
}

// A Latin-1 source that begins with the bytes FF FE, and the same one byte
// longer: each opens without a word as its own text, takes a typed line and
// keeps every byte it had.
TEST_F(DocumentsDesktopTest, ANarrowFileThatBeginsLikeAMarkKeepsItsBytes) {
  const std::string latin1 = "\xFF\xFE' caf\xE9 cr\xE8me br\xFBl\xE9" "e\r\nSub Main()\r\nEnd Sub\r\n";
  for (const std::string& bytes : {latin1, latin1 + "'"}) {
    SCOPED_TRACE(bytes.size());
    const std::string name = "marked" + std::to_string(bytes.size());
    const std::string path = Source(name + ".brb", bytes);
    const WindowId frame = StartIde({path});
    ASSERT_NE(frame, 0u);
    ToTheEnd(frame);
    ASSERT_TRUE(session_.Type("x = 1"));
    session_.Screenshot(name + "_typed");
    ASSERT_TRUE(session_.Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == bytes + "x = 1"; }, 10s)) << ReadFile(path);
    session_.Stop(ide_);
  }
}

// ā put into a Windows-1252 source: Ctrl+S asks. Cancel writes nothing and
// the next Ctrl+S asks again; Yes keeps the code page with "?" for ā, and the
// text shows it so; after one more ā, No writes the whole file as UTF-8.
TEST_F(DocumentsDesktopTest, ACharacterTheCodePageCannotHoldAsksBeforeTheFileChanges) {
  const std::string old = "' caf\xE9 \xFF\r\nSub Main()\r\nEnd Sub\r\n";
  const std::string path = Source("page.brb", old);
  const WindowId frame = StartIde({Source("macron.brb", "\xC4\x81"), path});
  ASSERT_NE(frame, 0u);
  PasteTheOther(frame);
  SaveAnswering("Escape", "code_page_question");
  EXPECT_EQ(ReadFile(path), old);
  SaveAnswering("alt+y", "code_page_question_again");
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == old + "?"; }, 10s)) << ReadFile(path);
  PasteTheOther(frame);
  SaveAnswering("alt+n", "code_page_question_utf8");
  // Yes left the text as the file holds it: "?" where ā was.
  const std::string utf8 = "' caf\xC3\xA9 \xC3\xBF\r\nSub Main()\r\nEnd Sub\r\n?\xC4\x81";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == utf8; }, 10s)) << ReadFile(path);
  session_.Screenshot("code_page_saved_utf8");
}

// A file opened again through a linked folder, by a second start, is the
// document already open: the line typed there before is still in the text the
// next Ctrl+S writes.
TEST_F(DocumentsDesktopTest, AFileOpenedAgainThroughALinkedFolderIsTheDocumentOpen) {
  const std::string path = Source("linked.brb", "' a\r\n");
  const std::string folder = session_.Root() + "linked/";
  std::filesystem::create_directory_symlink(session_.Root() + "tmp", session_.Root() + "linked");
  const WindowId frame = StartIde({path});
  ASSERT_NE(frame, 0u);
  ToTheEnd(frame);
  ASSERT_TRUE(session_.Type("' one"));
  const pid_t second = session_.Start("second", {std::string(STAGE_DIR) + "/BrisStudio2", folder + "linked.brb"});
  ASSERT_GT(second, 0);
  ASSERT_EQ(session_.WaitForExit(second, kWindowLimit), 0) << ReadFile(session_.LogOf("second"));
  ToTheEnd(frame);
  ASSERT_TRUE(session_.Type(" two"));
  session_.Screenshot("linked_folder_typed");
  ASSERT_TRUE(session_.Key("ctrl+s"));
  EXPECT_TRUE(WaitForText(path, " two", 10s)) << ReadFile(path);
  EXPECT_EQ(ReadFile(path), "' a\r\n' one two") << "a second document on the file";
}

// Save As in b.brb onto a.brb, which is open in the other window: after the
// file dialog's own question the IDE asks first. No writes nothing; Yes
// writes b's text, and one window on the file is left, whose next Ctrl+S
// keeps that text.
TEST_F(DocumentsDesktopTest, SaveAsOntoAnOpenDocumentsFileAsksFirst) {
  const std::string a = Source("a.brb", "' a\r\n"), b = Source("b.brb", "' b\r\n");
  const WindowId frame = StartIde({a, b});  // b in front
  ASSERT_NE(frame, 0u);
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    const std::string shot = std::string("save_as_onto_open_") + (yes ? "yes" : "no");
    ASSERT_TRUE(session_.Activate(frame));
    ASSERT_TRUE(session_.Key("alt+f"));
    ASSERT_TRUE(session_.Key("a"));  // "Save &As..."
    const std::optional<WindowId> dialog = session_.WaitForWindow("^Save As$", kWindowLimit);
    ASSERT_TRUE(dialog) << session_.Screenshot(shot + "_no_dialog");
    ASSERT_TRUE(session_.Activate(*dialog));
    ASSERT_TRUE(session_.Type(a));
    ASSERT_TRUE(session_.Key("Return"));
    // The file dialog asks whether to replace the file that exists: Yes.
    ASSERT_TRUE(WaitUntil([&] { return session_.FindWindows("^Save As$").size() == 2; }, kWindowLimit))
        << session_.Screenshot(shot + "_no_replace_question");
    ASSERT_TRUE(session_.Key("alt+y"));
    const std::optional<WindowId> box = session_.WaitForWindow(kBoxTitle, kWindowLimit);
    ASSERT_TRUE(box) << "written without a question: " << session_.Screenshot(shot + "_none") << "\n" << ReadFile(a);
    session_.Screenshot(shot);
    ASSERT_TRUE(session_.Activate(*box));
    ASSERT_TRUE(session_.Key(yes ? "alt+y" : "alt+n"));
    ASSERT_TRUE(session_.WaitForNoWindow(kBoxTitle, kWindowLimit));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(a) == (yes ? "' b\r\n" : "' a\r\n"); }, 10s)) << ReadFile(a);
  }
  TypeAndSave(frame, a, "' saved again");
  EXPECT_EQ(ReadFile(a), "' saved again' b\r\n");
  EXPECT_EQ(ReadFile(b), "' b\r\n");
}

// A reload the user asked for that cannot read the file (it grew to 65 MiB):
// "Cannot open the file" is said, and Build (Ctrl+F7) asks before it writes
// the text shown over the file. No leaves the file as it is.
TEST_F(DocumentsDesktopTest, ABuildAfterAReloadThatCouldNotReadTheFileAsksFirst) {
  const std::string path = Source("grown.brb", kSub);
  const WindowId frame = StartIde({path});
  ASSERT_NE(frame, 0u);
  const std::uintmax_t grown = std::uintmax_t{65} << 20;
  std::filesystem::resize_file(path, grown);
  AwayAndBack(frame, "grown");  // the changed file is asked about
  const std::optional<WindowId> reload = session_.WaitForWindow("^Reload Confirm Dialog$", kWindowLimit);
  ASSERT_TRUE(reload) << session_.Screenshot("grown_not_asked");
  ASSERT_TRUE(session_.Activate(*reload));
  ASSERT_TRUE(session_.Key("alt+y"));  // "&Yes"
  const std::optional<WindowId> cannot = session_.WaitForWindow(kBoxTitle, kWindowLimit);
  ASSERT_TRUE(cannot) << session_.Screenshot("grown_read_silently");
  session_.Screenshot("grown_cannot_open");
  ASSERT_TRUE(session_.Activate(*cannot));
  ASSERT_TRUE(session_.Key("Return"));
  ASSERT_TRUE(session_.WaitForNoWindow(kBoxTitle, kWindowLimit));
  ASSERT_TRUE(session_.Activate(frame));
  ASSERT_TRUE(session_.Key("ctrl+F7"));
  const std::optional<WindowId> question = session_.WaitForWindow(kBoxTitle, kWindowLimit);
  ASSERT_TRUE(question) << "written without a question, " << std::filesystem::file_size(path) << " bytes: "
                        << session_.Screenshot("grown_written");
  session_.Screenshot("grown_build_asks");
  ASSERT_TRUE(session_.Activate(*question));
  ASSERT_TRUE(session_.Key("alt+n"));
  ASSERT_TRUE(session_.WaitForNoWindow(kBoxTitle, kWindowLimit));
  EXPECT_EQ(std::filesystem::file_size(path), grown);
}

// An unedited source removed from a shell while it is open: back in the IDE
// nothing is asked, and Alt+F4 asks "Save changes?" for the window that
// holds the only copy of the text; Yes writes the file back and the IDE ends.
TEST_F(DocumentsDesktopTest, AFileRemovedOutsideIsAskedAboutAtExitAndWrittenBack) {
  const std::string path = Source("removed.brb", kSub);
  const WindowId frame = StartIde({path});
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(std::filesystem::remove(path));
  AwayAndBack(frame, "removed");
  session_.Screenshot("removed_back");
  ASSERT_TRUE(session_.Activate(frame));
  ASSERT_TRUE(session_.Key("alt+F4"));
  const std::optional<WindowId> box = session_.WaitForWindow(kBoxTitle, kWindowLimit);
  ASSERT_TRUE(box) << "nothing asked: " << session_.Screenshot("removed_no_box");
  session_.Screenshot("removed_save_changes");
  ASSERT_TRUE(session_.Activate(*box));
  ASSERT_TRUE(session_.Key("alt+y"));  // "&Yes"
  EXPECT_TRUE(session_.WaitForExit(ide_, kWindowLimit));
  EXPECT_EQ(ReadFile(path), kSub);
}

// While "Save changes?" stands a second start brings a file; the user answers
// No: the closing IDE ends, and the second start runs as the first with the file.
TEST_F(DocumentsDesktopTest, AFileHandedOverWhileTheIdeAsksToCloseOpensAfterNo) {
  const std::string first = Source("first.brb"), handed = Source("handed.brb");
  const WindowId frame = StartIde({first});
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(session_.Click(frame, kText.x, kText.y));
  ASSERT_TRUE(session_.Type("' edit"));
  ASSERT_TRUE(session_.Key("alt+F4"));
  const std::optional<WindowId> box = session_.WaitForWindow(kBoxTitle, kWindowLimit);
  ASSERT_TRUE(box) << session_.Screenshot("handover_no_box");
  const pid_t second = session_.Start("second", {std::string(STAGE_DIR) + "/BrisStudio2", handed});
  ASSERT_GT(second, 0);
  ASSERT_TRUE(WaitForText(session_.LogOf("second"), "waits for the answer", 10s))
      << "the second start did not wait: " << ReadFile(session_.LogOf("second"));
  ASSERT_TRUE(session_.Activate(*box));
  ASSERT_TRUE(session_.Key("alt+n"));  // "&No"
  EXPECT_TRUE(session_.WaitForExit(ide_, kWindowLimit));
  const std::optional<WindowId> next = session_.WaitForWindow(kFrameTitle, kStartLimit);
  ASSERT_TRUE(next) << ReadFile(session_.LogOf("second"));
  TypeAndSave(*next, handed, "' in the second");
  EXPECT_EQ(ReadFile(first), "PRINT 1\r\n");
  EXPECT_TRUE(session_.Running(second));
}

// Two files on the command line, and one missing: each file that is there
// opens; the missing one is named with the reason.
TEST_F(DocumentsDesktopTest, EachFileOnTheCommandLineOpens) {
  const std::string a = Source("a.brb"), b = Source("b.brb"), missing = session_.Root() + "tmp/missing.brb";
  ide_ = session_.Start("ide", {std::string(STAGE_DIR) + "/BrisStudio2", a, missing, b});
  ASSERT_GT(ide_, 0);
  const std::optional<WindowId> box = session_.WaitForWindow(kBoxTitle, kStartLimit);
  ASSERT_TRUE(box) << ReadFile(session_.LogOf("ide"));
  session_.Screenshot("command_line_missing");
  ASSERT_TRUE(session_.Activate(*box));
  ASSERT_TRUE(session_.Key("Return"));
  const std::optional<WindowId> frame = session_.WaitForWindow(kFrameTitle, kStartLimit);
  ASSERT_TRUE(frame);
  ASSERT_TRUE(session_.Activate(*frame));
  TypeAndSave(*frame, b, "' b");  // the last opened is in front
  ASSERT_TRUE(session_.Click(*frame, kFirstTab.x, kFirstTab.y));
  TypeAndSave(*frame, a, "' a");
}

// A file dropped from a file manager opens wherever it lands: on the source
// text, on the tool bar, on the File View's list.
TEST_F(DocumentsDesktopTest, ADroppedFileOpensWhereverItIsDropped) {
  const WindowId frame = StartIde({Source("shown.brb")});
  ASSERT_NE(frame, 0u);
  const struct {
    const char* name;
    Point at;
  } places[] = {{"text", kText}, {"tool_bar", kToolBar}, {"file_list", kFileList}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    const std::string dropped = Source(std::string("dropped_") + place.name + ".brb");
    std::string why;
    EXPECT_TRUE(session_.DropFiles({dropped}, frame, place.at.x, place.at.y, &why)) << why;
    session_.Screenshot(std::string("dropped_on_") + place.name);
    TypeAndSave(frame, dropped, std::string("' dropped on ") + place.name);
  }
}

// The user's IDE already runs on another display: a start here hands it the
// file, says where the file went (in a box here and on standard error), and ends.
TEST_F(DocumentsDesktopTest, AStartOnAnotherDisplayTellsWhereTheFileWent) {
  // The other display: a session of its own, on a number chosen as this
  // session's was. Its start sets the process's environment for its own
  // programs; the programs started here keep this session's.
  std::vector<std::pair<const char*, std::string>> environment;
  for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "TMP", "TMPDIR", "DISPLAY"})
    environment.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
  DesktopSession other(DesktopSession::Options{DESKTOP_SHOTS, "800x600x24"});
  ASSERT_TRUE(other.Ready()) << other.Error();
  for (const auto& [name, value] : environment) ::setenv(name, value.c_str(), 1);
  const std::string display = other.Display();
  const pid_t first =
      session_.Start("first", {"env", "DISPLAY=" + display, std::string(STAGE_DIR) + "/BrisStudio2"});
  ASSERT_GT(first, 0);
  // The first serves later starts once its instance lock is there.
  const std::string lock = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/brisvane/CheckStudio2Instance";
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(lock); }, kStartLimit)) << ReadFile(session_.LogOf("first"));

  const std::string path = Source("elsewhere.brb");
  const pid_t second = session_.Start("second", {std::string(STAGE_DIR) + "/BrisStudio2", path});
  ASSERT_GT(second, 0);
  const std::optional<WindowId> box = session_.WaitForWindow(kBoxTitle, kWindowLimit);
  ASSERT_TRUE(box) << "the start said nothing here: " << ReadFile(session_.LogOf("second"));
  session_.Screenshot("second-start-other-display");
  EXPECT_TRUE(session_.FindWindows(kFrameTitle).empty());  // no second IDE here
  ASSERT_TRUE(session_.Activate(*box));
  ASSERT_TRUE(session_.Key("Return"));
  EXPECT_EQ(session_.WaitForExit(second, kWindowLimit), 0);
  const std::string said = ReadFile(session_.LogOf("second"));
  EXPECT_NE(said.find("already runs on display " + display + "."), std::string::npos) << said;
  EXPECT_NE(said.find(path + " was opened there."), std::string::npos) << said;
  EXPECT_TRUE(session_.Running(first));
}

// The Replace dialog opened in b stays up while the user clicks a's tab:
// Replace All acts on a, the document in front, putting the keyword in its
// own case at every place, and one Ctrl+Z takes it all back; b stays as it was.
TEST_F(DocumentsDesktopTest, ReplaceAllActsOnTheDocumentInFront) {
  const std::string source = "tally = tally + 1\r\n";
  const std::string a = Source("a.brb", source);
  const std::string b = Source("b.brb", source);
  const WindowId frame = StartIde({a, b});  // b in front
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(session_.Click(frame, kText.x, kText.y));
  ASSERT_TRUE(session_.Key("ctrl+h"));
  const std::optional<WindowId> dialog = session_.WaitForWindow("^Replace$", kWindowLimit);
  ASSERT_TRUE(dialog) << session_.Screenshot("replace_none");
  ASSERT_TRUE(session_.Activate(*dialog));
  ASSERT_TRUE(session_.Type("tally"));
  ASSERT_TRUE(session_.Key("Tab"));
  ASSERT_TRUE(session_.Type("count"));
  ASSERT_TRUE(session_.Key("alt+f"));  // Find Next
  ASSERT_TRUE(session_.Click(frame, kFirstTab.x, kFirstTab.y));
  ASSERT_TRUE(session_.Activate(*dialog));
  ASSERT_TRUE(session_.Key("alt+a"));  // Replace All
  session_.Screenshot("replace_all_in_front");
  ASSERT_TRUE(session_.Key("Escape"));
  ASSERT_TRUE(session_.WaitForNoWindow("^Replace$", kWindowLimit));
  ASSERT_TRUE(session_.Activate(frame));
  ASSERT_TRUE(session_.Key("ctrl+shift+s"));  // Save All writes both
  EXPECT_TRUE(WaitForText(a, "Count = Count + 1\r\n", 10s)) << ReadFile(a);
  EXPECT_EQ(ReadFile(b), source);

  ASSERT_TRUE(session_.Click(frame, kText.x, kText.y));
  ASSERT_TRUE(session_.Key("ctrl+z"));
  ASSERT_TRUE(session_.Key("ctrl+s"));
  EXPECT_TRUE(WaitForText(a, source, 10s)) << ReadFile(a);
}

// The Replace dialog stands and has the keys, and the file changed outside:
// Ctrl+S there saves the document in front. Its question whether to write
// over the changed file stands alone, also when the user tries the main
// window meanwhile; once it is answered No, coming back to the main window
// asks the reload question, alone too.
TEST_F(DocumentsDesktopTest, CtrlSInTheReplaceDialogSavesAndTheQuestionsComeOneAtATime) {
  const std::string path = Source("asked.brb", kSub);
  const WindowId frame = StartIde({path});
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(session_.Click(frame, kText.x, kText.y));
  ASSERT_TRUE(session_.Key("ctrl+Home"));
  ASSERT_TRUE(session_.Type("' mine"));
  ASSERT_TRUE(session_.Key("Return"));
  ASSERT_TRUE(session_.Key("ctrl+h"));
  const std::optional<WindowId> dialog = session_.WaitForWindow("^Replace$", kWindowLimit);
  ASSERT_TRUE(dialog) << session_.Screenshot("one_question_no_dialog");
  ASSERT_TRUE(session_.Activate(*dialog));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "x = 2\r\n";
  ASSERT_TRUE(session_.Key("ctrl+s"));
  const std::optional<WindowId> box = session_.WaitForWindow(kBoxTitle, kWindowLimit);
  ASSERT_TRUE(box) << "Ctrl+S in the dialog asked nothing: " << session_.Screenshot("one_question_none") << "\n"
                   << ReadFile(path);
  // The user tries the main window while the question stands: Qt hands the focus back to the question.
  ASSERT_TRUE(desktop::testing::Run({"xdotool", "windowactivate", std::to_string(frame)}).Ok());
  ASSERT_TRUE(session_.Activate(*box));
  session_.Screenshot("one_question_save");
  EXPECT_TRUE(session_.FindWindows(kReloadTitle).empty()) << "two questions at once: " << session_.Screenshot("one_question_both");
  ASSERT_TRUE(session_.Key("alt+n"));
  ASSERT_TRUE(session_.WaitForNoWindow(kBoxTitle, kWindowLimit));
  // Back at the main window, whose changed-file check asks at once.
  ASSERT_TRUE(desktop::testing::Run({"xdotool", "windowactivate", std::to_string(frame)}).Ok());
  const std::optional<WindowId> reload = session_.WaitForWindow(kReloadTitle, kWindowLimit);
  ASSERT_TRUE(reload) << session_.Screenshot("one_question_no_reload");
  session_.Screenshot("one_question_reload");
  EXPECT_TRUE(session_.FindWindows(kBoxTitle).empty()) << "two questions at once: " << session_.Screenshot("one_question_both_after");
  ASSERT_TRUE(session_.Activate(*reload));
  ASSERT_TRUE(session_.Key("alt+n"));  // this window keeps its text
  ASSERT_TRUE(session_.WaitForNoWindow(kReloadTitle, kWindowLimit));
  EXPECT_EQ(ReadFile(path), "x = 2\r\n");
}

// A file renamed outside between the two clicks of a double-click on its
// row in the File View: nothing is opened, no "No such file" is said, and
// the list catches up. Whether the list refreshed between the clicks or
// not, the double-click acts only on the file of its first click.
TEST_F(DocumentsDesktopTest, ADoubleClickOnAFileRenamedBetweenItsClicksOpensNothing) {
  for (const char* name : {"a.brb", "b.brb", "c.brb"}) std::ofstream(session_.Home() + name) << "PRINT 1\r\n";
  const WindowId frame = StartIde({});
  ASSERT_NE(frame, 0u);
  session_.Screenshot("renamed_between_clicks_before");
  ASSERT_TRUE(session_.Click(frame, kFirstFile.x, kFirstFile.y));
  std::filesystem::rename(session_.Home() + "a.brb", session_.Home() + "z.brb");
  ASSERT_TRUE(session_.Click(frame, kFirstFile.x, kFirstFile.y));
  // Ctrl+N after it: a new document, named as the first one is when nothing else opened.
  ASSERT_TRUE(session_.Key("ctrl+n"));
  ASSERT_TRUE(session_.Type("' new"));
  ASSERT_TRUE(session_.Key("ctrl+s"));
  const std::optional<WindowId> saveAs = session_.WaitForWindow("^Save As$", kWindowLimit);
  ASSERT_TRUE(saveAs) << "something opened: " << session_.Screenshot("renamed_between_clicks_opened");
  session_.Screenshot("renamed_between_clicks_after");
  EXPECT_TRUE(session_.FindWindows(kBoxTitle).empty());
  ASSERT_TRUE(session_.Activate(*saveAs));
  ASSERT_TRUE(session_.Key("Escape"));
  ASSERT_TRUE(session_.WaitForNoWindow("^Save As$", kWindowLimit));
}

// Replace All in a source of 12 MB with 1.2 million places, by keys: the
// wait box says that it works and goes once it is done; every place holds
// the keyword in its case, and one Ctrl+Z takes all back.
TEST_F(DocumentsDesktopTest, ReplaceAllInALongSourceShowsThatItWorksAndIsOneUndo) {
  std::string source;
  for (int line = 0; line < 600000; ++line) source += "  tally = tally + 1\r\n";
  const std::string path = Source("long.brb", source);
  const WindowId frame = StartIde({path});
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(session_.Click(frame, kText.x, kText.y));
  ASSERT_TRUE(session_.Key("ctrl+h"));
  const std::optional<WindowId> dialog = session_.WaitForWindow("^Replace$", kWindowLimit);
  ASSERT_TRUE(dialog) << session_.Screenshot("long_replace_none");
  ASSERT_TRUE(session_.Activate(*dialog));
  ASSERT_TRUE(session_.Type("tally"));
  ASSERT_TRUE(session_.Key("Tab"));
  ASSERT_TRUE(session_.Type("count"));
  ASSERT_TRUE(session_.Key("alt+a"));  // Replace All
  const std::optional<WindowId> box = session_.WaitForWindow(kBoxTitle, kWindowLimit);
  ASSERT_TRUE(box) << "no sign of the work: " << session_.Screenshot("long_replace_no_box");
  session_.Screenshot("long_replace_box");
  ASSERT_TRUE(session_.WaitForNoWindow(kBoxTitle, kStartLimit)) << session_.Screenshot("long_replace_box_stays");
  ASSERT_TRUE(session_.Activate(*dialog));
  ASSERT_TRUE(session_.Key("Escape"));
  ASSERT_TRUE(session_.WaitForNoWindow("^Replace$", kWindowLimit));
  ASSERT_TRUE(session_.Activate(frame));
  ASSERT_TRUE(session_.Key("ctrl+s"));
  ASSERT_TRUE(WaitUntil([&] { return CountOf(ReadFile(path), "  Count = Count + 1\r\n") == 600000; }, kStartLimit))
      << CountOf(ReadFile(path), "tally") << " places left";
  ASSERT_TRUE(session_.Key("ctrl+z"));
  ASSERT_TRUE(session_.Key("ctrl+s"));
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == source; }, kStartLimit));
}

}  // namespace
}  // namespace desktop::testing
