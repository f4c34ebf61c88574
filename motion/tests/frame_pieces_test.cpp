// The frame number dialog's bounds and the position bar's scroll codes.
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "frame/editor_state.h"
#include "frame/frame_id_dialog.h"
#include "frame/frame_requests.h"
#include "frame/my_scroll_bar.h"
#include "common/resource_pack.h"
#include "motion_fixture.h"

namespace motion {
namespace {

// One dialog case: the two module versions from which LargestFrameId derives the bound, the text
// typed into the number edit, and whether OK is expected to accept it.
struct BoundCase {
  int version0, version1;
  const char* typed;
  bool accepted;
};

// Per the cases, versions 50/50 and 60/60 bound the number at 249, so 249 passes and 250 fails.
// Versions 44/50 and 30/30 bound it at 119. Negative numbers, letters and empty text are refused
// the same way as numbers past the bound.
TEST(FrameIdDialog, AcceptsOnlyNumbersTheModulesHold) {
  const BoundCase cases[] = {
      {50, 50, "249", true},  {50, 50, "250", false}, {50, 50, "-1", false}, {50, 50, "0", true},
      {44, 50, "119", true},  {44, 50, "120", false}, {30, 30, "119", true}, {30, 30, "120", false},
      // One byte carries the number, so even the newest modules stop at 249.
      {60, 60, "249", true},  {60, 60, "250", false}, {60, 60, "2449", false},
      {50, 50, "abc", false}, {50, 50, "", false},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " at versions " + std::to_string(c.version0) + "/" + std::to_string(c.version1));
    // A fresh program folder for each case, so the prompt record starts empty and the count
    // checked below covers only this case's click.
    test::ProgramFolderFixture folder;
    CFrameID dlg(7, nullptr, LargestFrameId(c.version0, c.version1));
    EXPECT_EQ(dlg.windowTitle(), "Frame ID");
    EXPECT_EQ(dlg.NumberEdit()->text(), "7");
    dlg.NumberEdit()->setText(QString::fromLatin1(c.typed));
    // The button with object name "1" acts as OK, and "2" acts as Cancel in the test below; each
    // click closes the dialog with its result.
    dlg.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
    // A refusal shows exactly one prompt. An accepted number shows none.
    EXPECT_EQ(folder.prompts.prompts->shown.size(), c.accepted ? 0u : 1u);
    // An accepted text must come back as its int value, e.g. "0" gives 0. A refused one leaves the
    // preset 7 in place.
    EXPECT_EQ(dlg.Number(), c.accepted ? QString::fromLatin1(c.typed).toInt() : 7);
  }
}

// The refusal names the bound the dialog checks, in the pack's words when it is there.
TEST(FrameIdDialog, TheRefusalNamesTheBoundItChecks) {
  // Four runs: without and with the installed pack, each at the two bounds the first test derives,
  // 119 and 249.
  for (const bool pack : {false, true}) {
    for (const int largest : {119, 249}) {
      test::ProgramFolderFixture folder;
      if (pack) {
        folder.AddPack();
        // The pack must be installed before the dialog is built, since the refusal is expected in
        // the pack's wording.
        ASSERT_TRUE(InstallResourcePack(folder.Path()));
      }
      CFrameID dlg(0, nullptr, largest);
      // One past the bound, e.g. 120 when largest is 119, is the smallest number that must be
      // refused.
      dlg.NumberEdit()->setText(QString::number(largest + 1));
      dlg.findChild<QPushButton*>("1")->click();
      ASSERT_EQ(folder.prompts.prompts->shown.size(), 1u);
      // Both wordings put the bound itself, not the typed number, into %1.
      EXPECT_EQ(folder.prompts.prompts->shown[0].text,
                pack ? QString::fromUtf8("帧编号的范围是 0 到 %1").arg(largest)
                     : QStringLiteral("The frame number must be between 0 and %1.").arg(largest));
    }
  }
}

// "12" lies within the bound of 119, yet Cancel rejects the dialog and Number() still reports the
// preset 3.
TEST(FrameIdDialog, CancelKeepsThePresetNumber) {
  test::ProgramFolderFixture folder;
  CFrameID dlg(3, nullptr, 119);
  dlg.NumberEdit()->setText("12");
  dlg.findChild<QPushButton*>("2")->click();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(dlg.Number(), 3);
}

// Values outside the signed byte range are clamped to its ends: 300 reads back as 127 and -129 as
// -128, while -5 is kept as it is.
TEST(ServoOffsetTable, HoldsOffsetsInOneSignedByte) {
  ServoOffsetTable table;
  table.Set(1, 15, 300);
  table.Set(0, 0, -129);
  table.Set(0, 1, -5);
  EXPECT_EQ(table.At(1, 15), 127);
  EXPECT_EQ(table.At(0, 0), -128);
  EXPECT_EQ(table.At(0, 1), -5);
}

// A bar with an owner that only records what it was told.
class ScrollBarTest : public ::testing::Test {
 protected:
  // The range 800..2200 with the value at 1500 leaves room to move either way, so a bar that moved
  // itself would show a value other than 1500. show() gives the style real geometry for the mouse
  // tests.
  ScrollBarTest() {
    bar.setRange(800, 2200);
    bar.setValue(1500);
    bar.resize(300, 20);
    bar.show();
    // Each Scrolled signal appends its code and thumb position in order; the bar pointer is
    // ignored.
    QObject::connect(&bar, &CMyScrollBar::Scrolled, [this](int code, int thumb, CMyScrollBar*) {
      codes.push_back(code);
      thumbs.push_back(thumb);
    });
  }
  // Fills a slider option from the bar's current state, so the style returns the same rectangle it
  // uses for that part; the tests click or press at its centre.
  QRect Part(QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    // Horizontal matches the 300 by 20 size set above.
    option.orientation = Qt::Horizontal;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
  }

