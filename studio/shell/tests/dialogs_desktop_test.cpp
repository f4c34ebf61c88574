// The IDE's dialogs on a real X server with real input: the toolbar
// customizing, the filtered line field of Go To Line fed by a dead key, the
// printer dialogs, and Return in the Download dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "desktop_session.h"

namespace desktop::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kWindowLimit = 20s;
constexpr char kFrameTitle[] = "^BrisBASIC Studio$";
// Places from the frame's top left corner at the size it first opens with (1024 x 720).
struct Point {
  int x, y;
};
constexpr Point kText{380, 300};
constexpr Point kStandardCustomize{370, 35};  // the Standard toolbar's customize button
// In the Customize dialog, from its top left corner.
constexpr Point kEditToolbarRow{48, 54};
constexpr Point kFindNextRow{295, 54};  // the second entry's text
constexpr Point kReset{357, 368};
constexpr Point kToolbarName{100, 339};  // the name field for a new toolbar
constexpr Point kHelpStatementsLink{106, 66};  // "Statements" in the help page's contents
constexpr Point kTabSizeField{245, 297};       // Preference Setup's Tab Size field, from the dialog's corner
constexpr Point kTerminalTab{252, 24};         // and its Terminal Window tab
constexpr Point kBuildMenu{140, 10};           // the "Build" title in the frame's menu bar
constexpr Point kDownloadPathField{268, 50};   // the Download dialog's file field, from its corner
constexpr char kEditDefault[] =
    "57636,57640,57641,32782,32784,0,32799,32798,32915,32919,0,32770,0,32775,32949,32802,32838,32832,32835,0,32829,"
    "57651,57652,57650";

class DialogsDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.Ready()) << session_.Error();
    source_ = session_.Root() + "tmp/lines.brb";
    std::ofstream out(source_);
    for (int i = 1; i <= 30; ++i) out << "PRINT " << i << "\r\n";
    out.close();
    ASSERT_GT(session_.Start("ide", {std::string(STAGE_DIR) + "/BrisStudio2", source_}), 0);
    const std::optional<WindowId> frame = session_.WaitForWindow(kFrameTitle, kStartLimit);
    ASSERT_TRUE(frame) << ReadFile(session_.LogOf("ide"));
    frame_ = *frame;
    ASSERT_TRUE(session_.Activate(frame_));
  }
  std::string Settings() const { return ReadFile(session_.Root() + "config/Brisvane/BrisBASIC Studio2.ini"); }
  // Tools > Preference... from the frame's keys; the dialog, active, or none (with a shot).
  std::optional<WindowId> OpenPreferenceSetup() {
    if (!session_.Activate(frame_) || !session_.Key("alt+t") || !session_.Key("Down") || !session_.Key("Return"))
      return std::nullopt;
    const std::optional<WindowId> dialog = session_.WaitForWindow("^Preference Setup$", kWindowLimit);
    if (!dialog) {
      session_.Screenshot("preference_none");
      return std::nullopt;
    }
    if (!session_.Activate(*dialog)) return std::nullopt;
    return dialog;
  }

  DesktopSession session_{{DESKTOP_SHOTS}};
  std::string source_;
  WindowId frame_ = 0;
};

// The Edit toolbar's buttons as the settings keep them.
std::string EditButtons(const std::string& settings) {
  const std::string key = "Buttons 32839=";
  const std::size_t at = settings.find(key);
  if (at == std::string::npos) return {};
  const std::size_t end = settings.find('\n', at);
  std::string buttons = settings.substr(at + key.size(), end - at - key.size());
  if (!buttons.empty() && buttons.back() == '\r') buttons.pop_back();
  return buttons;
}

