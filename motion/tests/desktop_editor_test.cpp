// The motion editor as a user drives it on a desktop of its own, with the
// shipped Chinese pack and the simulated board: Play through the IDE it starts
// and through the running one, a frame transfer of every slot under its wait
// box, files sent to the modules and the offsets commands under boxes the user
// sees, a range played through the IDE with the program saved beside it, the
// servos posed and a frame stored after Play and Stop, the item Insert marks,
// the frame titles apart under shared ids, and the file dialog in the pack's language.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "board_desktop_test.h"

namespace motion {
namespace {

using namespace std::chrono_literals;
using desktop::testing::Geometry;
using desktop::testing::ReadFile;
using desktop::testing::WaitUntil;
using desktop::testing::WindowId;

namespace fs = std::filesystem;

constexpr auto kWindowLimit = 30s;
constexpr auto kBuildLimit = 90s;
// The windows by their titles (the shipped resource pack names most of them).
constexpr char kPresetDialog[] = "^预设$";
constexpr char kConfirmBox[] = "^KinemoraIII$";
constexpr char kSheet[] = "^Brisvane Motion Editor$";
constexpr char kSaveDialog[] = "^另存为$";
constexpr char kFolderDialog[] = "^(Location:|位置：)$";
constexpr char kFrameMatch[] = "^帧匹配$";
constexpr char kWaitBox[] = "^请稍候$";
constexpr char kIde[] = "^BrisBASIC Studio$";
constexpr char kReloadQuestion[] = "^Reload Confirm Dialog$";
constexpr char kIdeOpenDialog[] = "^Open$";
constexpr char kOffsetsDialog[] = "^设置偏移量$";
constexpr char kOpenDialog[] = "^打开$";
// The link's failures, under the pack's caption.
constexpr char kErrorBox[] = "^错误$";
// Places inside the windows, from their top left corners.
constexpr int kContinuousTabX = 161, kContinuousTabY = 27;
constexpr int kMatchX = 569, kMatchY = 81;           // the frame page's Match
constexpr int kReadAllX = 222, kReadAllY = 194;      // the frame match dialog's All<<
constexpr int kCancelX = 83, kCancelY = 47;          // the transfer box's Cancel
constexpr int kFramePageTabX = 65, kFramePageTabY = 27;
constexpr int kModuleSaveX = 668, kModuleSaveY = 91;  // the frame page's Module Save
constexpr int kAdjustOffsetX = 852, kAdjustOffsetY = 82;
constexpr int kChannel0X = 41, kChannel0Y = 169;      // module 0's CH0 box
constexpr int kChannel0RightX = 297;                   // the right arrow of its bar
constexpr int kClearAllX = 120, kClearAllY = 370;      // the offsets dialog's Clear All
constexpr int kLoadFromFileX = 567, kLoadFromFileY = 370;
constexpr int kSaveToModuleX = 399, kSaveToModuleY = 329;  // module 0's Save to Module
constexpr int kPlayX = 1064, kPlayY = 289;           // Play beside Save
constexpr int kLoadX = 883, kLoadY = 318;            // Load beside Save
constexpr int kSaveX = 778, kSaveY = 318;            // Save
constexpr int kRun1X = 724, kRun1Y = 87;             // module 1's run switch
constexpr int kId1X = 1100, kId1Y = 87;              // module 1's id choice
constexpr int kId0X = 1100, kId0Y = 59;              // module 0's id choice
constexpr int kHexapodKitX = 80, kHexapodKitY = 155;  // the preset dialog's HexapodBris
constexpr int kStopX = 1064, kStopY = 321;           // Stop under it
constexpr int kRangePlayX = 1125, kRangePlayY = 389; // Play beside From and To
constexpr int kInsertX = 585, kInsertY = 596;          // Insert under the grid
constexpr int kDelayFieldX = 960, kDelayFieldY = 216;  // the selected item's delay
constexpr int kItemCellX = 64;                         // inside the grid's first column
constexpr int kDelayCellX = 535;                       // inside the delay column, left of its text
constexpr int kFirstRowY = 74, kRowHeight = 18;        // the grid's rows
constexpr int kBrowseX = 50, kBrowseY = 337;           // the frame match dialog's Browse...
constexpr int kFirstFileX = 60, kFirstFileY = 40;      // its first frame file
constexpr int kFirstSlotX = 300, kFirstSlotY = 40;     // its first slot of module 0
constexpr int kSendX = 223, kSendY = 218;              // its >>
constexpr std::uint32_t kDelayCellColor = 0xFFE6A2;  // a delay cell not selected

class EditorDesktopTest : public desktop::testing::BoardDesktopTest {
 protected:
  EditorDesktopTest() : BoardDesktopTest({"--servo-lib", std::string(STAGE_DIR) + "/Lib"}) {}

