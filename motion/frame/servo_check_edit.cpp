// The frame page's row editing: value fields, the Enter key, the position
// bars, the check boxes and the mode buttons. Every accepted position change
// moves the robot at once; speed, time and mode travel with the next position.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "frame/servo_check.h"

namespace motion {

// A focus loss from a value field that carries a fieldCode property commits that field. Each
// commit returns unless its code is the pending edit, so leaving an untouched field does nothing.
bool CServoCheck::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Enter never presses a button of the sheet: the page takes it whatever has the focus.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && widget && isVisible() &&
        widget->window() == window()) {
      OnEnterKey();
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && taking_ == 0) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const QVariant code = watched->property("fieldCode");
    if (widget && code.isValid() && isAncestorOf(widget)) {
      const int c = code.toInt();
      // Each kind's codes lie in their own block of 200 (PositionCode, SpeedCode, TimeCode), so
      // code / 200 names the kind; e.g. SpeedCode(1, 5) = 305 gives 1, a speed.
      const int kind = c / 200;  // 0 position, 1 speed, 2 time
      if (kind == 0) CommitPositionEdit(c);
      else if (kind == 1) CommitSpeedEdit(c);
      else CommitTimeEdit(c);
    }
  }
  return QWidget::eventFilter(watched, event);
}

QLineEdit* CServoCheck::FieldOfCode(int code) const {
  // Code 305 gives module (305 / 100) % 2 = 1, row 5 and kind 1, the speed field of that row.
  const int m = (code / 100) % 2, r = code % 100, kind = code / 200;
  return kind == 0 ? rows_[m][r].position : kind == 1 ? rows_[m][r].speed : rows_[m][r].time;
}

void CServoCheck::OnFieldChange(int code) {
  if (code < 200) {
    FrameRow& row = model_.rows[code / 100][code % 100];
    // Remembers the position held before the edit, which OnEnterKey falls back to when the entered
    // value is out of range.
    row.previousPosition = row.position;
  }
  model_.pendingEdit = code;
}

// Any single-row change unticks the module's ALL row, so it no longer governs the rows; when it is
// already unticked nothing is redrawn.
void CServoCheck::ClearAll(int module) {
  FrameRow& all = model_.rows[module][kAllRow];
  if (!all.enabled) return;
  all.enabled = 0;
  ShowModel();
  RefreshRowControls(kAllRow, module);
}

void CServoCheck::CommitPositionEdit(int code) {
  // Only the pending edit commits, and only once, since the pending code is cleared before any
  // other step.
  if (model_.pendingEdit != code) return;
  model_.pendingEdit = kNoEdit;
  const int m = code / 100, r = code % 100;
  const int remembered = model_.rows[m][r].position;
  // When a field fails to parse, the row's old position goes back in and the controls are redrawn
  // from the model.
  if (!TakeFields()) {
    model_.rows[m][r].position = remembered;
    ShowModel();
    return;
  }
  FrameRow& row = model_.rows[m][r];
  if (row.position < Lowest(m) || row.position > Highest(m)) {
    // An out-of-range value is replaced by the midpoint of the module's limits; e.g. limits 500
    // and 2500 give 1500.
    row.position = (Lowest(m) + Highest(m)) / 2;
    ShowModel();
  }
  if (r == kAllRow) {
    // Copies the ALL position to every ticked row of the module, so one all-move can carry them
    // together.
    for (int i = 0; i < kRows; ++i) {
      if (!model_.rows[m][i].enabled) continue;
      model_.rows[m][i].position = row.position;
      SetBarPosition(m, i, row.position);
    }
    ShowModel();
    if (TakeFields()) SendMoveAll(m);
    return;
  }
  SetBarPosition(m, r, row.position);
  if (TakeFields()) SendMoveChannel(m, r);
  ClearAll(m);
}

namespace {
int& ValueOf(FrameRow& row, bool speed) { return speed ? row.speed : row.time; }
}  // namespace

