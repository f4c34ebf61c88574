/*
 * Edits one servo frame for up to two modules and plays it on the robot. BuildControls lays out
 * one grid of rows per module. TakeFields copies the edits into model_, and ShowModel writes
 * model_ back into the edits. Opening happens once, in queued steps: the first showEvent queues
 * OnInitDialog, which prepares the link, temp folder and servo images and then queues OnPageStart,
 * which applies the kit preset, reads offsets and plays the frame. Requests are built from model_
 * by the frame_requests functions and sent through Post on the shared RobotLink, with linkUi_
 * showing the link's wait and message windows.
 */
#include "frame/servo_check.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>
#include <tuple>

#include "catalog/debug_info.h"
#include "catalog/global_lists.h"
#include "common/motion_box.h"
#include "common/motion_paths.h"
#include "common/motion_strings.h"
#include "frame/editor_state.h"
#include "frame/frame_id_dialog.h"
#include "frame/frame_requests.h"
#include "kits/kit_preset.h"
#include "link/qt_robot_link_ui.h"
#include "link/robot_link.h"
#include "platform/temp_folder.h"

namespace motion {
namespace {

namespace str {
// Ids of resource strings, loaded with LoadString or shown through StringBox.
constexpr unsigned kModule = 104;
constexpr unsigned kFramePageCaption = 106;
constexpr unsigned kStartWarning = 107;
constexpr unsigned kResetFailed = 111;
constexpr unsigned kUntitled = 114;
constexpr unsigned kSettingPreset = 132;
constexpr unsigned kVersion = 134;
constexpr unsigned kSettingPositions = 1005;
}  // namespace str

// Shown as it stands, not through the resource texts, when either module's offsets cannot be read.
constexpr char kOffsetReadFailed[] = "Failed to load offset value";
// Each value edit carries its field code under this property name; its textChanged handler gets
// the same code through its capture.
constexpr char kFieldCode[] = "fieldCode";
constexpr int kValueEditWidth = 52;

// A push-like radio button that only the page presses or releases.
class PushLikeButton : public QPushButton {
 public:
  // Checkable so the button can show a pressed state.
  PushLikeButton(const QString& text, QWidget* parent) : QPushButton(text, parent) { setCheckable(true); }

 protected:
  // Left empty, so a click never toggles the check state: only ShowModeButtons' setChecked changes
  // it, while clicked still reaches ToggleRowMode.
  void nextCheckState() override {}
};

// Object names are the control ids as decimal text, e.g. control 42 is named "42".
QString Named(int control) { return QString::number(control); }

// The page's texts: the resource pack's when it is installed, else the English ones.
QString Text(int control, const char* english) {
  return DialogText(CServoCheck::kDialogId, control, QString::fromLatin1(english));
}
QString Label(const char* english) { return DialogText(CServoCheck::kDialogId, QString::fromLatin1(english)); }

// Each module's row controls form a block kModuleStep apart, e.g. row r of module 1 is base + r +
// kModuleStep.
int RowControl(int base, int module, int row) { return base + row + module * ctl::kModuleStep; }

bool IsEightChannelKind(int kind) { return kind == kind::kStrider8 || kind == kind::kHelmsman8; }

}  // namespace

CServoCheck::CServoCheck(const KitSelection& selection, RobotLink& link, QWidget* parent)
    : QWidget(parent), selection_(selection), link_(link) {
  setObjectName(Named(kDialogId));
  setWindowTitle(LoadString(str::kFramePageCaption));
  // Parented to the top window, so the link's boxes sit over the whole window; with no parent it
  // has none.
  linkUi_ = std::make_unique<QtRobotLinkUi>(parent ? parent->window() : nullptr);
  linkUi_->onModuleVersion = [this](int module, const QString& text) {
    // The mask keeps the index at 0 or 1, the two version labels.
    moduleVersion_[module & 1]->setText(QStringLiteral("(Ver:%1)").arg(text));
  };
  // Already posted by the link's windows, which hold it while a request runs.
  linkUi_->onConnected = [this] { OnLinkConnected(); };
  // A cancel from the link's windows clears the link's frame-transfer flag.
  linkUi_->onCancelTransfer = [this] { link_.FrameTransferActive() = false; };
  BuildControls();
  // Application-wide filter, removed in the destructor before OnDestroy runs.
  qApp->installEventFilter(this);
}

CServoCheck::~CServoCheck() {
  qApp->removeEventFilter(this);
  OnDestroy();
}

void CServoCheck::OnDestroy() {
  // opened_ is set only by OnInitDialog, so a page closed before its queued init ran has nothing
  // to release.
  if (!opened_) return;
  catalog::FreeRunTimeEventLists();
  // The device goes back to the IDE before the windows the link reports through go.
  link_.ReleaseDeviceForIde();
  link_.SetUi(nullptr);
  link_.SetTempFolder({});
}

// --- controls ------------------------------------------------------------

void CServoCheck::BuildControls() {
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(Label("Frame ID:"), this));
  frameIdEdit_ = new QLineEdit(this);
  frameIdEdit_->setObjectName(Named(ctl::kFrameId));
  frameIdEdit_->setFixedWidth(kValueEditWidth);
  top->addWidget(frameIdEdit_);
  top->addWidget(new QLabel(Label("Frame Name:"), this));
  frameNameEdit_ = new QLineEdit(this);
  frameNameEdit_->setObjectName(Named(ctl::kFrameName));
  frameNameEdit_->setReadOnly(true);
  frameNameEdit_->setMinimumWidth(140);
  top->addWidget(frameNameEdit_);