  // Waits for a window, brings it to the front and presses a key in it.
  void Answer(const char* title, const char* key) {
    const std::optional<WindowId> window = session_.WaitForWindow(title, kWindowLimit);
    ASSERT_TRUE(window) << title << "\n";
    ASSERT_TRUE(session_.Activate(*window));
    ASSERT_TRUE(session_.Key(key));
  }
  // Starts the editor with the default kit (or the hexapod's, which uses both
  // modules) up to its sheet, the servo manager on the board.
  void StartEditor(bool hexapod = false) {
    ASSERT_GT(session_.Start("editor", {std::string(STAGE_DIR) + "/KinemoraIII"}, STAGE_DIR), 0);
    if (hexapod) {
      const std::optional<WindowId> preset = session_.WaitForWindow(kPresetDialog, kWindowLimit);
      ASSERT_TRUE(preset);
      ClickIn(*preset, kHexapodKitX, kHexapodKitY);
    }
    Answer(kPresetDialog, "Return");
    Answer(kConfirmBox, "Return");
    sheet_ = session_.WaitForWindow(kSheet, kWindowLimit);
    ASSERT_TRUE(sheet_);
    ASSERT_TRUE(WaitUntil([&] { return Downloads() >= 1; }, kWindowLimit)) << ReadFile(boardLog_);
    // The link then reads the offsets under a wait box, which takes every
    // click, and plays the frame once it has closed it: only then is the
    // sheet the user's.
    ASSERT_TRUE(WaitUntil([&] { return LogCount(" plays the frame") >= 1; }, kWindowLimit)) << ReadFile(boardLog_);
  }
  // The editor started as StartEditor does, its wait box gone, on the Continuous page.
  void OpenContinuousPage(bool hexapod = false) {
    ASSERT_NO_FATAL_FAILURE(StartEditor(hexapod));
    ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
    ClickIn(*sheet_, kContinuousTabX, kContinuousTabY);
  }
  // The frames the board's servo modules stored so far.
  std::size_t Stores() const {
    const std::string log = ReadFile(boardLog_);
    std::size_t n = 0;
    for (std::size_t at = log.find(" stores frame "); at != std::string::npos; at = log.find(" stores frame ", at + 1)) ++n;
    return n;
  }
  void ClickIn(WindowId window, int x, int y) {
    ASSERT_TRUE(session_.Activate(window));
    ASSERT_TRUE(session_.Click(window, x, y));
  }
  // Clicks at (x, y) until the box `title` comes up. A click right after the
  // open dialog closes can be taken while it winds down, before the load it
  // asked for (Load itself among them); once the box is up it holds the sheet,
  // so a further click goes nowhere.
  bool ClickUntilBox(int x, int y, const char* title) {
    const auto end = std::chrono::steady_clock::now() + kWindowLimit;
    while (std::chrono::steady_clock::now() < end) {
      if (!session_.Activate(*sheet_) || !session_.Click(*sheet_, x, y)) return false;
      if (session_.WaitForWindow(title, std::chrono::seconds(3))) return true;
    }
    return false;
  }
  // A list that keeps module 1 off under module 0's id, in the user's home.
  std::string WriteSharedIdList() {
    const std::string path = session_.Home() + "shared.frs";
    std::ofstream(path) << "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 0\r\nM2=en: 0 , 0\r\n"
                           "[FRAMES]\r\n0=Frame7 : 1 , Frame8 : 1 , 70\r\n";
    return path;
  }
  // Types a path into the save dialog that comes up and confirms it.
  void SaveAs(const std::string& path) {
    const std::optional<WindowId> dialog = session_.WaitForWindow(kSaveDialog, kWindowLimit);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(session_.Activate(*dialog));
    ASSERT_TRUE(session_.Type(path));
    ASSERT_TRUE(session_.Key("Return"));
  }

  // Where window `window` stands in the stack: higher is nearer the user.
  std::optional<std::size_t> StackPlace(WindowId window) const {
    const std::vector<WindowId> order = session_.StackingOrder();
    const auto at = std::find(order.begin(), order.end(), window);
    if (at == order.end()) return std::nullopt;
    return static_cast<std::size_t>(at - order.begin());
  }
  static int RowY(int row) { return kFirstRowY + row * kRowHeight; }
  // The colours of every pixel of an area of the sheet, read in one look.
  std::optional<std::vector<std::uint32_t>> Pixels(const Geometry& area) const {
    const std::optional<Geometry> sheet = session_.WindowGeometry(*sheet_);
    if (!sheet || sheet->width <= 0 || sheet->height <= 0) return std::nullopt;
    std::vector<std::pair<double, double>> places;
    for (int y = area.y; y < area.y + area.height; ++y)
      for (int x = area.x; x < area.x + area.width; ++x)
        places.emplace_back((x + 0.5) / sheet->width, (y + 0.5) / sheet->height);
    return session_.PixelColors(*sheet_, places);
  }
  // How often the board's log says `what` after its first `from` bytes.
  std::size_t LogCount(const std::string& what, std::size_t from = 0) const {
    const std::string log = ReadFile(boardLog_);
    return desktop::testing::CountOf(log.substr(std::min(from, log.size())), what);
  }

  // Where the board's module 0 moved channel 0 to, in the order of its log.
  std::vector<int> ChannelZeroMoves() const {
    static const std::regex move(R"(module 0 \(id \d+\) channel 0 moves to (\d+))");
    const std::string log = ReadFile(boardLog_);
    std::vector<int> positions;
    for (auto at = std::sregex_iterator(log.begin(), log.end(), move); at != std::sregex_iterator(); ++at)
      positions.push_back(std::stoi((*at)[1]));
    return positions;
  }

  std::optional<WindowId> sheet_;
};

// The first Play starts the IDE with the program; the second finds it running.
TEST_F(EditorDesktopTest, PlayBuildsAndDownloadsThroughTheIdeItStartsAndThroughTheRunningOne) {
  StartEditor();
  ClickIn(*sheet_, kContinuousTabX, kContinuousTabY);

  ASSERT_TRUE(session_.FindWindows(kIde).empty());
  std::size_t before = Downloads();
  ClickIn(*sheet_, kPlayX, kPlayY);
  const std::string program = session_.Home() + "walk.brb";
  SaveAs(program);
  const std::optional<WindowId> ide = session_.WaitForWindow(kIde, kWindowLimit);
  ASSERT_TRUE(ide) << "the IDE did not start";
  EXPECT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit))
      << "Play with no IDE running\n" << ReadFile(boardLog_);
  EXPECT_TRUE(fs::exists(program));
  // The editor ends in front of the IDE it started, where the user goes on.
  EXPECT_TRUE(WaitUntil([&] { return StackPlace(*sheet_).value_or(0) > StackPlace(*ide).value_or(0); }, kWindowLimit))
      << session_.Screenshot(Name() + "_ide_in_front") << ReadFile(session_.LogOf("editor"));
  session_.Screenshot(Name() + "_ide_started");