// A button taken off the Edit toolbar (Find Next: F3, in no menu) comes back
// through the dialog, and Reset gives the bar its own buttons.
TEST_F(DialogsDesktopTest, AButtonTakenOffComesBackAndResetRestoresTheBar) {
  // Opens the dialog from the Standard toolbar, picks the Edit toolbar, and in its
  // button list does `act`; Escape closes the dialog, which keeps the layout.
  auto customize = [&](const std::string& shot, const std::function<void(WindowId)>& act) {
    ASSERT_TRUE(session_.Activate(frame_));
    ASSERT_TRUE(session_.Click(frame_, kStandardCustomize.x, kStandardCustomize.y));
    const std::optional<WindowId> dialog = session_.WaitForWindow("^Customize$", kWindowLimit);
    ASSERT_TRUE(dialog) << session_.Screenshot(shot + "_no_dialog");
    ASSERT_TRUE(session_.Click(*dialog, kEditToolbarRow.x, kEditToolbarRow.y));
    act(*dialog);
    session_.Screenshot(shot);
    ASSERT_TRUE(session_.Key("Escape"));
    ASSERT_TRUE(session_.WaitForNoWindow("^Customize$", kWindowLimit));
  };
  // A click on an entry's text gives the list the keys; Space checks or clears the entry in front.
  // Find Next stands second on the bar; taken off, it is the tenth entry from the end of the
  // list (after it come the commands that only keys and the tab menus reach).
  auto clearFindNext = [&](WindowId dialog) {
    ASSERT_TRUE(session_.Click(dialog, kFindNextRow.x, kFindNextRow.y));
    ASSERT_TRUE(session_.Key("space"));
  };
  auto checkFindNext = [&](WindowId dialog) {
    ASSERT_TRUE(session_.Click(dialog, kFindNextRow.x, kFindNextRow.y));
    ASSERT_TRUE(session_.Key("End"));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(session_.Key("Up"));
    ASSERT_TRUE(session_.Key("space"));
  };
  // The dialog saves the layout once its window is gone, a key at a time: each check waits for its key.
  const auto hasFindNext = [&] { return EditButtons(Settings()).find("57640") != std::string::npos; };
  customize("customize_find_next_off", clearFindNext);
  EXPECT_TRUE(WaitUntil([&] { return !EditButtons(Settings()).empty() && !hasFindNext(); }, 10s)) << Settings();

  customize("customize_find_next_back", checkFindNext);
  EXPECT_TRUE(WaitUntil(hasFindNext, 10s)) << EditButtons(Settings());
  EXPECT_NE(EditButtons(Settings()), kEditDefault);  // back, at the end of the bar

  customize("customize_reset", [&](WindowId dialog) { ASSERT_TRUE(session_.Click(dialog, kReset.x, kReset.y)); });
  EXPECT_TRUE(WaitUntil([&] { return EditButtons(Settings()) == kEditDefault; }, 10s)) << EditButtons(Settings());
}

// The user toolbars as the settings keep them: their ids, empty when there are none.
std::string UserToolbars(const std::string& settings) {
  const std::string key = "User Toolbars=";
  const std::size_t at = settings.find(key);
  if (at == std::string::npos) return "missing";
  std::string bars = settings.substr(at + key.size(), settings.find('\n', at) - at - key.size());
  if (!bars.empty() && bars.back() == '\r') bars.pop_back();
  return bars;
}

// Return closes the Customize dialog wherever the keys stand in it, and makes
// no toolbar: the dialog closes and the settings hold no user toolbar.
TEST_F(DialogsDesktopTest, ReturnClosesTheCustomizeDialogAndMakesNoToolbar) {
  const struct {
    const char* name;
    std::optional<Point> click;  // none: the keys stay where the dialog put them
  } places[] = {{"opened", std::nullopt}, {"toolbar_list", kEditToolbarRow},
                {"name_field", kToolbarName}, {"button_list", kFindNextRow}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    ASSERT_TRUE(session_.Activate(frame_));
    ASSERT_TRUE(session_.Click(frame_, kStandardCustomize.x, kStandardCustomize.y));
    const std::optional<WindowId> dialog = session_.WaitForWindow("^Customize$", kWindowLimit);
    ASSERT_TRUE(dialog) << session_.Screenshot(std::string("customize_return_none_") + place.name);
    ASSERT_TRUE(session_.Activate(*dialog));
    if (place.click) {
      ASSERT_TRUE(session_.Click(*dialog, place.click->x, place.click->y));
    }
    ASSERT_TRUE(session_.Key("Return"));
    const bool closed = session_.WaitForNoWindow("^Customize$", kWindowLimit);
    session_.Screenshot(std::string("customize_return_") + place.name);
    if (!closed) session_.Key("Escape");
    ASSERT_TRUE(closed) << "Return left the dialog open";
    EXPECT_TRUE(WaitUntil([&] { return UserToolbars(Settings()) != "missing"; }, 10s)) << Settings();
    EXPECT_EQ(UserToolbars(Settings()), "") << Settings();
  }
}

// Go To Line takes digits only, also when a dead key composes a letter.
TEST_F(DialogsDesktopTest, GoToLineRefusesAComposedLetter) {
  ASSERT_TRUE(session_.Click(frame_, kText.x, kText.y));
  ASSERT_TRUE(session_.Key("ctrl+g"));
  const std::optional<WindowId> dialog = session_.WaitForWindow("^Go To Line$", kWindowLimit);
  ASSERT_TRUE(dialog) << session_.Screenshot("goto_no_dialog");
  ASSERT_TRUE(session_.Activate(*dialog));
  ASSERT_TRUE(session_.Type("1"));
  ASSERT_TRUE(session_.Key("dead_acute"));
  ASSERT_TRUE(session_.Key("e"));
  ASSERT_TRUE(session_.Key("dead_diaeresis"));
  ASSERT_TRUE(session_.Key("a"));
  ASSERT_TRUE(session_.Type("2"));
  session_.Screenshot("goto_line_composed");
  ASSERT_TRUE(session_.Key("Return"));
  ASSERT_TRUE(session_.WaitForNoWindow("^Go To Line$", kWindowLimit));
  // The caret went to line 12: what is typed now lands there.
  ASSERT_TRUE(session_.Activate(frame_));
  ASSERT_TRUE(session_.Key("Home"));
  ASSERT_TRUE(session_.Type("' here "));
  session_.Screenshot("goto_line_typed");
  ASSERT_TRUE(session_.Key("ctrl+s"));
  EXPECT_TRUE(WaitForText(source_, "' here PRINT 12\r\n", 10s)) << ReadFile(source_);
}

