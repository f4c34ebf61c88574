#include "continuous/servo_action_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "common/file_dialogs.h"
#include "common/motion_box.h"
#include "common/motion_paths.h"
#include "common/motion_strings.h"
#include "common/scoped_wait.h"
#include "continuous/action_list_file.h"
#include "frame/editor_state.h"
#include "frame/frame_id_dialog.h"
#include "grid/x_list_ctrl.h"
#include "link/robot_link.h"
#include "platform_qt/prompts.h"

namespace motion {

namespace {

namespace box = plat::qt;

constexpr unsigned kInvalidFileFormat = 119;
constexpr unsigned kVersionText = 134;
constexpr unsigned kFrameIdTooLarge = 137;
constexpr unsigned kSameModuleIdOnPage = 36881;
constexpr unsigned kRangeOutOfList = 36882;
constexpr unsigned kFailedToCreate = 36876;
constexpr unsigned kFailedToOpen = 36877;

constexpr char kProgramFilter[] = "Frames Text Files (*.brb)|*.brb||";
constexpr char kActionListFilter[] = "Frames Text Files (*.frs)|*.frs||";

constexpr int kColumnItem = 0;
constexpr int kColumnDelay = 3;
constexpr int kDefaultDelay = 1000;

QString FrameText(int frame) { return QStringLiteral("Frame%1").arg(frame); }
QString DelayText(int delay) { return QStringLiteral("%1ms").arg(delay); }
QString ModuleFrameTitle(int module);
// More items than the page itself takes: their load or save is long enough to be counted.
bool IsLongList(int items) { return items > CServoAction::kMaxItems; }
// The grid's column titles: the strings of item, frame and delay; a module's by its place on the page.
QString ModuleFrameColumnTitle(int module) { return QStringLiteral("%1 %2 %3").arg(LoadString(104)).arg(module).arg(LoadString(122)); }

// A box with a string whose "%s" takes `argument`.
// `why`, when given, follows the text on a line of its own.
void FormattedBox(unsigned id, const QString& argument, const QString& why = {}) {
  box::MessageBoxRequest r;
  r.caption = QString::fromLatin1(kAppTitle);
  r.text = LoadString(id).replace(QStringLiteral("%s"), argument);
  if (!why.isEmpty()) r.text += QLatin1Char('\n') + why;
  r.icon = box::BoxIcon::Error;
  r.beep = box::Beep::Error;
  r.systemModal = true;
  box::CurrentPrompts().ShowMessageBox(r);
}

// The message for a number field out of its range, in the editor's language.
void RangeBox(int low, int high, bool notANumber) {
  box::MessageBoxRequest r;
  r.caption = QString::fromLatin1(kAppTitle);
  r.text = notANumber ? LoadString(ids::kEnterInteger) : LoadString(ids::kEnterIntegerBetween).arg(low).arg(high);
  r.icon = box::BoxIcon::Warning;
  r.beep = box::Beep::Warning;
  box::CurrentPrompts().ShowMessageBox(r);
}

QString Text(unsigned control, const char* english) {
  return DialogText(CServoAction::kDialogId, control, QString::fromLatin1(english));
}
QString Label(const char* english) { return DialogText(CServoAction::kDialogId, QString::fromLatin1(english)); }

QString ModuleFrameTitle(int module) { return Label("Module %1 Frame:").arg(module); }

template <typename W>
W* Named(W* widget, int control) {
  widget->setObjectName(QString::number(control));
  return widget;
}

}  // namespace

CServoAction::CServoAction(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(kDialogId));
  BuildControls();
}