  before = Downloads();
  ClickIn(*sheet_, kPlayX, kPlayY);
  EXPECT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit))
      << "Play with the IDE running\n" << ReadFile(boardLog_);
  EXPECT_EQ(session_.FindWindows(kIde).size(), 1u);
  session_.Screenshot(Name() + "_ide_running");
}

// "All<<" over the 250 slots that modules of version 45 hold: one box stands
// for the whole run, painted and naming the slot on its way, and its Cancel,
// clicked like a user's, ends the run within one request.
TEST_F(EditorDesktopTest, AFrameTransferRunsUnderOnePaintedBoxWhoseCancelEndsIt) {
  StartEditor();
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
  ClickIn(*sheet_, kMatchX, kMatchY);
  const std::optional<WindowId> match = session_.WaitForWindow(kFrameMatch, kWindowLimit);
  ASSERT_TRUE(match);
  ClickIn(*match, kReadAllX, kReadAllY);
  SaveAs(session_.Home() + "walk.ftxt");
  const auto written = [&] {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(session_.Home()))
      if (entry.path().extension() == ".ftxt") ++n;
    return n;
  };
  ASSERT_TRUE(WaitUntil([&] { return written() >= 2; }, kWindowLimit)) << ReadFile(session_.LogOf("editor"));
  const std::vector<WindowId> boxes = session_.FindWindows(kWaitBox);
  ASSERT_EQ(boxes.size(), 1u);
  const WindowId box = boxes.front();
  // Painted: light around its text, dark where the text with the slot stands.
  const std::optional<double> margin = session_.Darkest(box, Geometry{2, 2, 150, 5});
  const std::optional<double> text = session_.Darkest(box, Geometry{10, 14, 140, 14});
  ASSERT_TRUE(margin && text);
  EXPECT_GT(*margin, 0.5);
  EXPECT_LT(*text, 0.5);
  ASSERT_TRUE(WaitUntil([&] { return written() >= 4; }, kWindowLimit));
  EXPECT_EQ(session_.FindWindows(kWaitBox), std::vector<WindowId>{box}) << "one box for the whole run";
  session_.Screenshot(Name() + "_running");

  const std::size_t atCancel = written();
  ClickIn(box, kCancelX, kCancelY);
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, 10s)) << "Cancel did not end the run";
  EXPECT_LE(written(), atCancel + 1);
  EXPECT_LT(written(), 20u);
  EXPECT_EQ(session_.FindWindows(kFrameMatch), std::vector<WindowId>{*match});
  session_.Screenshot(Name() + "_cancelled");
  EXPECT_LE(written(), atCancel + 1) << "the run went on after its box closed";
}

// After a Play the IDE holds the program. A delay changed and a range played
// then: the program beside the list is saved with the list, so both hold the
// new delay, and the IDE builds the range and takes the new program with no
// question, then or when the user comes back to it. The file dialog on the way
// speaks the pack's language.
TEST_F(EditorDesktopTest, ARangePlayedAfterAPlayKeepsTheProgramWithItsListAndAsksNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenContinuousPage());
  std::size_t before = Downloads();
  ClickIn(*sheet_, kPlayX, kPlayY);
  ASSERT_TRUE(session_.WaitForWindow(kSaveDialog, kWindowLimit));
  session_.Screenshot(Name() + "_file_dialog");
  const std::string program = session_.Home() + "walk.brb";
  SaveAs(program);
  const std::optional<WindowId> ide = session_.WaitForWindow(kIde, kWindowLimit);
  ASSERT_TRUE(ide) << "the IDE did not start";
  ASSERT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit)) << ReadFile(boardLog_);
  ASSERT_NE(ReadFile(program).find("SetFrameRun(0, 0, 1, 0, 1000)"), std::string::npos);

  // The selected item's delay, as the user types it.
  ClickIn(*sheet_, kDelayFieldX, kDelayFieldY);
  ASSERT_TRUE(session_.Key("ctrl+a"));
  ASSERT_TRUE(session_.Type("500"));
  ASSERT_TRUE(session_.Key("Return"));
  before = Downloads();
  ClickIn(*sheet_, kRangePlayX, kRangePlayY);
  ASSERT_TRUE(WaitUntil([&] { return Downloads() > before || !session_.FindWindows(kReloadQuestion).empty(); },
                        kBuildLimit))
      << ReadFile(boardLog_);
  session_.Screenshot(Name() + "_range_played");
  EXPECT_TRUE(session_.FindWindows(kReloadQuestion).empty()) << "the IDE asked about reloading the program";
  EXPECT_GT(Downloads(), before);
  EXPECT_NE(ReadFile(session_.Home() + "~~walk_0_0.brb").find("SetFrameRun(0, 0, 1, 0, 500)"), std::string::npos);
  EXPECT_NE(ReadFile(session_.Home() + "walk.frs").find(", 500"), std::string::npos);
  EXPECT_NE(ReadFile(program).find("SetFrameRun(0, 0, 1, 0, 500)"), std::string::npos)
      << "the program was left older than its list";

  // Back in the IDE its check of changed files runs first; a key for its Open
  // dialog, pressed then, shows that dialog and no reload question.
  ASSERT_TRUE(session_.Activate(*ide));
  ASSERT_TRUE(session_.Key("ctrl+o"));
  ASSERT_TRUE(WaitUntil([&] {
    return !session_.FindWindows(kIdeOpenDialog).empty() || !session_.FindWindows(kReloadQuestion).empty();
  }, kWindowLimit));
  session_.Screenshot(Name() + "_back_in_the_ide");
  EXPECT_TRUE(session_.FindWindows(kReloadQuestion).empty()) << "the IDE asked about reloading the program";
  ASSERT_TRUE(session_.Key("Escape"));
}