  // autoDefault is off so Enter in an edit does not click any of these buttons.
  const auto button = [this](int control, const char* english) {
    auto* b = new QPushButton(Text(control, english), this);
    b->setObjectName(Named(control));
    b->setAutoDefault(false);
    return b;
  };
  auto* pc = new QGroupBox(Label("PC"), this);
  auto* pcLayout = new QHBoxLayout(pc);
  pcSave_ = button(ctl::kPcSave, "Save");
  pcLoad_ = button(ctl::kPcLoad, "Load");
  pcLayout->addWidget(pcSave_);
  pcLayout->addWidget(pcLoad_);
  top->addWidget(pc);
  match_ = button(ctl::kMatch, "Match");
  top->addWidget(match_);
  auto* module = new QGroupBox(Label("Module"), this);
  auto* moduleLayout = new QHBoxLayout(module);
  moduleSave_ = button(ctl::kModuleSave, "Save");
  moduleLoad_ = button(ctl::kModuleLoad, "Load");
  moduleLayout->addWidget(moduleSave_);
  moduleLayout->addWidget(moduleLoad_);
  top->addWidget(module);
  adjustOffset_ = button(ctl::kAdjustOffset, "Adjust Offset");
  top->addWidget(adjustOffset_);
  top->addStretch(1);
  version_ = new QLabel(this);
  version_->setObjectName(Named(ctl::kVersion));
  top->addWidget(version_);

  connect(pcSave_, &QPushButton::clicked, this, &CServoCheck::SaveFrameFile);
  connect(pcLoad_, &QPushButton::clicked, this, &CServoCheck::LoadFrameFile);
  connect(moduleSave_, &QPushButton::clicked, this, &CServoCheck::StoreFrameInModule);
  connect(moduleLoad_, &QPushButton::clicked, this, &CServoCheck::FetchFrameFromModule);
  connect(match_, &QPushButton::clicked, this, &CServoCheck::OnMatch);
  connect(adjustOffset_, &QPushButton::clicked, this, &CServoCheck::OnAdjustOffset);

  auto* modules = new QHBoxLayout;
  modules->addWidget(BuildModuleGroup(0));
  modules->addWidget(BuildModuleGroup(1));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(modules, 1);
}