void CServoAction::BuildControls() {
  grid_ = Named(new CXListCtrl(this), kGrid);
  // The item the controls edit stays marked while they have the focus
  // (after Insert, the button has it).
  grid_->SetShowSelectionAlways(true);
  insert_ = Named(new QPushButton(Text(kInsert, "Insert"), this), kInsert);
  delete_ = Named(new QPushButton(Text(kDelete, "Delete"), this), kDelete);
  for (int m = 0; m < 2; ++m) {
    run_[m] = Named(new QCheckBox(Text(m == 0 ? kRun0 : kRun1, "Module"), this), m == 0 ? kRun0 : kRun1);
    id_[m] = Named(new QComboBox(this), m == 0 ? kId0 : kId1);
    for (int id = 0; id <= kLargestModuleId; ++id) id_[m]->addItem(QString::number(id));
    frame_[m] = Named(new QComboBox(this), m == 0 ? kFrame0 : kFrame1);
    frame_[m]->setMaxVisibleItems(20);
    frameLabel_[m] = Named(new QLabel(ModuleFrameTitle(m), this), m == 0 ? kFrame0Label : kFrame1Label);
  }
  repeat_ = Named(new QCheckBox(Text(kRepeat, "Repeat"), this), kRepeat);
  delay_ = Named(new QLineEdit(this), kDelay);
  itemNumber_ = Named(new QLabel(this), kItemNumber);
  from_ = Named(new QLineEdit(this), kFrom);
  to_ = Named(new QLineEdit(this), kTo);
  name_label_ = Named(new QLabel(this), kName);
  version_ = Named(new QLabel(this), kVersion);
  auto* save = Named(new QPushButton(Text(kSave, "Save"), this), kSave);
  auto* load = Named(new QPushButton(Text(kLoad, "Load"), this), kLoad);
  auto* playAll = Named(new QPushButton(Text(kPlayAll, "Play"), this), kPlayAll);
  auto* stop = Named(new QPushButton(Text(kStop, "Stop"), this), kStop);
  auto* playRange = Named(new QPushButton(Text(kPlayRange, "Play"), this), kPlayRange);

  // Left: the grid with Insert and Delete under it.
  auto* left = new QVBoxLayout;
  left->addWidget(grid_, 1);
  auto* itemButtons = new QHBoxLayout;
  itemButtons->addStretch(1);
  itemButtons->addWidget(insert_);
  itemButtons->addWidget(delete_);
  left->addLayout(itemButtons);

  // Right: the modules, the selected item's fields, the files and playing.
  auto* right = new QVBoxLayout;
  auto* modules = new QGridLayout;
  for (int m = 0; m < 2; ++m) {
    modules->addWidget(run_[m], m, 0);
    modules->addWidget(new QLabel(Label("ID:"), this), m, 1);
    modules->addWidget(id_[m], m, 2);
  }
  modules->addWidget(repeat_, 2, 0);
  right->addLayout(modules);

  auto* item = new QGridLayout;
  item->addWidget(new QLabel(Label("Item:"), this), 0, 0);
  item->addWidget(itemNumber_, 0, 1);
  item->addWidget(frameLabel_[0], 1, 0);
  item->addWidget(frame_[0], 1, 1);
  item->addWidget(frameLabel_[1], 2, 0);
  item->addWidget(frame_[1], 2, 1);
  item->addWidget(new QLabel(Label("Delay : "), this), 3, 0);
  auto* delayRow = new QHBoxLayout;
  delayRow->addWidget(delay_);
  delayRow->addWidget(new QLabel(Label("ms"), this));
  item->addLayout(delayRow, 3, 1);
  right->addLayout(item);

  right->addWidget(new QLabel(Label("Continuous Frame Name:"), this));
  right->addWidget(name_label_);

  auto* files = new QHBoxLayout;
  auto* pc = new QGroupBox(Label("PC"), this);
  auto* pcLayout = new QHBoxLayout(pc);
  pcLayout->addWidget(save);
  pcLayout->addWidget(load);
  files->addWidget(pc);
  auto* playStop = new QVBoxLayout;
  playStop->addWidget(playAll);
  playStop->addWidget(stop);
  files->addLayout(playStop);
  right->addLayout(files);

  auto* moduleGroup = new QGroupBox(Label("Module"), this);
  auto* rangeLayout = new QHBoxLayout(moduleGroup);
  rangeLayout->addWidget(new QLabel(Label("From"), this));
  rangeLayout->addWidget(from_);
  rangeLayout->addWidget(new QLabel(Label("To"), this));
  rangeLayout->addWidget(to_);
  rangeLayout->addWidget(playRange);
  right->addWidget(moduleGroup);
  right->addStretch(1);
  right->addWidget(version_);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 3);
  layout->addLayout(right, 2);

  connect(insert_, &QPushButton::clicked, this, &CServoAction::OnInsert);
  connect(delete_, &QPushButton::clicked, this, &CServoAction::OnDelete);
  connect(save, &QPushButton::clicked, this, [this] { SaveActionList(); });
  connect(load, &QPushButton::clicked, this, &CServoAction::LoadActionList);
  connect(playAll, &QPushButton::clicked, this, &CServoAction::PlayAllItems);
  connect(playRange, &QPushButton::clicked, this, &CServoAction::PlayItemRange);
  connect(stop, &QPushButton::clicked, this, &CServoAction::StopPlayback);
  for (int m = 0; m < 2; ++m) {
    connect(run_[m], &QCheckBox::clicked, this, [this, m] { OnRunSwitch(m); });
    connect(id_[m], &QComboBox::activated, this, [this, m] { OnIdChoice(m); });
    connect(frame_[m], &QComboBox::activated, this, [this, m] { ApplyItemFrame(m); });
  }
  connect(delay_, &QLineEdit::textEdited, this, [this] {
    // Typing must not raise a box at every key; Enter and leaving the field report.
    if (TakeFields(true)) ApplyItemDelay();
  });
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { OnGridCurrentChanged(); });
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnGridCurrentChanged(); });

  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void CServoAction::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  update();
}