  CMyScrollBar bar;
  // Both vectors grow by one entry per Scrolled signal, so an index into codes also indexes the
  // matching thumb.
  std::vector<int> codes, thumbs;
};

TEST_F(ScrollBarTest, ClicksReportTheirCodeAndLeaveTheBarToItsOwner) {
  struct Click {
    QStyle::SubControl part;
    int code;
  };
  // Each arrow and page area is paired with the code its click must report.
  const Click clicks[] = {{QStyle::SC_ScrollBarAddLine, scroll::kLineRight},
                          {QStyle::SC_ScrollBarSubLine, scroll::kLineLeft},
                          {QStyle::SC_ScrollBarAddPage, scroll::kPageRight},
                          {QStyle::SC_ScrollBarSubPage, scroll::kPageLeft}};
  for (const Click& c : clicks) {
    // Cleared per click, so each expectation sees only that click's signals.
    codes.clear();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, Part(c.part).center());
    // The code is followed by kEndScroll, and the value staying at 1500 shows that the bar only
    // reports the request and leaves moving to its owner.
    EXPECT_EQ(codes, (std::vector<int>{c.code, scroll::kEndScroll})) << c.code;
    EXPECT_EQ(bar.value(), 1500);
  }
}

TEST_F(ScrollBarTest, AStepThatRepeatsWhileItsOwnerWaitsIsDropped) {
  // The owner handles events while it waits for the robot; the arrow's repeat fires meanwhile.
  QObject::connect(&bar, &CMyScrollBar::Scrolled, [this](int code, int, CMyScrollBar*) {
    // This handler runs after the fixture's recorder and re-triggers the same step while the first
    // Scrolled emission is still being handled, as an owner that handles events during its wait
    // would. The nested step must emit nothing, leaving only one kLineRight and no kEndScroll.
    if (code == scroll::kLineRight) bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  });
  bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(codes, std::vector<int>{scroll::kLineRight});
  EXPECT_EQ(bar.value(), 1500);
}

