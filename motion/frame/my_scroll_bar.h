// The position bar of one row: a horizontal scroll bar that knows the edit
// showing its value, its module and its row, and hands every scroll step to
// its owner as a scroll code instead of moving itself. The owner decides the
// new position (its clamps and the robot moves depend on it) and sets it.
#pragma once
#include <QScrollBar>
#include <QStyle>

class QLineEdit;

namespace motion {

// The codes a scroll bar reports, numbered as the system's scroll codes.
namespace scroll {
constexpr int kLineLeft = 0;
constexpr int kLineRight = 1;
constexpr int kPageLeft = 2;
constexpr int kPageRight = 3;
constexpr int kThumbPosition = 4;  // the thumb was released
constexpr int kThumbTrack = 5;     // the thumb is being dragged
constexpr int kLeftEnd = 6;
constexpr int kRightEnd = 7;
constexpr int kEndScroll = 8;      // the mouse or key that scrolled was released
}  // namespace scroll

class CMyScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit CMyScrollBar(QWidget* parent = nullptr);

  QLineEdit* Edit() const { return edit_; }
  int Module() const { return module_; }
  int Row() const { return row_; }
  void Attach(QLineEdit* edit, int module, int row);
  // A disabled arrow is drawn grey and takes no click or arrow key.
  void EnableArrows(bool left, bool right);
  bool LeftArrowEnabled() const { return leftArrow_; }
  bool RightArrowEnabled() const { return rightArrow_; }
  // Whether a held arrow or page area steps again by itself.
  bool Repeating() const { return repeatAction() != SliderNoAction; }
  // Where a part of the bar (an arrow, the thumb, a page area) is drawn.
  QRect PartRect(QStyle::SubControl part) const;

 signals:
  // `thumb` is the thumb's position for codes 4 and 5, else the bar's value.
  void Scrolled(int code, int thumb, motion::CMyScrollBar* bar);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void OnAction(int action);
  // Ends a press whose release went to a modal box instead of the bar.
  void EndPress();

  QLineEdit* edit_ = nullptr;  // a sibling; the page owns both
  int module_ = 0;
  int row_ = 0;
  bool scrolled_ = false;   // a step was reported since the last end-scroll
  bool reporting_ = false;  // the owner is handling a step
  bool blocked_ = false;    // a modal box blocked the bar's window during the step
  bool leftArrow_ = true;
  bool rightArrow_ = true;
};

}  // namespace motion