// Row 0 of the grid holds the header and rows 1 to kRows hold the channels, each across seven
// columns: check, position, bar, Speed, speed, Time, time.
QWidget* CServoCheck::BuildModuleGroup(int module) {
  auto* group = new QGroupBox(this);
  auto* grid = new QGridLayout(group);
  grid->setVerticalSpacing(2);
  grid->setHorizontalSpacing(4);

  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(Label("Module ID:"), group));
  moduleId_[module] = new QLabel(QStringLiteral("0"), group);
  moduleId_[module]->setObjectName(Named(module == 0 ? ctl::kModuleId0 : ctl::kModuleId1));
  head->addWidget(moduleId_[module]);
  head->addSpacing(12);
  moduleVersion_[module] = new QLabel(QStringLiteral("(Ver:0000)"), group);
  moduleVersion_[module]->setObjectName(Named(module == 0 ? ctl::kModuleVersion0 : ctl::kModuleVersion1));
  head->addWidget(moduleVersion_[module]);
  head->addStretch(1);
  // Created for both modules so the two headers match in height.
  auto* enable = new QCheckBox(Text(ctl::kModule1Enable, "Enable"), group);
  if (module == 1) {
    module1Enable_ = enable;
    module1Enable_->setObjectName(Named(ctl::kModule1Enable));
    connect(module1Enable_, &QCheckBox::clicked, this, &CServoCheck::OnModuleEnable);
  } else {
    // Module 0 has no such box; an unseen one of the same size keeps both modules' rows level.
    QSizePolicy keep = enable->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    enable->setSizePolicy(keep);
    enable->hide();
  }
  head->addWidget(enable);
  grid->addLayout(head, 0, 0, 1, 7);

  for (int r = 0; r < kRows; ++r) {
    RowControls& c = rows_[module][r];
    const int line = r + 1;
    // The ALL row is labelled ALL and the others CH and their index, e.g. CH3.
    const QString name = r == kAllRow ? QStringLiteral("ALL") : QStringLiteral("CH%1").arg(r);
    c.check = new QCheckBox(name, group);
    c.check->setObjectName(Named(RowControl(ctl::kCheck, module, r)));
    // The ALL row's cell also holds the position-all box, which decides whether that row's
    // position and bar may be used.
    if (r == kAllRow) {
      auto* cell = new QHBoxLayout;
      cell->addWidget(c.check);
      positionAll_[module] = new QCheckBox(group);
      positionAll_[module]->setObjectName(Named(module == 0 ? ctl::kPositionAll0 : ctl::kPositionAll1));
      cell->addWidget(positionAll_[module]);
      grid->addLayout(cell, line, 0);
      connect(c.check, &QCheckBox::clicked, this, [this, module] { OnAllCheck(module); });
      connect(positionAll_[module], &QCheckBox::clicked, this, [this, module] { OnPositionAllCheck(module); });
    } else {
      grid->addWidget(c.check, line, 0);
      connect(c.check, &QCheckBox::clicked, this, [this, module, r] { OnChannelCheck(r, module); });
    }

    // Captures module, r and group by reference, which is sound only because it is called within
    // the same loop pass.
    const auto valueEdit = [&](int base, int code) {
      auto* e = new QLineEdit(group);
      e->setObjectName(Named(RowControl(base, module, r)));
      e->setFixedWidth(kValueEditWidth);
      e->setProperty(kFieldCode, code);
      // Any text change, including one made by SetText, reaches OnFieldChange.
      connect(e, &QLineEdit::textChanged, this, [this, code] { OnFieldChange(code); });
      return e;
    };
    c.position = valueEdit(ctl::kPosition, PositionCode(module, r));
    c.bar = new CMyScrollBar(group);
    c.bar->setObjectName(Named(RowControl(ctl::kBar, module, r)));
    c.bar->setMinimumWidth(150);
    // A first range from the module's limits; ApplyKitPreset sets it again before the preset
    // positions go in.
    c.bar->setRange(PositionLimits().lowest[module], PositionLimits().highest[module]);
    // Lets OnHScroll find the row's edit, module and row from the bar alone.
    c.bar->Attach(c.position, module, r);
    connect(c.bar, &CMyScrollBar::Scrolled, this, &CServoCheck::OnHScroll);
    c.speedButton = new PushLikeButton(Label("Speed"), group);
    c.speedButton->setObjectName(Named(RowControl(ctl::kSpeedButton, module, r)));
    c.speedButton->setAutoDefault(false);
    connect(c.speedButton, &QPushButton::clicked, this, [this, module, r] { ToggleRowMode(r, module, ModeButton::Speed); });
    c.speed = valueEdit(ctl::kSpeed, SpeedCode(module, r));
    c.timeButton = new PushLikeButton(Label("Time"), group);
    c.timeButton->setObjectName(Named(RowControl(ctl::kTimeButton, module, r)));
    c.timeButton->setAutoDefault(false);
    connect(c.timeButton, &QPushButton::clicked, this, [this, module, r] { ToggleRowMode(r, module, ModeButton::Time); });
    c.time = valueEdit(ctl::kTime, TimeCode(module, r));

    grid->addWidget(c.position, line, 1);
    grid->addWidget(c.bar, line, 2);
    grid->addWidget(c.speedButton, line, 3);
    grid->addWidget(c.speed, line, 4);
    grid->addWidget(c.timeButton, line, 5);
    grid->addWidget(c.time, line, 6);
  }
  grid->setColumnStretch(2, 1);
  // Row kRows + 1 is the first one below the channel rows.
  grid->setRowStretch(kRows + 1, 1);  // spare height goes below the rows
  return group;
}