// ">>" with ten files, about a second each: the box that names the file on
// its way stands above the modal dialog all along, where the user sees it.
TEST_F(EditorDesktopTest, FilesSentToTheModulesRunUnderABoxAboveTheDialog) {
  const std::string frames = session_.Home() + "frames/";
  fs::create_directories(frames);
  for (int i = 0; i < 10; ++i)
    std::ofstream(frames + "pose" + std::to_string(i) + ".ftxt") << "[ID]\r\nSignature=FRAME\r\n";
  StartEditor();
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
  ClickIn(*sheet_, kMatchX, kMatchY);
  const std::optional<WindowId> match = session_.WaitForWindow(kFrameMatch, kWindowLimit);
  ASSERT_TRUE(match);
  ClickIn(*match, kBrowseX, kBrowseY);
  ASSERT_TRUE(session_.AnswerFileDialog(kFolderDialog, frames, kWindowLimit));
  ASSERT_TRUE(session_.Activate(*match));
  ClickIn(*match, kFirstFileX, kFirstFileY);
  ASSERT_TRUE(session_.Key("ctrl+a"));
  ClickIn(*match, kFirstSlotX, kFirstSlotY);
  const std::size_t storesBefore = Stores();
  ClickIn(*match, kSendX, kSendY);

  const std::optional<WindowId> box = session_.WaitForWindow(kWaitBox, kWindowLimit);
  ASSERT_TRUE(box) << ReadFile(session_.LogOf("editor"));
  const auto boxAboveDialog = [&] {
    const std::optional<std::size_t> boxAt = StackPlace(*box);
    const std::optional<std::size_t> dialogAt = StackPlace(*match);
    return boxAt && dialogAt && *boxAt > *dialogAt;
  };
  EXPECT_TRUE(WaitUntil(boxAboveDialog, 5s)) << "the box stands under the dialog";
  ASSERT_TRUE(WaitUntil([&] { return Stores() >= storesBefore + 5; }, kWindowLimit)) << ReadFile(boardLog_);
  session_.Screenshot(Name() + "_sending");
  EXPECT_TRUE(boxAboveDialog()) << "the box went under the dialog";
  EXPECT_EQ(session_.FindWindows(kWaitBox), std::vector<WindowId>{*box}) << "one box for the whole send";
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
  EXPECT_EQ(Stores(), storesBefore + 10);
}

// The user picks row 1 and inserts: the new row 2 is marked as the selected
// item, though the Insert button has the focus, and row 1 no longer is.
TEST_F(EditorDesktopTest, InsertMarksTheNewItem) {
  ASSERT_NO_FATAL_FAILURE(OpenContinuousPage());
  ClickIn(*sheet_, kInsertX, kInsertY);
  ClickIn(*sheet_, kItemCellX, RowY(1));
  ClickIn(*sheet_, kInsertX, kInsertY);
  const auto delayCell = [&](int row) { return session_.PixelColor(*sheet_, kDelayCellX, RowY(row)); };
  const bool marked = WaitUntil([&] {
    const std::optional<std::uint32_t> inserted = delayCell(2);
    return inserted && *inserted != kDelayCellColor;
  }, kWindowLimit);
  session_.Screenshot(Name() + "_inserted");
  EXPECT_TRUE(marked) << "the inserted item is not marked";
  EXPECT_EQ(delayCell(0), kDelayCellColor);
  EXPECT_EQ(delayCell(1), kDelayCellColor);
}