void CServoAction::OnInitDialog() {
  const int w = grid_->width() - 2 - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int w0 = 8 * w / 64;
  const int w12 = 20 * w / 64;
  const Qt::Alignment centre = Qt::AlignHCenter;
  grid_->InsertColumn(0, LoadString(121), centre, w0);
  grid_->InsertColumn(1, ModuleFrameColumnTitle(0), centre, w12);
  grid_->InsertColumn(2, ModuleFrameColumnTitle(1), centre, w12);
  grid_->InsertColumn(3, LoadString(123), centre, w - w0 - 2 * w12 - 2);

  const RobotLink& link = RobotLink::Instance();
  framesOffered_ = link.ModuleVersion(0) >= kLargeFramesVersion && link.ModuleVersion(1) >= kLargeFramesVersion
                       ? kFramesOfNewModules
                       : kFramesOfOldModules;
  for (int m = 0; m < 2; ++m)
    for (int f = 0; f < framesOffered_; ++f) frame_[m]->addItem(QString::number(f));

  fields_ = Fields{};
  ShowFields();
  InsertActionItem(0, 0, 0, kDefaultDelay, true, true, true);
  const bool module1 = PublishedKitFacts().moduleInUse[1] != 0;
  id_[1]->setEnabled(module1);
  run_[1]->setEnabled(module1);
  version_->setText(LoadString(kVersionText));
}

bool CServoAction::TakeFields(bool quiet) {
  fields_.run0 = run_[0]->isChecked();
  fields_.run1 = run_[1]->isChecked();
  fields_.repeat = repeat_->isChecked();
  fields_.id0 = std::max(0, id_[0]->currentIndex());
  fields_.id1 = std::max(0, id_[1]->currentIndex());
  struct Number {
    QLineEdit* edit;
    int* value;
    int high;
  };
  const Number numbers[] = {{delay_, &fields_.delay, kLongestDelay}, {from_, &fields_.from, kMaxItems},
                            {to_, &fields_.to, kMaxItems}};
  for (const Number& n : numbers) {
    bool ok = false;
    const QString text = n.edit->text().trimmed();
    const long long value = text.toLongLong(&ok);
    if (!ok || value < 0 || value > n.high) {
      if (!quiet) {
        // The box takes the focus from the field: that is no leaving of it to report again.
        refusing_ = true;
        RangeBox(0, n.high, !ok);
        refusing_ = false;
        // The field's last good value comes back, so the next focus change finds nothing to refuse.
        n.edit->setText(QString::number(*n.value));
        n.edit->setFocus();
        n.edit->selectAll();
      }
      return false;
    }
    *n.value = static_cast<int>(value);
  }
  return true;
}