// --- data exchange ---------------------------------------------------------

void CServoCheck::ShowBoxText(const QString& text) {
  plat::qt::MessageBoxRequest r;
  r.caption = QString::fromLatin1(kAppTitle);
  r.text = text;
  r.icon = plat::qt::BoxIcon::Warning;
  r.beep = plat::qt::Beep::Warning;
  plat::qt::CurrentPrompts().ShowMessageBox(r);
}

// Copies every edit into model_ in order and stops at the first bad one, with a box and the focus
// on it; fields before it are already stored. The Done guard undoes the taking_ count on every
// return path. E.g. " 12 " is read as 12, while "abc" or an empty edit fails.
bool CServoCheck::TakeFields() {
  ++taking_;
  struct Done {
    int& n;
    ~Done() { --n; }
  } done{taking_};
  const auto fail = [this](QLineEdit* edit, const QString& text) {
    ShowBoxText(text);
    edit->setFocus();
    edit->selectAll();
    return false;
  };
  // With no range only the integer form is checked.
  const auto integer = [&](QLineEdit* edit, int& out, std::optional<std::pair<int, int>> range) {
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    if (!ok) return fail(edit, LoadString(ids::kEnterInteger));
    if (range && (value < range->first || value > range->second))
      return fail(edit, LoadString(ids::kEnterIntegerBetween).arg(range->first).arg(range->second));
    out = value;
    return true;
  };
  // The frame id may go from 0 up to a bound that depends on both modules' versions.
  if (!integer(frameIdEdit_, model_.frameId,
               std::pair{0, LargestFrameId(link_.ModuleVersion(0), link_.ModuleVersion(1))}))
    return false;
  model_.frameName = frameNameEdit_->text();
  for (int m = 0; m < kModules; ++m) model_.positionAll[m] = positionAll_[m]->isChecked() ? 1 : 0;
  model_.module1InUse = module1Enable_->isChecked() ? 1 : 0;
  // Speed and time are each checked against 0..kMaxRowValue.
  const std::pair<int, int> values{0, kMaxRowValue};
  for (int m = 0; m < kModules; ++m) {
    for (int r = 0; r < kRows; ++r) {
      RowControls& c = rows_[m][r];
      FrameRow& row = model_.rows[m][r];
      row.enabled = c.check->isChecked() ? 1 : 0;
      // The position gets no range here; PositionItem brings it within the module's limits when a
      // request is built.
      if (!integer(c.position, row.position, std::nullopt)) return false;
      if (!integer(c.speed, row.speed, values)) return false;
      if (!integer(c.time, row.time, values)) return false;
    }
  }
  return true;
}