// A good list loaded, then one the page refuses, told in the pack's language:
// the name stays the good list's, and Play writes that list and its program,
// never the refused file or a program beside it. A list whose module 1 is off
// under module 0's id loads, and Play keeps that module off.
TEST_F(EditorDesktopTest, AfterARefusedListPlayWritesTheListThatWasLoaded) {
  const std::string good = session_.Home() + "good.frs";
  const std::string refused = session_.Home() + "twice.frs";
  std::ofstream(good) << "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 0\r\nM2=en: 0 , 1\r\n"
                         "[FRAMES]\r\n0=Frame3 : 1 , Frame4 : 1 , 30\r\n1=Frame5 : 1 , Frame6 : 1 , 40\r\n";
  const std::string twice = "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 0\r\nM2=en: 1 , 0\r\n"
                            "[FRAMES]\r\n0=Frame9 : 1 , Frame9 : 1 , 90\r\n";
  std::ofstream(refused) << twice;
  ASSERT_NO_FATAL_FAILURE(OpenContinuousPage());
  session_.Screenshot(Name() + "_page");
  const auto load = [&](const std::string& path) {
    ASSERT_TRUE(ClickUntilBox(kLoadX, kLoadY, kOpenDialog));
    ASSERT_TRUE(session_.AnswerFileDialog(kOpenDialog, path, kWindowLimit));
  };
  load(good);
  EXPECT_TRUE(session_.FindWindows(kConfirmBox).empty()) << "the good list was refused";
  load(refused);
  ASSERT_TRUE(session_.WaitForWindow(kConfirmBox, kWindowLimit)) << "no message";
  session_.Screenshot(Name() + "_refused");
  Answer(kConfirmBox, "Return");
  ASSERT_TRUE(session_.WaitForNoWindow(kConfirmBox, kWindowLimit));
  session_.Screenshot(Name() + "_after");

  const std::size_t before = Downloads();
  ClickIn(*sheet_, kPlayX, kPlayY);
  EXPECT_TRUE(session_.FindWindows(kSaveDialog).empty());
  // Play writes the page's list in its own layout, the first cells padded.
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(good).find("1=  Frame5 : 1 ,") != std::string::npos; }, kWindowLimit))
      << ReadFile(good);
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(session_.Home() + "good.brb"); }, kWindowLimit));
  EXPECT_EQ(ReadFile(refused), twice);
  EXPECT_FALSE(fs::exists(session_.Home() + "twice.brb"));
  // The IDE the Play started has built the program: its window is done taking
  // the focus a new window gets, which would take the next keys for the editor.
  EXPECT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit)) << ReadFile(boardLog_);
  session_.Screenshot(Name() + "_played");

  const std::string shared = WriteSharedIdList();
  ASSERT_TRUE(session_.Activate(*sheet_));
  load(shared);
  EXPECT_TRUE(session_.FindWindows(kConfirmBox).empty()) << "a list with module 1 off was refused";
  ClickIn(*sheet_, kPlayX, kPlayY);
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(shared).find("0=  Frame7 : 1 ,") != std::string::npos; },
                        kWindowLimit)) << ReadFile(shared);
  EXPECT_NE(ReadFile(shared).find("M2=en: 0 ,  0\r\n"), std::string::npos) << ReadFile(shared);
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(session_.Home() + "shared.brb"); }, kWindowLimit));
  session_.Screenshot(Name() + "_shared");
}

// A list whose module 1 is off under module 0's id loads; switching module 1
// on is refused, told in the pack's language, and the switch stays off. Save
// then writes a list that names module 1 off and loads again without a word.
TEST_F(EditorDesktopTest, SwitchingOnAModuleUnderTheOthersIdIsRefused) {
  const std::string shared = WriteSharedIdList();
  ASSERT_NO_FATAL_FAILURE(OpenContinuousPage(true));
  ASSERT_TRUE(ClickUntilBox(kLoadX, kLoadY, kOpenDialog));
  ASSERT_TRUE(session_.AnswerFileDialog(kOpenDialog, shared, kWindowLimit));
  EXPECT_TRUE(session_.FindWindows(kConfirmBox).empty()) << "a list with module 1 off was refused";
  session_.Screenshot(Name() + "_loaded");

  const bool box = ClickUntilBox(kRun1X, kRun1Y, kConfirmBox);
  session_.Screenshot(Name() + "_switched_on");
  ASSERT_TRUE(box) << "no message";
  Answer(kConfirmBox, "Return");
  ASSERT_TRUE(session_.WaitForNoWindow(kConfirmBox, kWindowLimit));

  const std::string saved = session_.Home() + "saved.brb";
  ClickIn(*sheet_, kSaveX, kSaveY);
  SaveAs(saved);
  const std::string list = session_.Home() + "saved.frs";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(list).find("0=  Frame7 : 1 ,") != std::string::npos; }, kWindowLimit))
      << ReadFile(list);
  EXPECT_NE(ReadFile(list).find("M1=en: 1 ,  0\r\nM2=en: 0 ,  0\r\n"), std::string::npos) << ReadFile(list);
  ASSERT_TRUE(ClickUntilBox(kLoadX, kLoadY, kOpenDialog));
  ASSERT_TRUE(session_.AnswerFileDialog(kOpenDialog, list, kWindowLimit));
  EXPECT_TRUE(session_.FindWindows(kConfirmBox).empty()) << "the saved list was refused";
  session_.Screenshot(Name() + "_saved_and_loaded");
}

// A robot whose module answers at bus id 1: the user picks 1 for module 0
// with the mouse and the keyboard, and Play builds and downloads through the
// IDE; the same for a list that keeps module 1 off under module 0's id.
TEST_F(EditorDesktopTest, AModuleAtAnyIdPlaysThroughTheIde) {
  const std::string shared = WriteSharedIdList();
  ASSERT_NO_FATAL_FAILURE(OpenContinuousPage());
  ClickIn(*sheet_, kId0X, kId0Y);
  ASSERT_TRUE(session_.Type("1"));
  ASSERT_TRUE(session_.Key("Return"));
  // Play's save dialog comes up only when no box holds the sheet.
  std::size_t before = Downloads();
  ClickIn(*sheet_, kPlayX, kPlayY);
  const std::string program = session_.Home() + "one.brb";
  SaveAs(program);
  EXPECT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit)) << ReadFile(boardLog_);
  EXPECT_EQ(ReadFile(program).rfind("Peripheral mySer0 As ServoStriderA @ 1\r\n", 0), 0u) << ReadFile(program);
  session_.Screenshot(Name() + "_id_1");

  ASSERT_TRUE(session_.Activate(*sheet_));
  ASSERT_TRUE(ClickUntilBox(kLoadX, kLoadY, kOpenDialog));
  ASSERT_TRUE(session_.AnswerFileDialog(kOpenDialog, shared, kWindowLimit));
  before = Downloads();
  // A click the sheet takes while the open dialog winds down comes before the
  // load: Play is clicked again until the loaded list's program is written.
  const std::string sharedProgram = session_.Home() + "shared.brb";
  bool written = false;
  for (const auto end = std::chrono::steady_clock::now() + kWindowLimit;
       !written && std::chrono::steady_clock::now() < end;) {
    ClickIn(*sheet_, kPlayX, kPlayY);
    written = WaitUntil([&] { return fs::exists(sharedProgram); }, std::chrono::seconds(3));
  }
  ASSERT_TRUE(written) << "Play wrote no program of the loaded list";
  EXPECT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit)) << ReadFile(boardLog_);
  EXPECT_NE(ReadFile(session_.Home() + "shared.brb").find("Peripheral mySer1 As ServoStriderA @ 1\r\n"),
            std::string::npos);
  session_.Screenshot(Name() + "_shared");
}