void CServoAction::ShowFields() {
  run_[0]->setChecked(fields_.run0);
  run_[1]->setChecked(fields_.run1);
  repeat_->setChecked(fields_.repeat);
  id_[0]->setCurrentIndex(fields_.id0);
  id_[1]->setCurrentIndex(fields_.id1);
  delay_->setText(QString::number(fields_.delay));
  from_->setText(QString::number(fields_.from));
  to_->setText(QString::number(fields_.to));
}

void CServoAction::UpdateItemButtons() {
  insert_->setEnabled(grid_->GetItemCount() < kMaxItems);
  delete_->setEnabled(grid_->GetItemCount() > 1);
}

void CServoAction::InsertActionItem(int row, int frame0, int frame1, int delay, bool check0, bool check1,
                                    bool select) {
  // A load freezes the grid once for all its items.
  const bool freeze = grid_->updatesEnabled();
  if (freeze) grid_->setUpdatesEnabled(false);
  row = grid_->InsertItem(row, QString::number(row));
  const QColor black(Qt::black);
  grid_->SetItemText(row, 1, FrameText(frame0), black, kFrameCellColor);
  grid_->SetItemText(row, 2, FrameText(frame1), black, kFrameCellColor);
  grid_->SetItemText(row, kColumnDelay, DelayText(delay), black, kDelayCellColor);
  grid_->SetCellCheck(row, 1, check0 ? kCheckSet : kCheckClear);
  grid_->SetCellCheck(row, 2, check1 ? kCheckSet : kCheckClear);
  for (int r = row + 1; r < grid_->GetItemCount(); ++r) grid_->SetItemText(r, kColumnItem, QString::number(r));
  if (freeze) grid_->setUpdatesEnabled(true);
  if (select) SelectActionItem(row);
  UpdateItemButtons();
}

void CServoAction::DeleteActionItem(int row) {
  grid_->setUpdatesEnabled(false);
  grid_->DeleteItem(row);
  for (int r = row; r < grid_->GetItemCount(); ++r) grid_->SetItemText(r, kColumnItem, QString::number(r));
  grid_->setUpdatesEnabled(true);
  UpdateItemButtons();
  SelectActionItem(row);
}

void CServoAction::SelectActionItem(int row) {
  if (row < 0) return;
  selecting_ = true;
  if (row >= grid_->GetItemCount()) {
    // The deleted row was the last: nothing is selected and the fields clear.
    grid_->SelectRow(-1);
    ClearItemFields();
  } else {
    grid_->SelectRow(row);
    itemNumber_->setText(grid_->GetItemText(row, kColumnItem));
    frame_[0]->setCurrentIndex(ScanFrameNumber(grid_->GetItemText(row, 1)));
    frame_[1]->setCurrentIndex(ScanFrameNumber(grid_->GetItemText(row, 2)));
    // The field's last good value is the item's, should a typed one be refused.
    fields_.delay = ScanDelay(grid_->GetItemText(row, kColumnDelay));
    delay_->setText(QString::number(fields_.delay));
  }
  selecting_ = false;
}

void CServoAction::ClearItemFields() {
  itemNumber_->clear();
  frame_[0]->setCurrentIndex(0);
  frame_[1]->setCurrentIndex(0);
  fields_.delay = 0;
  delay_->setText(QStringLiteral("0"));
}