void CServoCheck::CommitSpeedEdit(int code) {
  if (model_.pendingEdit != code) return;
  model_.pendingEdit = kNoEdit;
  const int m = (code / 100) % 2, r = code % 100;
  const int remembered = model_.rows[m][r].speed;
  if (!TakeFields()) {
    model_.rows[m][r].speed = remembered;
    ShowModel();
    return;
  }
  if (r == kAllRow) {
    // An ALL speed is copied to the ticked channels only; nothing is sent from here.
    for (int c = 0; c < kChannels; ++c)
      if (model_.rows[m][c].enabled) model_.rows[m][c].speed = model_.rows[m][kAllRow].speed;
    ShowModel();
  } else {
    ClearAll(m);
  }
}

void CServoCheck::CommitTimeEdit(int code) {
  if (model_.pendingEdit != code) return;
  model_.pendingEdit = kNoEdit;
  const int m = (code / 100) % 2, r = code % 100;
  const int remembered = model_.rows[m][r].time;
  if (!TakeFields()) {
    model_.rows[m][r].time = remembered;
    ShowModel();
    return;
  }
  if (r == kAllRow) {
    for (int c = 0; c < kChannels; ++c)
      if (model_.rows[m][c].enabled) model_.rows[m][c].time = model_.rows[m][kAllRow].time;
    ShowModel();
  } else {
    ClearAll(m);
  }
}

void CServoCheck::OnEnterKey() {
  const int code = model_.pendingEdit;
  if (code == kNoEdit) return;
  // TimeCode(1, 4) = 504 gives k = 5, module 1, row 4 and kind 2, so field refers to the row's
  // time.
  const int k = code / 100, m = k % 2, r = code % 100, kind = k / 2;  // kind 0 position, 1 speed, 2 time
  const auto field = [&](FrameRow& row) -> int& {
    return kind == 0 ? row.position : ValueOf(row, kind == 1);
  };
  FrameRow& row = model_.rows[m][r];
  const int remembered = field(row);
  if (!TakeFields()) {
    field(row) = remembered;
    ShowModel();
    // The failed edit stays pending, so another Enter or focus loss tries it again.
    model_.pendingEdit = code;
    return;
  }
  if (kind == 0 && (row.position < Lowest(m) || row.position > Highest(m))) {
    // Unlike a focus-loss commit, Enter returns an out-of-range position to the value it held
    // before the edit began.
    row.position = row.previousPosition;
    ShowModel();
  }
  const int value = field(row);
  // For the ALL row this runs from row 0 through the ALL row itself, touching ticked rows only;
  // for any other row it touches just that row.
  for (int i = r == kAllRow ? 0 : r; i <= r; ++i) {
    FrameRow& target = model_.rows[m][i];
    if (!target.enabled) continue;
    field(target) = value;
    if (kind == 0) SetBarPosition(m, i, value);
  }
  ShowModel();
  if (kind == 0) {
    const bool taken = TakeFields();
    if (r == kAllRow) {
      if (taken) SendMoveAll(m);
      model_.pendingEdit = kNoEdit;
      return;
    }
    if (taken) SendMoveChannel(m, r);
  }
  if (r != kAllRow) ClearAll(m);
  model_.pendingEdit = kNoEdit;
}

void CServoCheck::OnHScroll(int code, int thumb, CMyScrollBar* bar) {
  const int m = bar->Module(), r = bar->Row();
  const int p = bar->value(), lo = Lowest(m), hi = Highest(m);
  int position = p;
  switch (code) {
    // Line steps move by 1 and page steps by 100, held inside the limits; e.g. 950 with lowest 900
    // pages left to 900, and a bar at its end stays.
    case scroll::kLineLeft: position = p > lo ? p - 1 : p; break;
    case scroll::kLineRight: position = p < hi ? p + 1 : p; break;
    case scroll::kPageLeft: position = p > lo ? std::max(p - 100, lo) : p; break;
    case scroll::kPageRight: position = p < hi ? std::min(p + 100, hi) : p; break;
    case scroll::kThumbPosition:
    case scroll::kThumbTrack: position = thumb; break;
    case scroll::kLeftEnd: position = lo; break;
    case scroll::kRightEnd: position = hi; break;
    // The end of a scroll only puts the bar back on its own value; nothing is sent.
    case scroll::kEndScroll: SetBarPosition(m, r, p); return;
    default: return;
  }
  if (r == kAllRow) {
    // Finishes any typed but uncommitted ALL edit of either module first; the calls whose code is
    // not pending return at once.
    CommitPositionEdit(PositionCode(0, kAllRow));
    CommitSpeedEdit(SpeedCode(0, kAllRow));
    CommitTimeEdit(TimeCode(0, kAllRow));
    CommitPositionEdit(PositionCode(1, kAllRow));
    CommitSpeedEdit(SpeedCode(1, kAllRow));
    CommitTimeEdit(TimeCode(1, kAllRow));
  }
  for (int i = r == kAllRow ? 0 : r; i <= r; ++i) {
    if (!model_.rows[m][i].enabled) continue;
    SetText(rows_[m][i].position, QString::number(position));
    SetBarPosition(m, i, position);
  }
  // While the thumb is dragged only the fields and bars follow; the other scroll codes go on to
  // send the move.
  if (code == scroll::kThumbTrack) return;
  // A half-taken frame is not sent: the prompt has told the user which field is wrong.
  if (!TakeFields()) return;
  if (r == kAllRow) {
    SendMoveAll(m);
  } else {
    SendMoveChannel(m, r);
    ClearAll(m);
  }
}