// Module 0 given id 1 with the mouse and the keyboard, beside module 1 kept off
// at id 1: the frame labels and the grid's frame columns stay as they were, each
// naming its module's place, so the two read apart.
TEST_F(EditorDesktopTest, TheFrameTitlesStayApartWhenTheModulesShareAnId) {
  ASSERT_NO_FATAL_FAILURE(OpenContinuousPage());
  // The two frame labels, the two frame columns' titles, and module 0's id choice.
  const Geometry label0{715, 152, 70, 16}, label1{715, 180, 70, 16};
  const Geometry column1{110, 48, 195, 16}, column2{320, 48, 195, 16};
  const Geometry id0{1032, 52, 28, 14};
  const auto titles = [&] {
    std::vector<std::vector<std::uint32_t>> areas;
    for (const Geometry& area : {label0, label1, column1, column2}) areas.push_back(Pixels(area).value_or(std::vector<std::uint32_t>{}));
    return areas;
  };
  const auto before = titles();
  const std::optional<std::vector<std::uint32_t>> idBefore = Pixels(id0);
  ASSERT_TRUE(idBefore && !before[0].empty());
  EXPECT_NE(before[0], before[1]);
  EXPECT_NE(before[2], before[3]);

  ClickIn(*sheet_, kId0X, kId0Y);
  ASSERT_TRUE(session_.Type("1"));
  ASSERT_TRUE(session_.Key("Return"));
  // The choice shows the new id once the page has taken it, and the titles are painted with it.
  ASSERT_TRUE(WaitUntil([&] { return Pixels(id0).value_or(*idBefore) != *idBefore; }, kWindowLimit));
  session_.Screenshot(Name() + "_id_1");
  EXPECT_EQ(titles(), before) << "a frame title changed with module 0's id";
}

// Module 1 given id 2, switched on and off again (its id choice goes grey),
// then a list loaded that keeps it off under module 0's id: switched on, it is
// refused, and its id choice is open, so the user picks 3 with the mouse and
// the keyboard and switches it on without a word.
TEST_F(EditorDesktopTest, AfterARefusedSwitchTheModulesIdCanBeChosen) {
  const std::string shared = WriteSharedIdList();
  ASSERT_NO_FATAL_FAILURE(OpenContinuousPage(true));
  const auto chooseId1 = [&](const char* id) {
    ClickIn(*sheet_, kId1X, kId1Y);
    ASSERT_TRUE(session_.Type(id));
    ASSERT_TRUE(session_.Key("Return"));
  };
  chooseId1("2");
  ClickIn(*sheet_, kRun1X, kRun1Y);
  ClickIn(*sheet_, kRun1X, kRun1Y);
  session_.Screenshot(Name() + "_switched_off");
  ASSERT_TRUE(ClickUntilBox(kLoadX, kLoadY, kOpenDialog));
  ASSERT_TRUE(session_.AnswerFileDialog(kOpenDialog, shared, kWindowLimit));
  EXPECT_TRUE(session_.FindWindows(kConfirmBox).empty()) << "a list with module 1 off was refused";

  ASSERT_TRUE(ClickUntilBox(kRun1X, kRun1Y, kConfirmBox)) << "no message";
  session_.Screenshot(Name() + "_refused");
  Answer(kConfirmBox, "Return");
  ASSERT_TRUE(session_.WaitForNoWindow(kConfirmBox, kWindowLimit));
  chooseId1("3");
  session_.Screenshot(Name() + "_chosen");
  ClickIn(*sheet_, kRun1X, kRun1Y);

  // Save comes up only when no box holds the sheet: the switch went on without one.
  const std::string saved = session_.Home() + "saved.brb";
  ClickIn(*sheet_, kSaveX, kSaveY);
  SaveAs(saved);
  const std::string list = session_.Home() + "saved.frs";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(list).find("0=  Frame7 : 1 ,") != std::string::npos; }, kWindowLimit))
      << ReadFile(list);
  EXPECT_NE(ReadFile(list).find("M1=en: 1 ,  0\r\nM2=en: 1 ,  3\r\n"), std::string::npos) << ReadFile(list);
  // The program takes its place only once the list is in place: wait for it as for the list.
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(saved).find("Peripheral mySer1 As ServoStriderA @ 3\r\n") != std::string::npos; },
                        kWindowLimit))
      << ReadFile(saved);
  session_.Screenshot(Name() + "_saved");
}