void CServoAction::OnGridCurrentChanged() {
  if (selecting_) return;
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid() || !grid_->selectionModel()->isRowSelected(current.row(), {})) return;
  SelectActionItem(current.row());
}

void CServoAction::ApplyItemFrame(int module) {
  const int row = grid_->SelectedRow();
  const int chosen = frame_[module]->currentIndex();
  if (row >= 0 && chosen >= 0) grid_->SetItemText(row, module + 1, FrameText(chosen));
  update();
}

void CServoAction::ApplyItemDelay() {
  const int row = grid_->SelectedRow();
  if (row < 0) return;
  if (ScanDelay(grid_->GetItemText(row, kColumnDelay)) != fields_.delay)
    grid_->SetItemText(row, kColumnDelay, DelayText(fields_.delay));
}

bool CServoAction::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (TakeFields()) ApplyItemDelay();
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && watched == delay_ && initialised_ && !refusing_) {
    if (TakeFields()) ApplyItemDelay();
  }
  return QWidget::eventFilter(watched, event);
}

void CServoAction::OnInsert() {
  TakeFields();
  const int count = grid_->GetItemCount();
  int row = grid_->SelectedRow();
  if (row < 0) row = count - 1;
  const bool check0 = grid_->GetCellCheck(row, 1) == kCheckSet;
  const bool check1 = grid_->GetCellCheck(row, 2) == kCheckSet;
  InsertActionItem(row + 1, frame_[0]->currentIndex() + 1, frame_[1]->currentIndex() + 1, fields_.delay, check0,
                   check1, true);
}

void CServoAction::OnDelete() {
  const int row = grid_->SelectedRow();
  if (row >= 0) DeleteActionItem(row);
}

bool CServoAction::RefuseSameIds(int module) {
  // Only a running module's id is taken: one kept off may share it.
  const bool otherRuns = module == 0 ? fields_.run1 : fields_.run0;
  if (fields_.id0 != fields_.id1 || !otherRuns) return false;
  StringBox(kSameModuleIdOnPage, box::BoxButtons::Ok, box::BoxIcon::Warning);
  return true;
}

void CServoAction::OnRunSwitch(int module) {
  TakeFields();
  bool& run = module == 0 ? fields_.run0 : fields_.run1;
  // Switched on beside the other under its id, the two would answer as one: the
  // module stays off, and its id choice is open so that another can be picked.
  if (run && RefuseSameIds(module)) {
    run = false;
    run_[module]->setChecked(false);
    id_[module]->setEnabled(true);
    return;
  }
  id_[module]->setEnabled(run);
}

void CServoAction::OnIdChoice(int module) {
  const int previous = module == 0 ? fields_.id0 : fields_.id1;
  TakeFields();
  // The frame label and column keep the module's place in their title: a module
  // kept off may share the other's id, and titled by ids the two would read alike.
  if (RefuseSameIds(module)) {
    (module == 0 ? fields_.id0 : fields_.id1) = previous;
    id_[module]->setCurrentIndex(previous);
  }
}

GenerationInput CServoAction::CurrentGenerationInput() const {
  GenerationInput in;
  for (int r = 0; r < grid_->GetItemCount(); ++r) {
    in.items.push_back({grid_->GetItemText(r, 1), grid_->GetItemText(r, 2), grid_->GetItemText(r, kColumnDelay),
                        grid_->GetCellCheck(r, 1) == kCheckSet, grid_->GetCellCheck(r, 2) == kCheckSet});
  }
  in.run0 = fields_.run0;
  in.run1 = fields_.run1;
  in.id0 = fields_.id0;
  in.id1 = fields_.id1;
  in.repeat = fields_.repeat;
  const KitFacts& kit = PublishedKitFacts();
  in.kind0 = kit.moduleKind[0];
  in.kind1 = kit.moduleKind[1];
  const ServoOffsetTable& offsets = ServoOffsets();
  for (int m = 0; m < 2; ++m)
    for (int c = 0; c < 16; ++c) in.offsets[m][c] = offsets.At(m, c);
  return in;
}

