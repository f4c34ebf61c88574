// The grid list control: its records per cell, the range rules of every
// operation, the colours a cell is drawn in, and the mouse on check boxes and
// the header.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "grid/x_header_ctrl.h"
#include "grid/x_list_ctrl.h"
#include "grid/x_list_delegate.h"
#include "motion_fixture.h"

namespace motion {
namespace {

class GridTest : public testing::Test {
 protected:
  // Three centred columns of 120 pixels, set up before each test.
  void SetUp() override {
    grid_.resize(400, 200);
    for (int c = 0; c < 3; ++c) grid_.InsertColumn(c, QStringLiteral("C%1").arg(c), Qt::AlignHCenter, 120);
  }
  // The point lies dx pixels from the cell's left edge, or at its middle when dx is 0, always at
  // the cell's vertical centre.
  QPoint CellPoint(int item, int column, int dx = 0) const {
    const QRect r = grid_.GetCellRect(item, column);
    return QPoint(r.left() + (dx ? dx : r.width() / 2), r.center().y());
  }
  CXListCtrl grid_;
};

TEST_F(GridTest, InsertingKeepsOneRecordPerColumnOfTheInsertion) {
  // A negative index is refused with -1, and an index past the end appends: 7 becomes 1. Inserting
  // at 1 then shifts "b" to row 2.
  EXPECT_EQ(grid_.InsertItem(-1, QStringLiteral("x")), -1);
  EXPECT_EQ(grid_.InsertItem(0, QStringLiteral("a"), QColor(Qt::red), QColor(Qt::blue)), 0);
  EXPECT_EQ(grid_.InsertItem(7, QStringLiteral("b")), 1);  // past the end appends
  EXPECT_EQ(grid_.InsertItem(1, QStringLiteral("c")), 1);
  EXPECT_EQ(grid_.GetItemText(2, 0), QStringLiteral("b"));
  const CellData* first = grid_.Model()->Cell(0, 0);
  ASSERT_NE(first, nullptr);
  // The given colours apply to column 0's record only. The other columns get the grid's default
  // window background and no check box.
  EXPECT_EQ(first->textColor, QColor(Qt::red));
  EXPECT_EQ(first->backgroundColor, QColor(Qt::blue));
  EXPECT_EQ(grid_.Model()->Cell(0, 1)->backgroundColor, grid_.Colors().window);
  EXPECT_EQ(grid_.GetCellCheck(0, 2), kNoCheckBox);

  // A column added later has texts but no records in the rows made before it.
  grid_.InsertColumn(3, QStringLiteral("late"), Qt::AlignLeft, 50);
  // Column 3 came after rows 0 to 2, so those rows hold its text but have no cell record, and a
  // check box cannot be set there. Row 3, inserted afterwards, has the record.
  EXPECT_TRUE(grid_.SetItemText(0, 3, QStringLiteral("t")));
  EXPECT_EQ(grid_.GetItemText(0, 3), QStringLiteral("t"));
  EXPECT_FALSE(grid_.SetCellCheck(0, 3, kCheckSet));
  EXPECT_EQ(grid_.GetCellCheck(0, 3), kNoCheckBox);
  EXPECT_EQ(grid_.Model()->Cell(0, 3), nullptr);
  EXPECT_EQ(grid_.InsertItem(3, QStringLiteral("d")), 3);
  EXPECT_TRUE(grid_.SetCellCheck(3, 3, kCheckSet));
  EXPECT_EQ(grid_.GetCellCheck(3, 3), kCheckSet);
}

TEST_F(GridTest, OutOfRangeCellsChangeNothing) {
  grid_.InsertItem(0, QStringLiteral("a"));
  grid_.SetItemText(0, 1, QStringLiteral("b"));
  struct Case {
    int item, column;
  };
  // One case for each way out of range: a negative or too large row, and a negative or too large
  // column with three columns. Each set must fail, the check must read kNoCheckBox, and RedrawCell
  // must simply return.
  for (const Case& c : {Case{-1, 0}, Case{1, 0}, Case{0, -1}, Case{0, 3}}) {
    SCOPED_TRACE(::testing::Message() << c.item << "," << c.column);
    EXPECT_FALSE(grid_.SetItemText(c.item, c.column, QStringLiteral("z")));
    EXPECT_FALSE(grid_.SetItemText(c.item, c.column, std::nullopt, QColor(Qt::red), {}));
    EXPECT_FALSE(grid_.SetCellCheck(c.item, c.column, kCheckSet));
    EXPECT_EQ(grid_.GetCellCheck(c.item, c.column), kNoCheckBox);
    grid_.RedrawCell(c.item, c.column);
  }
  EXPECT_FALSE(grid_.DeleteItem(1));
  EXPECT_FALSE(grid_.DeleteItem(-1));
  EXPECT_EQ(grid_.GetItemText(0, 0), QStringLiteral("a"));
  EXPECT_EQ(grid_.GetItemText(0, 1), QStringLiteral("b"));
  EXPECT_EQ(grid_.GetItemCount(), 1);
}

TEST_F(GridTest, ColoursOfMinusOneAreTheCurrentDefaults) {
  grid_.InsertItem(0, QStringLiteral("a"));
  ASSERT_TRUE(grid_.SetItemText(0, 1, QStringLiteral("x"), QColor(1, 2, 3), QColor(4, 5, 6)));
  EXPECT_EQ(grid_.Model()->Cell(0, 1)->textColor, QColor(1, 2, 3));
  // No text: the text stays, the colours go back to the defaults.
  ASSERT_TRUE(grid_.SetItemText(0, 1, std::nullopt, {}, {}));
  EXPECT_EQ(grid_.GetItemText(0, 1), QStringLiteral("x"));
  EXPECT_EQ(grid_.Model()->Cell(0, 1)->textColor, grid_.Colors().windowText);
  EXPECT_EQ(grid_.Model()->Cell(0, 1)->backgroundColor, grid_.Colors().window);
}

TEST_F(GridTest, SelectionColoursFollowFocusAndStyles) {
  const GridColors sys{QColor(1, 1, 1), QColor(2, 2, 2), QColor(3, 3, 3), QColor(4, 4, 4), QColor(5, 5, 5)};
  const CellColors own{QColor(10, 0, 0), QColor(0, 10, 0)};
  struct Case {
    bool selected, fullRow, focused, always;
    int column;
    QColor text, background;
  };
  // Traced: an unselected cell keeps its own colours. A selected full row gets the highlight pair
  // when focused. Unfocused, it gets windowText on buttonFace if the always flag is set, and its
  // own colours if not. Without full-row selection only column 0 is highlighted, and column 1
  // keeps its own colours even with the flag set.
  const Case cases[] = {
      {false, true, true, true, 1, own.text, own.background},
      {true, true, true, false, 2, sys.highlightText, sys.highlight},
      {true, true, false, true, 2, sys.windowText, sys.buttonFace},
      {true, true, false, false, 2, own.text, own.background},
      {true, false, true, false, 0, sys.highlightText, sys.highlight},
      {true, false, true, true, 1, own.text, own.background},
  };
  for (const Case& c : cases) {
    const CellColors got = GetCellColors({c.selected, c.fullRow, c.focused, c.always, c.column}, own, sys);
    EXPECT_EQ(got.text, c.text) << &c - cases;
    EXPECT_EQ(got.background, c.background) << &c - cases;
  }
}

TEST_F(GridTest, CheckBoxSquareSitsLeftOrCentred) {
  // The square is 16 pixels and keeps the cell's top. Left-aligned, it sits 9 pixels in, at 10 + 9
  // = 19. Centred in a 101-wide cell, it sits at 10 + 50 - 8 - 1 = 51.
  EXPECT_EQ(CheckBoxRect(QRect(10, 20, 100, 17), true), QRect(19, 20, 16, 16));
  // Centred: left + width / 2 - side / 2 - 1, halves rounded toward zero.
  EXPECT_EQ(CheckBoxRect(QRect(10, 20, 101, 17), false), QRect(10 + 50 - 8 - 1, 20, 16, 16));
}

TEST_F(GridTest, AClickAnywhereInACheckBoxCellTogglesItOnceAndSelectsTheRow) {
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  for (int r = 0; r < 3; ++r) {
    grid_.InsertItem(r, QString::number(r));
    grid_.SetItemText(r, 1, QStringLiteral("Frame%1").arg(r));
  }
  grid_.SetCellCheck(1, 1, kCheckClear);
  // Each checkBoxClicked signal carries the item and then the column.
  QSignalSpy clicked(&grid_, &CXListCtrl::checkBoxClicked);

  // On the text, right of the square.
  QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, CellPoint(1, 1, 100));
  EXPECT_EQ(grid_.GetCellCheck(1, 1), kCheckSet);
  EXPECT_EQ(grid_.SelectedRow(), 1);
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked[0][0].toInt(), 1);
  EXPECT_EQ(clicked[0][1].toInt(), 1);