// Each command of the offsets dialog that shows the "Please Wait" box shows it
// above the dialog, where the user sees it, and closes it when done. The
// stacking orders are recorded as they change, so a box of a moment counts.
TEST_F(EditorDesktopTest, TheOffsetsCommandsRunUnderABoxAboveTheDialog) {
  // Offsets as the dialog's Save To File writes them, -8 on every channel.
  const std::string offsets = session_.Home() + "trim.otxt";
  {
    std::ofstream file(offsets);
    file << "[ID]\r\nSignature=OFFSET\r\n";
    for (const char* module : {"M1", "M2"}) {
      file << "[" << module << "]\r\n";
      for (int ch = 0; ch < 16; ++ch) file << "ch" << (ch < 10 ? "0" : "") << ch << "=  -8\r\n";
    }
  }
  StartEditor();
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
  // A channel in use, so that the commands have something to send.
  ClickIn(*sheet_, kChannel0X, kChannel0Y);
  ClickIn(*sheet_, kAdjustOffsetX, kAdjustOffsetY);
  const std::optional<WindowId> dialog = session_.WaitForWindow(kOffsetsDialog, kWindowLimit);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
  ASSERT_TRUE(session_.WatchStacking());

  struct Command {
    const char* name;
    int x, y;
    bool asksForAFile;
    const char* sent;  // what the board notes once the command reached it
  };
  const Command commands[] = {
      {"Clear All", kClearAllX, kClearAllY, false, " channel 0 offset 0"},
      {"Save to Module", kSaveToModuleX, kSaveToModuleY, false, " saves its offsets"},
      {"Load From File", kLoadFromFileX, kLoadFromFileY, true, " channel 0 offset -8"},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    const std::size_t sentBefore = LogCount(c.sent);
    std::size_t from = 0;
    if (c.asksForAFile) {
      ClickIn(*dialog, c.x, c.y);
      const std::optional<WindowId> open = session_.WaitForWindow(kOpenDialog, kWindowLimit);
      ASSERT_TRUE(open);
      ASSERT_TRUE(session_.Activate(*open));
      ASSERT_TRUE(session_.Type(offsets));
      from = session_.StackingHistory().size();
      ASSERT_TRUE(session_.Key("Return"));
    } else {
      from = session_.StackingHistory().size();
      ClickIn(*dialog, c.x, c.y);
    }
    ASSERT_TRUE(WaitUntil([&] { return LogCount(c.sent) > sentBefore; }, kWindowLimit)) << ReadFile(boardLog_);
    ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
    const std::vector<std::pair<WindowId, bool>> came = session_.CameAbove(*dialog, from);
    ASSERT_FALSE(came.empty()) << "no box came";
    for (const auto& [window, above] : came) EXPECT_TRUE(above) << window << " came under the dialog";
    EXPECT_TRUE(session_.FindWindows(kErrorBox).empty()) << "the link failed";
  }
  session_.Screenshot(Name() + "_done");
}

// Play, then Stop: the stop image takes the board. Afterwards the frame page
// links again at the next request: a click on a channel's arrow moves the
// servo and Module Save stores the frame, under a box above the sheet.
TEST_F(EditorDesktopTest, AfterPlayAndStopPosesMoveTheServosAndModuleSaveStores) {
  ASSERT_NO_FATAL_FAILURE(OpenContinuousPage());
  std::size_t before = Downloads();
  ClickIn(*sheet_, kPlayX, kPlayY);
  SaveAs(session_.Home() + "walk.brb");
  ASSERT_TRUE(session_.WaitForWindow(kIde, kWindowLimit)) << "the IDE did not start";
  ASSERT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit)) << ReadFile(boardLog_);

  const char kReleased[] = "servo stop image: every channel released";
  const std::size_t releasedBefore = LogCount(kReleased);
  ClickIn(*sheet_, kStopX, kStopY);
  ASSERT_TRUE(WaitUntil([&] { return LogCount(kReleased) > releasedBefore; }, kWindowLimit)) << ReadFile(boardLog_);
  const std::size_t stopped = ReadFile(boardLog_).size();

  // The first request links again: the page reads the offsets and plays its frame, as at the start.
  ClickIn(*sheet_, kFramePageTabX, kFramePageTabY);
  ClickIn(*sheet_, kChannel0X, kChannel0Y);
  ASSERT_TRUE(WaitUntil([&] { return LogCount(" plays the frame", stopped) > 0; }, kWindowLimit))
      << "the servo manager did not come back\n" << ReadFile(boardLog_).substr(stopped);
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
  const std::size_t moves = LogCount(" channel 0 moves to ", stopped);
  ClickIn(*sheet_, kChannel0RightX, kChannel0Y);
  EXPECT_TRUE(WaitUntil([&] { return LogCount(" channel 0 moves to ", stopped) > moves; }, kWindowLimit))
      << "no servo moved after Stop\n" << ReadFile(boardLog_).substr(stopped);
  session_.Screenshot(Name() + "_posed");

  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
  ASSERT_TRUE(session_.WatchStacking());
  const std::size_t stores = Stores();
  const std::size_t from = session_.StackingHistory().size();
  ClickIn(*sheet_, kModuleSaveX, kModuleSaveY);
  EXPECT_TRUE(WaitUntil([&] { return Stores() > stores; }, kWindowLimit)) << ReadFile(boardLog_).substr(stopped);
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
  const std::vector<std::pair<WindowId, bool>> came = session_.CameAbove(*sheet_, from);
  ASSERT_FALSE(came.empty()) << "no box came";
  for (const auto& [window, above] : came) EXPECT_TRUE(above) << window << " came under the sheet";
  session_.Screenshot(Name() + "_stored");
  EXPECT_TRUE(session_.FindWindows(kConfirmBox).empty()) << "a box said the frame was not stored";
  EXPECT_TRUE(session_.FindWindows(kErrorBox).empty()) << "the link failed";
}