void CServoAction::ShowFailedToCreate(const QString& path, const QString& why) {
  FormattedBox(kFailedToCreate, path, why);
}

bool CServoAction::RunSavePass() {
  // The IDE takes the path as one line of at most its limit; refuse what it could not open.
  if (!HandOffPathFits(programPath_) || !HandOffPathFits(actionListPath_)) {
    ShowFailedToCreate(programPath_);
    return false;
  }
  const int items = grid_->GetItemCount();
  CountingWait wait(ids::kSavingItem, this);
  ItemProgress progress;
  if (IsLongList(items)) {
    wait.Show();
    progress = [&](int item) { wait.Count(item, items); };
  }
  const GenerationResult result =
      GenerateBasicProgram(CurrentGenerationInput(), programPath_, actionListPath_, progress);
  wait.Close();
  if (!result.Ok()) {
    ShowFailedToCreate(result.failedPath, result.why);
    return false;
  }
  return true;
}

void CServoAction::SaveActionList() {
  TakeFields();
  QString path = AskSaveFileName(kProgramFilter, QDir::currentPath(), QString(), QStringLiteral("brb"));
  if (path.isEmpty()) return;
  // A program saved under the list's own extension would be overwritten by the list.
  if (QFileInfo(path).suffix().compare(QStringLiteral("frs"), Qt::CaseInsensitive) == 0)
    path = ReplaceExtension(path, QStringLiteral("brb"));
  name_ = QFileInfo(path).fileName();
  programPath_ = QFileInfo(path).absoluteFilePath();
  actionListPath_ = ReplaceExtension(programPath_, QStringLiteral("frs"));
  name_label_->setText(name_);
  lastSaveOk_ = RunSavePass();
}