// The step's owner shows a modal box (a connect's wait box): the box takes the
// button's release, yet the press ends with the step and the arrow does not repeat.
TEST_F(ScrollBarTest, AStepThatShowsAModalBoxEndsItsPress) {
  QObject::connect(&bar, &CMyScrollBar::Scrolled, [](int code, int, CMyScrollBar*) {
    if (code != scroll::kLineRight) return;
    // Only the right arrow's code opens the box; processEvents lets it show while the press is
    // still being handled.
    QDialog box;
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QCoreApplication::processEvents();
  });
  // The press is never released here, yet kEndScroll must already have been emitted and no repeat
  // must be running.
  QTest::mousePress(&bar, Qt::LeftButton, {}, Part(QStyle::SC_ScrollBarAddLine).center());
  EXPECT_FALSE(bar.Repeating());
  EXPECT_EQ(codes, (std::vector<int>{scroll::kLineRight, scroll::kEndScroll}));
  // A press with no box repeats while it is held, as a bar does.
  codes.clear();
  // The left arrow opens no box, so this press repeats until the release below, which then ends it
  // with kEndScroll.
  QTest::mousePress(&bar, Qt::LeftButton, {}, Part(QStyle::SC_ScrollBarSubLine).center());
  EXPECT_TRUE(bar.Repeating());
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, Part(QStyle::SC_ScrollBarSubLine).center());
  EXPECT_EQ(codes, (std::vector<int>{scroll::kLineLeft, scroll::kEndScroll}));
}

TEST_F(ScrollBarTest, ADragTracksAndReportsThePositionOnRelease) {
  // The thumb is dragged 40 pixels toward the maximum. Every code before the last two must be
  // kThumbTrack, followed by kThumbPosition and kEndScroll, so at least three codes in all.
  const QPoint from = Part(QStyle::SC_ScrollBarSlider).center();
  QTest::mousePress(&bar, Qt::LeftButton, {}, from);
  QTest::mouseMove(&bar, from + QPoint(40, 0));
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, from + QPoint(40, 0));
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[codes.size() - 2], scroll::kThumbPosition);
  EXPECT_EQ(codes.back(), scroll::kEndScroll);
  for (size_t i = 0; i + 2 < codes.size(); ++i) EXPECT_EQ(codes[i], scroll::kThumbTrack);
  // The position reported with kThumbPosition is past the starting 1500 because the drag went
  // right.
  EXPECT_GT(thumbs[codes.size() - 2], 1500);
}

}  // namespace
}  // namespace motion