// Print Setup chooses printer and page with OK and Cancel; the printer font
// dialog lists fixed-pitch faces. Both are looked at in their shots.
TEST_F(DialogsDesktopTest, PrintSetupAndPrinterFontDialogs) {
  ASSERT_TRUE(session_.Click(frame_, kText.x, kText.y));
  ASSERT_TRUE(session_.Key("alt+f"));
  ASSERT_TRUE(session_.Key("r"));  // "P&rint Setup..."
  const std::optional<WindowId> setup = session_.WaitForWindow("^Print Setup$", kWindowLimit);
  ASSERT_TRUE(setup) << session_.Screenshot("print_setup_none");
  session_.Screenshot("print_setup");
  ASSERT_TRUE(session_.Activate(*setup));
  ASSERT_TRUE(session_.Key("Return"));  // OK
  EXPECT_TRUE(session_.WaitForNoWindow("^Print Setup$", kWindowLimit)) << session_.Screenshot("print_setup_stays");

  ASSERT_TRUE(session_.Activate(frame_));
  ASSERT_TRUE(session_.Key("alt+t"));
  ASSERT_TRUE(session_.Key("Return"));  // "Print Fonts Setting..."
  const std::optional<WindowId> fonts = session_.WaitForWindow("^Printer Font Setup$", kWindowLimit);
  ASSERT_TRUE(fonts) << session_.Screenshot("printer_font_none");
  session_.Screenshot("printer_font");
  ASSERT_TRUE(session_.Activate(*fonts));
  ASSERT_TRUE(session_.Key("Escape"));
  EXPECT_TRUE(session_.WaitForNoWindow("^Printer Font Setup$", kWindowLimit));
}

// The printer font's size as the settings keep it, in tenths of a point; -1 when missing.
int PrinterFontSize(const std::string& settings) {
  const std::size_t section = settings.find("[Prt Font]");
  const std::size_t at = section == std::string::npos ? section : settings.find("\nSize=", section);
  return at == std::string::npos ? -1 : std::atoi(settings.c_str() + at + 6);
}

// The largest size the printer font dialog offers, taken with OK, is stored
// within the size setting's range, and the dialog opens at it again.
TEST_F(DialogsDesktopTest, TheLargestPrinterFontSizeOfferedIsStored) {
  for (const char* shot : {"printer_font_largest", "printer_font_again"}) {
    ASSERT_TRUE(session_.Activate(frame_));
    ASSERT_TRUE(session_.Key("alt+t"));
    ASSERT_TRUE(session_.Key("Return"));  // "Print Fonts Setting..."
    const std::optional<WindowId> fonts = session_.WaitForWindow("^Printer Font Setup$", kWindowLimit);
    ASSERT_TRUE(fonts) << session_.Screenshot(std::string(shot) + "_none");
    ASSERT_TRUE(session_.Activate(*fonts));
    ASSERT_TRUE(session_.Key("Tab"));  // from the face list to the size list
    session_.Screenshot(shot);          // as opened
    ASSERT_TRUE(session_.Key("End"));
    ASSERT_TRUE(session_.Key("Return"));
    ASSERT_TRUE(session_.WaitForNoWindow("^Printer Font Setup$", kWindowLimit));
    ASSERT_TRUE(WaitUntil([&] { return PrinterFontSize(Settings()) > 0; }, 10s)) << Settings();
    const int size = PrinterFontSize(Settings());
    EXPECT_GE(size, 50);
    EXPECT_LE(size, 300);
  }
}

// Return in Preference Setup is OK, wherever the keys are: the dialog closes
// and what OK stores is stored (the terminal numbers only OK writes).
TEST_F(DialogsDesktopTest, ReturnInPreferenceSetupIsOk) {
  // As opened, and with the keys in a page's number field.
  for (const char* place : {"opened", "tab_size_field"}) {
    SCOPED_TRACE(place);
    const std::size_t before = Settings().find("Max Line=");
    const std::optional<WindowId> dialog = OpenPreferenceSetup();
    ASSERT_TRUE(dialog);
    if (std::string(place) == "tab_size_field") {
      ASSERT_TRUE(session_.Click(*dialog, kTabSizeField.x, kTabSizeField.y));
    }
    session_.Screenshot(std::string("preference_return_") + place);
    ASSERT_TRUE(session_.Key("Return"));
    EXPECT_TRUE(session_.WaitForNoWindow("^Preference Setup$", kWindowLimit))
        << session_.Screenshot(std::string("preference_stays_") + place);
    if (before == std::string::npos) {
      EXPECT_TRUE(WaitUntil([&] { return Settings().find("Max Line=10000") != std::string::npos; }, 10s)) << Settings();
    }
    session_.Key("Escape");  // a dialog that stayed
  }
}