void CServoAction::LoadActionList() {
  TakeFields();
  const QString path = AskOpenFileName(kActionListFilter);
  if (path.isEmpty()) return;
  // A long list is read and added under a box that counts its items; every message closes it first.
  CountingWait wait(ids::kLoadingItem, this);
  constexpr qint64 kLongListBytes = 64 * 1024;
  if (QFileInfo(path).size() > kLongListBytes) wait.Show();
  const ActionListContents contents = ReadActionList(path);
  const auto refuse = [&](unsigned id) {
    wait.Close();
    StringBox(id, box::BoxButtons::Ok, box::BoxIcon::Warning);
  };
  // The whole file is judged before the page takes anything of it.
  switch (RefusalOf(contents)) {
    case ActionListRefusal::kNone: break;
    case ActionListRefusal::kTooLarge: return refuse(ids::kFileTooLarge);
    case ActionListRefusal::kInvalidFormat: return refuse(kInvalidFileFormat);
    case ActionListRefusal::kSameModuleId: return refuse(kSameModuleIdOnPage);
  }
  name_ = QFileInfo(path).fileName();
  actionListPath_ = QFileInfo(path).absoluteFilePath();
  programPath_ = ReplaceExtension(actionListPath_, QStringLiteral("brb"));
  name_label_->setText(name_);
  grid_->DeleteAllItems();
  fields_.run0 = contents.module0->run;
  fields_.id0 = contents.module0->id;
  fields_.run1 = contents.module1->run;
  fields_.id1 = contents.module1->id;
  if (fields_.run1) id_[1]->setEnabled(true);
  fields_.repeat = contents.repeat;
  ShowFields();
  // A loaded list has no row selected: no earlier item's values stay in the item's controls.
  ClearItemFields();

  // The items go into a frozen grid that takes them in one pass.
  const int items = static_cast<int>(contents.entries.size());
  const bool counted = IsLongList(items);
  const auto pause = [&] {
    wait.Close();
    grid_->Model()->EndBulkAppend();
    grid_->setUpdatesEnabled(true);
  };
  const auto resume = [&] {
    grid_->setUpdatesEnabled(false);
    grid_->Model()->BeginBulkAppend();
  };
  const int maxFrameId = RobotLink::Instance().MaxFrameId();
  // A frame number the modules cannot hold is asked again, with the list shown
  // as it stands and no box under the question; false stops the reading.
  auto checkFrame = [&](int& frame) {
    // A negative number names no slot either.
    if (frame >= 0 && frame < maxFrameId) return true;
    pause();
    if (StringBox(kFrameIdTooLarge, box::BoxButtons::YesNo, box::BoxIcon::Question) != box::Button::Yes)
      return false;
    CFrameID dialog(0, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    frame = dialog.Number();
    resume();
    return true;
  };
  resume();
  bool whole = true;
  for (int i = 0; i < items; ++i) {
    FramesEntry e = contents.entries[static_cast<std::size_t>(i)];
    if (!checkFrame(e.frame0) || !checkFrame(e.frame1)) {
      whole = false;
      break;
    }
    InsertActionItem(i, e.frame0, e.frame1, e.delay, e.flag0 != 0, e.flag1 != 0, false);
    if (counted) wait.Count(i, items);
  }
  pause();
  // The items read before a stop stay, but they are not the file: it keeps its
  // items, and the next Save or Play asks where the shortened list goes.
  if (!whole) {
    name_.clear();
    actionListPath_.clear();
    programPath_.clear();
    name_label_->setText(name_);
  }
  UpdateItemButtons();
}

bool CServoAction::HandOff(const QString& path) {
  std::optional<ShownIdeWindow> started;
  const HandOffResult result = OpenProgramInIde(path, handOffTimings_, &started);
  if (result == HandOffResult::kPathRefused) ShowFailedToCreate(path);
  else if (result != HandOffResult::kSent) FormattedBox(kFailedToOpen, ProgramFolderPath(QString::fromLatin1(kIdeProgram)));
  window()->raise();
  window()->activateWindow();
  if (started) KeepInFrontOfIde(window(), *started);
  return result == HandOffResult::kSent;
}

void CServoAction::PlayAllItems() {
  TakeFields();
  if (name_.isEmpty()) {
    // Nothing is handed over after a cancelled save dialog or a failed write.
    lastSaveOk_ = false;
    SaveActionList();
    if (!lastSaveOk_) return;
  } else if (!RunSavePass()) {
    return;
  }
  HandOff(programPath_);
}

void CServoAction::PlayItemRange() {
  if (!TakeFields()) return;
  if (fields_.from < 0 || fields_.to >= grid_->GetItemCount()) {
    StringBox(kRangeOutOfList, box::BoxButtons::Ok, box::BoxIcon::Warning);
    return;
  }
  if (name_.isEmpty()) {
    lastSaveOk_ = false;
    SaveActionList();
    if (!lastSaveOk_) return;
  } else if (!RunSavePass()) {
    // The program and the list stay a pair: the range is played from neither.
    return;
  }
  rangePath_ = RangeProgramPath(programPath_, name_, fields_.from, fields_.to);
  if (!HandOffPathFits(rangePath_)) {
    ShowFailedToCreate(rangePath_);
    return;
  }
  const GenerationResult result = GenerateBasicProgram(CurrentGenerationInput(), rangePath_, fields_.from, fields_.to);
  if (!result.Ok()) {
    ShowFailedToCreate(result.failedPath, result.why);
    return;
  }
  HandOff(rangePath_);
}

void CServoAction::StopPlayback() {
  if (!rangePath_.isEmpty() && QFileInfo::exists(rangePath_)) QFile::remove(rangePath_);
  RobotLink& link = RobotLink::Instance();
  link.SetStopMode(true);
  link.EnsureServoManager();
  link.SetStopMode(false);
}

}  // namespace motion