// setText emits textChanged and so calls OnFieldChange; leaving equal text alone keeps a rewrite
// from counting as an edit.
void CServoCheck::SetText(QLineEdit* edit, const QString& text) {
  // Only a real change counts as an edit of the field.
  if (edit->text() != text) edit->setText(text);
}

// setChecked does not emit clicked, so filling the boxes runs none of the row handlers.
void CServoCheck::ShowModel() {
  SetText(frameIdEdit_, QString::number(model_.frameId));
  SetText(frameNameEdit_, model_.frameName);
  for (int m = 0; m < kModules; ++m) positionAll_[m]->setChecked(model_.positionAll[m] != 0);
  module1Enable_->setChecked(model_.module1InUse != 0);
  for (int m = 0; m < kModules; ++m) {
    for (int r = 0; r < kRows; ++r) {
      RowControls& c = rows_[m][r];
      const FrameRow& row = model_.rows[m][r];
      c.check->setChecked(row.enabled != 0);
      SetText(c.position, QString::number(row.position));
      SetText(c.speed, QString::number(row.speed));
      SetText(c.time, QString::number(row.time));
    }
  }
}

// --- opening ----------------------------------------------------------------

void CServoCheck::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later shows neither queue nor run the opening again.
  if (initQueued_ || opened_) return;
  initQueued_ = true;
  // Queued so the opening runs after the show has finished.
  QMetaObject::invokeMethod(this, [this] { OnInitDialog(); }, Qt::QueuedConnection);
}

void CServoCheck::EndEditor() {
  // Queued, so the page is ended only after the current handler has returned; nothing happens
  // without an endEditor callback.
  if (endEditor) QMetaObject::invokeMethod(this, [this] { endEditor(); }, Qt::QueuedConnection);
}

bool CServoCheck::OnInitDialog() {
  if (opened_) return true;
  opened_ = true;
  ShowModel();
  // The link reports through this page's windows from here on, which OnDestroy undoes.
  link_.SetUi(linkUi_.get());
  model_.frameName = LoadString(str::kUntitled);
  ShowModel();

  const QString work = ProgramFolderPath(QStringLiteral("ServoFrame"));
  // The current folder changes only when the ServoFrame folder exists.
  if (IsDirectory(work)) QDir::setCurrent(work);
  catalog::LoadDebugInfoEx(false, ProgramFolderPath(QStringLiteral("Lib\\debug.tmp")).toStdString());

  // The copies go where every program of the system keeps this user's temporary files.
  const std::optional<std::string> temp = plat::TempFolder();
  // Without a temp folder the opening stops here, without ending the editor and without queuing
  // OnPageStart.
  if (!temp || !tempFolder_.Create(*temp)) return false;
  link_.SetTempFolder(tempFolder_.Path());

  ServoImageJob job;
  job.programFolder = ProgramFolder().toStdString();
  job.tempFolder = tempFolder_.Path();
  std::tie(job.moduleId0, job.moduleId1) = ServoImageIds(selection_.moduleId0, selection_.moduleId1);
  link_.SetModule1InUse(selection_.module1InUse != 0);
  job.showMessage = [](unsigned id) { StringBox(id, plat::qt::BoxButtons::Ok, plat::qt::BoxIcon::Error); };
  // A failed image preparation ends the editor, yet still counts as opened.
  if (!PrepareServoManagerImages(job)) {
    EndEditor();
    return true;
  }

  version_->setText(LoadString(str::kVersion));
  PublishedKitFacts() = KitFacts{{selection_.leftKind, selection_.rightKind},
                                 {selection_.module0InUse, selection_.module1InUse}};
  model_.moduleIds = {selection_.moduleId0, selection_.moduleId1};
  moduleId_[0]->setText(QString::number(selection_.moduleId0));
  moduleId_[1]->setText(QString::number(selection_.moduleId1));
  // A right side of kind kOff leaves module 1's enable box and id unusable.
  const bool rightOff = selection_.rightKind == kind::kOff;
  module1Enable_->setEnabled(!rightOff);
  moduleId_[1]->setEnabled(!rightOff);
  const bool strider8 = selection_.leftKind == kind::kStrider8 || selection_.rightKind == kind::kStrider8;
  // Match and module Save and Load stay off whenever either side is kStrider8.
  for (QPushButton* b : {match_, moduleSave_, moduleLoad_}) b->setEnabled(!strider8);

  // A failed connection is only warned about; the page still starts.
  if (!link_.ConnectServoManager())
    StringBox(str::kResetFailed, plat::qt::BoxButtons::Ok, plat::qt::BoxIcon::Warning);

  QMetaObject::invokeMethod(this, &CServoCheck::OnPageStart, Qt::QueuedConnection);
  return true;
}