  // A double click (press, release, double click, release) toggles once.
  const QPointF at = CellPoint(1, 1);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent event(type, at, grid_.viewport()->mapToGlobal(at), Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, {});
    QApplication::sendEvent(grid_.viewport(), &event);
  }
  EXPECT_EQ(grid_.GetCellCheck(1, 1), kCheckClear);
  EXPECT_EQ(clicked.size(), 2);

  // A cell without a box only selects; a removed box no longer toggles.
  QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, CellPoint(2, 1));
  // Column 1 of row 2 has no box, so the click only moves the selection.
  EXPECT_EQ(grid_.SelectedRow(), 2);
  ASSERT_TRUE(grid_.SetCellCheck(1, 1, kNoCheckBox));
  QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, CellPoint(1, 1));
  EXPECT_EQ(grid_.GetCellCheck(1, 1), kNoCheckBox);
  EXPECT_EQ(clicked.size(), 2);
}

TEST_F(GridTest, AHeaderClickNeitherSortsNorChangesCells) {
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  grid_.InsertItem(0, QStringLiteral("b"));
  grid_.InsertItem(1, QStringLiteral("a"));
  grid_.SetCellCheck(0, 1, kCheckSet);
  // The second click lands 130 pixels further, inside column 1's header. Neither click may reorder
  // rows, change a check or select a row.
  const int x = grid_.Header()->sectionViewportPosition(0) + 10;
  QTest::mouseClick(grid_.Header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
  QTest::mouseClick(grid_.Header()->viewport(), Qt::LeftButton, {}, QPoint(x + 130, 5));
  EXPECT_EQ(grid_.GetItemText(0, 0), QStringLiteral("b"));
  EXPECT_EQ(grid_.GetCellCheck(0, 1), kCheckSet);
  EXPECT_EQ(grid_.SelectedRow(), -1);
}

TEST_F(GridTest, DrawnCellsCarryTheirColoursAndAnEmptyGridSaysSo) {
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  test::SaveShot(&grid_, QStringLiteral("grid_empty.png"));
  QImage empty = grid_.viewport()->grab().toImage();
  // The message's text darkens some pixels of the first lines of the viewport.
  bool dark = false;
  // With no rows, the grid draws a message in windowText, found by scanning viewport rows 10 to 39
  // for that colour.
  for (int y = 10; y < 40 && !dark; ++y)
    for (int x = 0; x < empty.width() && !dark; ++x) dark = empty.pixelColor(x, y) == grid_.Colors().windowText;
  EXPECT_TRUE(dark);

  grid_.InsertItem(0, QStringLiteral("0"));
  grid_.SetItemText(0, 1, QStringLiteral("Frame3"), QColor(Qt::black), QColor(210, 221, 244));
  grid_.SetCellCheck(0, 1, kCheckSet);
  grid_.SetItemText(0, 2, QString(), QColor(Qt::black), QColor(255, 230, 162));
  grid_.SetCellCheck(0, 2, kCheckClear);
  test::SaveShot(&grid_, QStringLiteral("grid_cells.png"));
  const QImage shot = grid_.viewport()->grab().toImage();
  const QRect cell1 = grid_.GetCellRect(0, 1);
  const QRect box = CheckBoxRect(cell1, true);
  // A pixel 3 in from the cell's right edge shows the cell's background. The square's left edge
  // shows the border colour. The pixel 6 right and 7 down inside it shows the mark when set, and
  // the window colour in the cleared box.
  EXPECT_EQ(shot.pixelColor(cell1.right() - 3, cell1.center().y()), QColor(210, 221, 244));
  EXPECT_EQ(shot.pixelColor(box.left(), box.center().y()), kCheckBorderColor);
  EXPECT_EQ(shot.pixelColor(box.left() + 6, box.top() + 7), kCheckMarkColor);
  const QRect box2 = CheckBoxRect(grid_.GetCellRect(0, 2), false);
  EXPECT_EQ(shot.pixelColor(box2.left(), box2.center().y()), kCheckBorderColor);
  EXPECT_EQ(shot.pixelColor(box2.left() + 6, box2.top() + 7), grid_.Colors().window);
}

}  // namespace
}  // namespace motion