namespace motion {
namespace {

// The items of a request as (count, first bytes) pairs, for comparing layouts.
std::vector<std::vector<int>> Layout(const std::vector<LinkItem>& items) {
  std::vector<std::vector<int>> out;
  // Only the first count bytes of each item are kept, so bytes past count never affect a
  // comparison.
  for (const LinkItem& item : items) out.emplace_back(item.data.begin(), item.data.begin() + item.count);
  return out;
}

// Module 0 has channels 0 and 2 enabled in speed mode, at position 0x0600 plus the channel number
// and speed 0x0102. Module 1 has channel 5 enabled in full mode at position 1000. Every other row
// keeps FrameModel's defaults.
FrameModel TwoChannelsInSpeedMode() {
  FrameModel model;
  for (int c : {0, 2}) {
    FrameRow& row = model.rows[0][c];
    row.enabled = 1;
    row.mode = kModeSpeed;
    row.position = 0x0600 + c;
    row.speed = 0x0102;
    row.time = 0x7777;  // not the value of a speed-mode row
  }
  model.rows[1][5].enabled = 1;
  model.rows[1][5].mode = kModeFull;
  model.rows[1][5].position = 1000;
  return model;
}

// The expected layout is a header {7, 0, 5, 0}, where 7 is the frame number passed, then a zero
// item, then one item of one byte per channel. An enabled speed channel's byte is 1 and is
// followed by position then speed, low byte first. For channel 0 that gives 0x00, 0x06, 0x02,
// 0x01. A channel that is not enabled is just {3}.
TEST(FrameRequests, StoreCarriesEnabledChannelsAndByteThreeForTheRest) {
  FrameModel model = TwoChannelsInSpeedMode();
  std::vector<std::vector<int>> expected = {{7, 0, 5, 0}, {0, 0, 0, 0}, {1}, {0x00, 0x06, 0x02, 0x01}, {3},
                                            {1}, {0x02, 0x06, 0x02, 0x01}};
  // Channels 3 to 15 of module 0 are off, so each adds only {3}; channel 1 is the {3} already
  // listed.
  for (int c = 3; c < 16; ++c) expected.push_back({3});
  EXPECT_EQ(Layout(StoreFrameRequest(model, 7)), expected);  // module 1 not in use: module 0 alone

  model.module1InUse = 1;
  const auto both = Layout(StoreFrameRequest(model, 7));
  // Module 1's block adds 19 items: its header, its zero item, 15 single {3} items, and channel
  // 5's flag plus its four bytes.
  ASSERT_EQ(both.size(), expected.size() + 19u);
  EXPECT_EQ(both[expected.size()], (std::vector<int>{7, 1, 5, 0}));
  // A full-speed channel goes with the value 0.
  EXPECT_EQ(both[expected.size() + 2 + 5], (std::vector<int>{2}));
  // The header and zero item take the block's first two items and channels 0 to 4 the next five,
  // so channel 5's flag is at +2+5. 1000 is 0x03E8, sent low byte first as 0xE8, 0x03, with a zero
  // value after.
  EXPECT_EQ(both[expected.size() + 2 + 6], (std::vector<int>{0xE8, 0x03, 0, 0}));
}

TEST(FrameRequests, ModuleFramesMovesAndTheirSequenceBytes) {
  FrameModel model = TwoChannelsInSpeedMode();
  EXPECT_EQ(FrameSequence(0, false), 1);
  EXPECT_EQ(FrameSequence(0, true), 0);
  EXPECT_EQ(FrameSequence(1, true), 2);
  // ModuleFrameRequest for module 1 and frame 2 starts with the header {2, 1, 4, 0}.
  EXPECT_EQ(Layout(ModuleFrameRequest(model, 1, 2))[0], (std::vector<int>{2, 1, 4, 0}));

  model.rows[0][2].mode = kModeTime;
  // Once channel 2 is in time mode, its single move carries the row's time 0x7777 instead of the
  // speed 0x0102 that speed mode sends.
  EXPECT_EQ(Layout(MoveChannelRequest(model, 0, 2)), (std::vector<std::vector<int>>{{2, 0, 0, 0}, {0x02, 0x06, 0x77, 0x77}}));

  // kAllRow's row drives MoveAllRequest. Full mode at 1500 (0x05DC) sends 0xDC, 0x05 and a zero
  // value, then the two-byte item {0x05, 0x80}.
  FrameRow& all = model.rows[0][kAllRow];
  all.mode = kModeFull;
  all.position = 1500;
  model.rows[0][15].enabled = 1;
  EXPECT_EQ(Layout(MoveAllRequest(model, 0)),
            (std::vector<std::vector<int>>{{2, 0, 3, 0}, {0xDC, 0x05, 0, 0}, {0x05, 0x80}}));
}

// Whatever a row holds (a typed position not yet taken back, a value set
// elsewhere), no request carries a position outside its module's limits, nor
// a speed or time other than the nearest of 0..65535, to the servos.
TEST(FrameRequests, NoRequestCarriesAValuePastItsRange) {
  // Per the checks below, module 0 is limited to 900..2100 and module 1 to 1000..2000. The global
  // is reset at the end of the test.
  PositionLimits() = KitPositionLimits{{900, 1000}, {2100, 2000}};
  // Positions on and past each limit and at both int extremes, and values just outside 0..65535
  // and at the extremes.
  const int positions[] = {-1, 0, 899, 999, 2101, 65536, INT32_MAX, INT32_MIN};
  const int values[] = {-1, 65536, INT32_MAX, INT32_MIN};
  // Where the position items lie: after the header, or after the header and
  // the zero item of each module, every second item.
  std::vector<std::size_t> oneModule, twoModules;
  // Channel c's flag item is at 2 + 2c after the header and zero item, and its position item
  // follows at 3 + 2c. Module 1's block in a store begins 2 + 2 * kChannels items later.
  for (int c = 0; c < kChannels; ++c) {
    oneModule.push_back(3 + 2 * c);
    twoModules.push_back(3 + 2 * c);
  }
  for (int c = 0; c < kChannels; ++c) twoModules.push_back(2 + 2 * kChannels + 3 + 2 * c);
  for (const int position : positions) {
    for (const int value : values) {
      SCOPED_TRACE(testing::Message() << "position " << position << ", speed or time " << value);
      FrameModel model;
      model.module1InUse = 1;
      // Every row of both modules is enabled in time mode, with the out-of-range position and the
      // same value in both value fields.
      for (auto& module : model.rows)
        for (FrameRow& row : module) row = FrameRow{1, position, kModeTime, value, value};
      const struct {
        const char* what;
        std::vector<LinkItem> items;
        std::vector<std::size_t> at;
      } sent[] = {
          {"store", StoreFrameRequest(model, 3), twoModules},   {"frame 0", ModuleFrameRequest(model, 0, 0), oneModule},
          {"frame 1", ModuleFrameRequest(model, 1, 2), oneModule}, {"channel 0", MoveChannelRequest(model, 0, 4), {1}},
          {"channel 1", MoveChannelRequest(model, 1, 15), {1}},  {"all 0", MoveAllRequest(model, 0), {1}},
          {"all 1", MoveAllRequest(model, 1), {1}},
      };
      for (const auto& s : sent) {
        for (std::size_t k = 0; k < s.at.size(); ++k) {
          ASSERT_LT(s.at[k], s.items.size()) << s.what;
          const LinkItem& item = s.items[s.at[k]];
          ASSERT_EQ(item.count, 4) << s.what;
          // Requests named with a trailing '1' target module 1, and in the store every entry from
          // kChannels on lies in module 1's block.
          const int module = std::string_view(s.what).ends_with('1') || k >= kChannels ? 1 : 0;
          const int lowest = PositionLimits().lowest[module];
          // Keeping highest at least lowest gives std::clamp a valid range even for limits whose
          // highest is below their lowest.
          const int highest = std::max(lowest, PositionLimits().highest[module]);
          // The position is read back little-endian from bytes 0 and 1 and the value from bytes 2
          // and 3, e.g. position 65536 must come back as the module's highest.
          EXPECT_EQ(item.data[0] | (item.data[1] << 8), std::clamp(position, lowest, highest)) << s.what;
          EXPECT_EQ(item.data[2] | (item.data[3] << 8), std::clamp(value, 0, 65535)) << s.what;
        }
      }
    }
  }
  // Resets the shared limits so later tests see the defaults.
  PositionLimits() = KitPositionLimits{};
}

TEST(FrameRequests, StoredChannelsDecodeModePositionAndValue) {
  LinkItem items[32];
  items[6].data[0] = 0;
  items[7].data = {0x2C, 0x01, 0x2C, 0x01};
  // For channel 3 the mode comes from the first byte of items[6]. Position and value come from
  // items[7], low byte first, so 0x2C, 0x01 gives 0x012C = 300 for each.
  const StoredChannel c = DecodeStoredChannel(items, 3);
  EXPECT_EQ(c.mode, 0);
  EXPECT_EQ(c.position, 300);
  EXPECT_EQ(c.value, 300);
}

}  // namespace
}  // namespace motion