void CServoCheck::OnPageStart() {
  // Runs once; a cancel at the warning ends the editor.
  if (started_) return;
  started_ = true;
  if (StringBox(str::kStartWarning, plat::qt::BoxButtons::OkCancel, plat::qt::BoxIcon::Question) !=
      plat::qt::Button::Ok) {
    EndEditor();
    return;
  }
  // The flags start from the model's ticks, the preset may change them, and the result is copied
  // back.
  KitEnableFlags flags;
  for (int m = 0; m < kModules; ++m)
    for (int r = 0; r < kRows; ++r) flags.enabled[m][r] = model_.rows[m][r].enabled;
  flags.module1Enabled = model_.module1InUse;
  LoadKitPreset(selection_.kit, flags);
  for (int m = 0; m < kModules; ++m)
    for (int r = 0; r < kRows; ++r) model_.rows[m][r].enabled = flags.enabled[m][r];
  // A robot without a module 1 never sends it a frame, whatever the preset ticks.
  model_.module1InUse = flags.module1Enabled && selection_.module1InUse ? 1 : 0;

  ApplyKitPreset();
  for (int m = 0; m < kModules; ++m)
    for (int r = 0; r < kRows; ++r) RefreshRowControls(r, m);
  OnModuleEnable();
  model_.pendingEdit = kNoEdit;
  if (link_.DeviceOpen()) {
    // Offsets are read before any frame is played; a failed read also skips ApplyModuleKindLimits.
    if (!FetchBothModulesOffsets()) return;
    PlayFrame();
  }
  ApplyModuleKindLimits();
}

bool CServoCheck::FetchBothModulesOffsets() {
  // One wait box covers both reads.
  linkUi_->ShowWait(str::kSettingPreset, 0);
  const int offsets0 = FetchModuleOffsets(0);
  // A robot without a module 1 has no offsets there to read.
  const int offsets1 = selection_.module1InUse ? FetchModuleOffsets(1) : 1;
  linkUi_->CloseWait();
  if (offsets0 && offsets1) return true;
  ShowBoxText(QString::fromLatin1(kOffsetReadFailed));
  return false;
}

void CServoCheck::OnLinkConnected() {
  // Each TakeFields keeps the model in step with the edits before the next step rewrites them from
  // the model; the results are not checked.
  TakeFields();
  ApplyKitPreset();
  for (int m = 0; m < kModules; ++m)
    for (int r = 0; r < kRows; ++r) RefreshRowControls(r, m);
  OnModuleEnable();
  TakeFields();
  model_.pendingEdit = kNoEdit;
  // The stop image holds the device with no servo manager to ask (the
  // continuous page's Stop): there are no offsets to read and no frame to play.
  if (!link_.DeviceOpen() || !link_.WorkerRunning()) return;
  if (!FetchBothModulesOffsets()) return;
  TakeFields();
  PlayFrame();
}