// A number typed past its field's range and ended with Return is kept at the
// range's end: Return presses OK on its way down, before the field sees it come up.
TEST_F(DialogsDesktopTest, ReturnAfterANumberPastItsRangeStoresTheRangesEnd) {
  const struct Case {
    const char* name;
    bool terminalPage;  // the field is the first of the Terminal Window page, else Tab Size
    const char* typed;
    const char* stored;
  } cases[] = {
      {"max_line_50", true, "50", "Max Line=100\n"},
      {"tab_size_99", false, "99", "Tab Size=10\n"},
      {"tab_size_0", false, "0", "Tab Size=1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<WindowId> dialog = OpenPreferenceSetup();
    ASSERT_TRUE(dialog);
    if (c.terminalPage) {
      ASSERT_TRUE(session_.Click(*dialog, kTerminalTab.x, kTerminalTab.y));
      ASSERT_TRUE(session_.Key("Tab"));
    } else {
      ASSERT_TRUE(session_.Click(*dialog, kTabSizeField.x, kTabSizeField.y));
    }
    ASSERT_TRUE(session_.Key("ctrl+a"));
    ASSERT_TRUE(session_.Type(c.typed));
    session_.Screenshot(std::string("preference_typed_") + c.name);
    ASSERT_TRUE(session_.Key("Return"));
    EXPECT_TRUE(session_.WaitForNoWindow("^Preference Setup$", kWindowLimit))
        << session_.Screenshot(std::string("preference_stays_") + c.name);
    const auto stored = [&] {
      std::string settings = Settings();
      std::erase(settings, '\r');
      return settings.find(c.stored) != std::string::npos;
    };
    EXPECT_TRUE(WaitUntil(stored, 10s)) << Settings();
  }
}

// F1 shows the help page in the IDE's own window, on a machine without a browser.
TEST_F(DialogsDesktopTest, F1ShowsTheHelpPage) {
  ASSERT_TRUE(session_.Click(frame_, kText.x, kText.y));
  ASSERT_TRUE(session_.Key("F1"));
  const std::optional<WindowId> help = session_.WaitForWindow("^BrisBASIC Studio2 Help$", kWindowLimit);
  ASSERT_TRUE(help) << session_.Screenshot("help_none");
  // The contents' first link leads to the statements further down.
  ASSERT_TRUE(session_.Click(*help, kHelpStatementsLink.x, kHelpStatementsLink.y));
  session_.Screenshot("help_statements");
  ASSERT_TRUE(session_.Activate(*help));  // the window manager closes the active window
  ASSERT_TRUE(session_.Key("alt+F4"));
  EXPECT_TRUE(session_.WaitForNoWindow("^BrisBASIC Studio2 Help$", kWindowLimit));
}

// Return in the Download dialog is its Close, the default button, wherever
// the keys are: as opened, and in its file field.
TEST_F(DialogsDesktopTest, ReturnClosesTheDownloadDialog) {
  for (const char* place : {"opened", "path_field"}) {
    SCOPED_TRACE(place);
    ASSERT_TRUE(session_.Activate(frame_));
    ASSERT_TRUE(session_.Click(frame_, kBuildMenu.x, kBuildMenu.y));
    ASSERT_TRUE(session_.Key("Up"));  // the menu's last item, "Download..."
    ASSERT_TRUE(session_.Key("Return"));
    const std::optional<WindowId> dialog = session_.WaitForWindow("^Download Test Dialog$", kWindowLimit);
    ASSERT_TRUE(dialog) << session_.Screenshot(std::string("download_none_") + place);
    ASSERT_TRUE(session_.Activate(*dialog));
    if (std::string(place) == "path_field") {
      ASSERT_TRUE(session_.Click(*dialog, kDownloadPathField.x, kDownloadPathField.y));
      ASSERT_TRUE(session_.Type("prog.mtp"));
    }
    session_.Screenshot(std::string("download_return_") + place);
    ASSERT_TRUE(session_.Key("Return"));
    const bool closed = session_.WaitForNoWindow("^Download Test Dialog$", kWindowLimit);
    if (!closed) session_.Key("Escape");
    ASSERT_TRUE(closed) << "Return left the dialog open";
  }
}

}  // namespace
}  // namespace desktop::testing