void CServoCheck::OnChannelCheck(int row, int module) {
  // The row's controls are refreshed before the fields are taken; the robot moves only when the
  // row ended up ticked.
  RefreshRowControls(row, module);
  const bool taken = TakeFields();
  if (taken && model_.rows[module][row].enabled) SendMoveChannel(module, row);
  ClearAll(module);
}

void CServoCheck::OnAllCheck(int module) {
  RefreshRowControls(kAllRow, module);
  // Each code is made pending before its commit, because a commit runs only for the pending edit;
  // the ALL position is pushed only while position-all is set.
  if (model_.positionAll[module]) {
    model_.pendingEdit = PositionCode(module, kAllRow);
    CommitPositionEdit(model_.pendingEdit);
  }
  model_.pendingEdit = SpeedCode(module, kAllRow);
  CommitSpeedEdit(model_.pendingEdit);
  model_.pendingEdit = TimeCode(module, kAllRow);
  CommitTimeEdit(model_.pendingEdit);
  const int mode = model_.rows[module][kAllRow].mode;
  // The ALL mode goes to every channel, ticked or not.
  for (int c = 0; c < kChannels; ++c) {
    model_.rows[module][c].mode = mode;
    ShowModeButtons(module, c);
  }
}

void CServoCheck::OnPositionAllCheck(int module) {
  // Reads the position-all box into the model before deciding whether the ALL field and bar are
  // usable.
  TakeFields();
  const bool on = model_.positionAll[module] != 0;
  rows_[module][kAllRow].position->setEnabled(on);
  rows_[module][kAllRow].bar->setEnabled(on);
  if (on) {
    model_.pendingEdit = PositionCode(module, kAllRow);
    CommitPositionEdit(model_.pendingEdit);
  }
}

void CServoCheck::ToggleRowMode(int row, int module, ModeButton button) {
  TakeFields();
  const bool speed = button == ModeButton::Speed;
  for (int i = row == kAllRow ? 0 : row; i <= row; ++i) {
    FrameRow& target = model_.rows[module][i];
    if (!target.enabled) continue;
    QPushButton* speedButton = rows_[module][i].speedButton;
    QPushButton* timeButton = rows_[module][i].timeButton;
    // Pressing the button of the row's current mode returns it to full, pressing the other button
    // switches to that mode; e.g. time with Speed pressed becomes speed.
    switch (target.mode) {
      case kModeTime:
        if (speed) {
          target.mode = kModeSpeed;
          speedButton->setChecked(true);
          timeButton->setChecked(false);
        } else {
          target.mode = kModeFull;
          timeButton->setChecked(false);
        }
        break;
      case kModeSpeed:
        if (speed) {
          target.mode = kModeFull;
          speedButton->setChecked(false);
        } else {
          target.mode = kModeTime;
          speedButton->setChecked(false);
          timeButton->setChecked(true);
        }
        break;
      default:
        if (speed) {
          target.mode = kModeSpeed;
          speedButton->setChecked(true);
        } else {
          target.mode = kModeTime;
          timeButton->setChecked(true);
        }
        break;
    }
  }
  if (row != kAllRow) ClearAll(module);
}

}  // namespace motion