// --- row controls -------------------------------------------------------------

int CServoCheck::Lowest(int module) const { return PositionLimits().lowest[module]; }
int CServoCheck::Highest(int module) const { return PositionLimits().Highest(module); }
// Clamping is done by PositionLimits, whose own rule is not shown here.
int CServoCheck::ClampToLimits(int module, int position) const {
  return PositionLimits().Clamp(module, position);
}

void CServoCheck::SetBarPosition(int module, int row, int position) {
  // The ALL row's bar moves only while its position-all box is ticked.
  if (row == kAllRow && !model_.positionAll[module]) return;
  // setValue emits no actionTriggered, so this sets no Scrolled step in motion.
  rows_[module][row].bar->setValue(ClampToLimits(module, position));
}

void CServoCheck::ShowModeButtons(int module, int row) {
  // Any other mode, such as kModeFull, leaves both buttons unpressed.
  const int mode = model_.rows[module][row].mode;
  rows_[module][row].speedButton->setChecked(mode == kModeSpeed);
  rows_[module][row].timeButton->setChecked(mode == kModeTime);
}

void CServoCheck::ApplyKitPreset() {
  // Positions, speeds, times and modes are reset only on the first call; later calls only set the
  // ids and show the model.
  if (!model_.presetApplied) {
    for (int m = 0; m < kModules; ++m) {
      for (int r = 0; r < kRows; ++r) {
        RowControls& c = rows_[m][r];
        // Each row starts at its module's start position and in kModeFull, with speed and time 0.
        const int preset = StartPositions()[m][r];
        c.bar->setRange(Lowest(m), Highest(m));
        c.bar->setValue(preset);
        c.bar->Attach(c.position, m, r);
        FrameRow& row = model_.rows[m][r];
        row.position = preset;
        row.speed = 0;
        row.time = 0;
        row.mode = kModeFull;
      }
    }
    model_.presetApplied = 1;
  }
  // On every call the model's module ids become 0 and 1, whatever the selection holds.
  model_.moduleIds = {0, 1};
  ShowModel();
}

void CServoCheck::RefreshRowControls(int row, int module) {
  // Any module but 0 or 1 is ignored.
  if (module != 0 && module != 1) return;
  // Stores the edits first so ShowModel below does not overwrite unsaved typing; the result is not
  // checked.
  TakeFields();
  RowControls& c = rows_[module][row];
  const bool enabled = model_.rows[module][row].enabled != 0;
  for (QWidget* w : std::initializer_list<QWidget*>{c.position, c.bar, c.speedButton, c.speed, c.timeButton, c.time})
    w->setEnabled(enabled);
  if (row == kAllRow) {
    positionAll_[module]->setEnabled(enabled);
    if (enabled) {
      // An enabled ALL row still keeps its position and bar off while position-all is unticked.
      c.position->setEnabled(model_.positionAll[module] != 0);
      c.bar->setEnabled(model_.positionAll[module] != 0);
    }
  }
  ShowModel();
}

void CServoCheck::ApplyModuleKindLimits() {
  const auto apply = [this](int module, int kindId) {
    // Kinds kStriderA, kHelmsman16 and kHelmsman32 enable every row's check; an eight-channel kind
    // enables rows 0 to 7 and clears and locks the rest; any other kind is left as it stands.
    if (kindId == kind::kStriderA || kindId == kind::kHelmsman16 || kindId == kind::kHelmsman32) {
      for (int r = 0; r < kRows; ++r) rows_[module][r].check->setEnabled(true);
    } else if (IsEightChannelKind(kindId)) {
      for (int r = 0; r < kRows; ++r) {
        RowControls& c = rows_[module][r];
        if (r < 8) {
          c.check->setEnabled(true);
          continue;
        }
        c.check->setEnabled(false);
        c.check->setChecked(false);
        model_.rows[module][r].enabled = 0;
        for (QWidget* w : std::initializer_list<QWidget*>{c.speedButton, c.timeButton, c.position, c.speed, c.time, c.bar})
          w->setEnabled(false);
      }
      // Position-all is locked for eight-channel kinds.
      if (positionAll_[module]) positionAll_[module]->setEnabled(false);
    }
  };
  // Module 0 is limited only when no standard kit is chosen, and module 1 only while it is in use.
  if (selection_.standardKit == 0) apply(0, selection_.leftKind);
  if (model_.module1InUse) apply(1, selection_.rightKind);
}