// The user replugs the board and, after the link's message, clicks a channel's
// arrow: the click links again under a wait box that takes the button's
// release, yet it is one step. A second click is the second step, and the
// reads after the connect run alone.
TEST_F(EditorDesktopTest, AnArrowClickThatLinksAgainIsOneStep) {
  StartEditor();
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
  ClickIn(*sheet_, kChannel0X, kChannel0Y);  // CH0 in use
  ASSERT_TRUE(WaitUntil([&] { return !ChannelZeroMoves().empty(); }, kWindowLimit)) << ReadFile(boardLog_);
  const int start = ChannelZeroMoves().back();

  UnplugBoard();
  ASSERT_TRUE(session_.WaitForWindow(kErrorBox, kWindowLimit)) << "no box in the pack's words";
  session_.Screenshot(Name() + "_unplugged");
  Answer(kErrorBox, "Return");
  ASSERT_TRUE(session_.WaitForNoWindow(kErrorBox, kWindowLimit));
  ASSERT_TRUE(PlugBoard());
  ClickIn(*sheet_, kChannel0RightX, kChannel0Y);
  ASSERT_TRUE(WaitUntil([&] { return LogCount(" plays the frame") > 0 || !session_.FindWindows(kConfirmBox).empty(); },
                        kWindowLimit))
      << ReadFile(boardLog_);
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
  EXPECT_TRUE(session_.FindWindows(kConfirmBox).empty()) << "a read after the connect failed";
  EXPECT_TRUE(session_.FindWindows(kErrorBox).empty()) << "the link failed";

  const std::size_t moved = ChannelZeroMoves().size();
  ClickIn(*sheet_, kChannel0RightX, kChannel0Y);
  ASSERT_TRUE(WaitUntil([&] { return ChannelZeroMoves().size() > moved; }, kWindowLimit)) << ReadFile(boardLog_);
  session_.Screenshot(Name() + "_two_clicks");
  // The servo went one step per click, and the frame played after the connect stood where the first left it.
  for (const int position : ChannelZeroMoves()) EXPECT_LE(position, start + 2) << ReadFile(boardLog_);
  EXPECT_EQ(ChannelZeroMoves().back(), start + 2) << ReadFile(boardLog_);
}

// "abc" and Return in the delay field: one message, and none when the user
// then moves about the page; Insert then works at once.
TEST_F(EditorDesktopTest, ARefusedDelayIsToldOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenContinuousPage());
  ClickIn(*sheet_, kDelayFieldX, kDelayFieldY);
  ASSERT_TRUE(session_.Key("ctrl+a"));
  ASSERT_TRUE(session_.Type("abc"));
  ASSERT_TRUE(session_.Key("Return"));
  ASSERT_TRUE(session_.WaitForWindow(kConfirmBox, kWindowLimit)) << "no message";
  session_.Screenshot(Name() + "_message");
  Answer(kConfirmBox, "Return");
  ASSERT_TRUE(session_.WaitForNoWindow(kConfirmBox, kWindowLimit)) << "a second message";
  // Leaving the field and coming back: a box now would take the Insert click.
  ClickIn(*sheet_, kItemCellX, RowY(0));
  ClickIn(*sheet_, kDelayFieldX, kDelayFieldY);
  ClickIn(*sheet_, kInsertX, kInsertY);
  const bool inserted = WaitUntil([&] {
    const std::optional<std::uint32_t> cell = session_.PixelColor(*sheet_, kDelayCellX, RowY(1));
    return cell && *cell != kDelayCellColor;
  }, kWindowLimit);
  session_.Screenshot(Name() + "_inserted");
  EXPECT_TRUE(inserted) << "Insert did not reach the page";
  EXPECT_TRUE(session_.FindWindows(kConfirmBox).empty()) << "a message for a focus change";
}

// Adjust Offset with the board gone: the link says once that it cannot start
// the servo manager, with no wait box under the message, and the dialog opens.
TEST_F(EditorDesktopTest, AdjustOffsetWithoutABoardSaysSoOnce) {
  StartEditor();
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
  UnplugBoard();
  Answer(kErrorBox, "Return");
  ASSERT_TRUE(session_.WaitForNoWindow(kErrorBox, kWindowLimit));
  ClickIn(*sheet_, kAdjustOffsetX, kAdjustOffsetY);
  const std::optional<WindowId> message = session_.WaitForWindow(kConfirmBox, kWindowLimit);
  ASSERT_TRUE(message);
  session_.Screenshot(Name() + "_message");
  EXPECT_TRUE(session_.FindWindows(kWaitBox).empty()) << "the message stands over a wait box";
  ASSERT_TRUE(session_.Activate(*message));
  ASSERT_TRUE(session_.Key("Return"));
  ASSERT_TRUE(WaitUntil([&] {
    return !session_.FindWindows(kOffsetsDialog).empty() || session_.FindWindows(kConfirmBox) != std::vector{*message};
  }, kWindowLimit));
  EXPECT_TRUE(WaitUntil([&] { return !session_.FindWindows(kOffsetsDialog).empty(); }, kWindowLimit));
  EXPECT_TRUE(session_.FindWindows(kConfirmBox).empty()) << "a second message";
  session_.Screenshot(Name() + "_dialog");
  const std::optional<WindowId> dialog = session_.WaitForWindow(kOffsetsDialog, kWindowLimit);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(session_.Activate(*dialog));
  ASSERT_TRUE(session_.Key("Escape"));
  EXPECT_TRUE(session_.WaitForNoWindow(kOffsetsDialog, kWindowLimit));
  EXPECT_TRUE(session_.FindWindows(kConfirmBox).empty()) << "a message after the dialog";
}

}  // namespace
}  // namespace motion