void CServoCheck::OnModuleEnable() {
  // Module 1's rows follow the enable box as stored by TakeFields.
  TakeFields();
  const bool inUse = model_.module1InUse != 0;
  for (int r = 0; r < kRows; ++r) {
    RowControls& c = rows_[1][r];
    c.check->setEnabled(inUse);
    const bool on = inUse && model_.rows[1][r].enabled;
    for (QWidget* w : std::initializer_list<QWidget*>{c.position, c.bar, c.speedButton, c.speed, c.timeButton, c.time})
      w->setEnabled(on);
    // The ALL row's position follows its position-all flag, as everywhere else.
    if (r == kAllRow && on && !model_.positionAll[1]) {
      c.position->setEnabled(false);
      c.bar->setEnabled(false);
    }
  }
  // Position-all for module 1 needs both the module in use and its ALL row enabled.
  positionAll_[1]->setEnabled(inUse && model_.rows[1][kAllRow].enabled);
}

// --- requests ---------------------------------------------------------------------

int CServoCheck::Post(const std::vector<LinkItem>& items) {
  // The timeout depends on the request code in byte 2 of the first item, so items must not be
  // empty.
  return link_.PostLinkRequest(items.data(), static_cast<int>(items.size()),
                               RequestTimeout(link_.Timings(), items[0].data[2]));
}

// Returns 1 when 16 offsets were read, else 0. The reply is 4 items of 4 bytes, item k byte b
// being offset 4k + b, e.g. item 2 byte 1 is offset 9, and each byte is read as signed, so 0xFF
// gives -1.
int CServoCheck::FetchModuleOffsets(int module) {
  if (!link_.EnsureServoManager()) return 0;
  if (!Post(ReadOffsetsRequest(module))) return 0;
  LinkItem reply[4];
  // Anything but 1 from the wait is taken as failure.
  if (link_.WaitLinkReply(reply, 4) != 1) return 0;
  for (int k = 0; k < 4; ++k)
    for (int b = 0; b < 4; ++b) ServoOffsets().Set(module, 4 * k + b, static_cast<std::int8_t>(reply[k].data[b]));
  return 1;
}

void CServoCheck::SendModuleFrame(int module, int sequence) {
  // Refreshes model_ from the edits before the request is built; a failed read is not checked.
  TakeFields();
  if (!link_.EnsureServoManager()) return;
  linkUi_->ShowWait(str::kSettingPositions, 0);
  // Post's result is not checked.
  Post(ModuleFrameRequest(model_, module, sequence));
  linkUi_->CloseWait();
}

void CServoCheck::PlayFrame() {
  const bool both = model_.module1InUse != 0;
  // Module 0 alone gets sequence 1; with module 1 in use module 0 gets 0 and module 1 gets 2.
  SendModuleFrame(0, FrameSequence(0, both));
  if (model_.module1InUse) SendModuleFrame(1, FrameSequence(1, true));
}

void CServoCheck::SendMoveChannel(int module, int row) {
  // A disabled row sends nothing.
  if (!model_.rows[module][row].enabled) return;
  if (!link_.EnsureServoManager()) return;
  Post(MoveChannelRequest(model_, module, row));
}

void CServoCheck::SendMoveAll(int module) {
  // Nothing is sent while the module's ALL row is disabled.
  if (!model_.rows[module][kAllRow].enabled) return;
  if (!link_.EnsureServoManager()) return;
  Post(MoveAllRequest(model_, module));
}

}  // namespace motion
