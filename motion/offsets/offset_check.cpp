/*
 * Runs the servo offsets dialog. Build lays out one group box per module, each with 16 channel
 * rows of label, edit and scroll bar. Initialise, which exec() calls once, zeroes every bar and
 * offset, reads the modules in use over the link and enables each module's Save button. After
 * that, each scroll or edited value goes through SendChannelOffset, which keeps the bar, offsets_
 * and the end arrows in step and posts a set-offset request at once. Clear All and Load From File
 * replace offsets_ whole and resend every enabled channel. offsets_ is the table the edits display
 * and the one AdjustOffsets copies out when the dialog closes.
 */
#include "offsets/offset_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/file_dialogs.h"
#include "common/motion_box.h"
#include "common/motion_strings.h"
#include "common/scoped_wait.h"
#include "frame/editor_state.h"
#include "frame/my_scroll_bar.h"
#include "frames/frame_file_commands.h"
#include "link/robot_link.h"
#include "platform/binio.h"

namespace motion {
namespace {

// Command bytes of the request header: set one channel, read a module's offsets, save a module's
// offsets in the module.
constexpr std::uint8_t kSetOffset = 0x08;
constexpr std::uint8_t kReadOffsets = 0x09;
constexpr std::uint8_t kSaveOffsets = 0x0A;
// A read reply is 4 items of 4 data bytes, one byte per channel: item k, byte i is channel 4k+i,
// so item 2, byte 3 is channel 11.
constexpr int kReplyItems = 4;
// A page click moves by 10, so 5 becomes 15, while 120 stops at 127.
constexpr int kPageStep = 10;
// Save to Module is offered only for modules reporting version 45 or later.
constexpr int kSaveToModuleVersion = 45;

QString Id(int id) { return QString::number(id); }

}  // namespace

COffsetCheck::COffsetCheck(QWidget* parent) : COffsetCheck(RobotLink::Instance(), parent) {}

// link_ is a reference, so the link must outlive the dialog. Until the setters run, every channel
// is enabled and both modules are in use.
COffsetCheck::COffsetCheck(RobotLink& link, QWidget* parent) : QDialog(parent), link_(link) {
  captions_ = {QStringLiteral("Module 0"), QStringLiteral("Module 1")};
  for (auto& module : enabled_) module.fill(true);
  inUse_ = {true, true};
  Build();
}

void COffsetCheck::Build() {
  setObjectName(Id(kDialogId));
  setWindowTitle(DialogText(kDialogId, 0, QStringLiteral("Set Offset")));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(DialogText(kDialogId, QStringLiteral("Enter Offset Value ( -128 ~ 127 )")), this));
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(DialogText(kDialogId, QStringLiteral("FileName : ")), this));
  fileName_ = new QLineEdit(this);
  fileName_->setObjectName(Id(kFileName));
  fileName_->setReadOnly(true);
  nameRow->addWidget(fileName_, 1);
  layout->addLayout(nameRow);

  auto* modules = new QHBoxLayout;
  for (int m = 0; m < kModules; ++m) {
    groups_[m] = new QGroupBox(captions_[m], this);
    groups_[m]->setObjectName(Id(kGroup[m]));
    auto* grid = new QGridLayout(groups_[m]);
    for (int ch = 0; ch < kChannels; ++ch) {
      // Channels 0 to 7 fill columns 0 to 2 and channels 8 to 15 fill columns 3 to 5: channel 10
      // goes to row 2, with its label in column 3, edit in column 4 and bar in column 5.
      const int row = ch % 8;
      const int column = (ch / 8) * 3;
      auto* label = new QLabel(QStringLiteral("CH%1").arg(ch), groups_[m]);
      label->setObjectName(Id(kFirstLabel[m] + ch));
      auto* edit = new QLineEdit(QStringLiteral("0"), groups_[m]);
      edit->setObjectName(Id(kFirstEdit[m] + ch));
      edit->setFixedWidth(44);
      // The dialog filters each edit's events, so eventFilter sees Enter and focus loss on it.
      edit->installEventFilter(this);
      auto* bar = new CMyScrollBar(groups_[m]);
      bar->setObjectName(Id(kFirstBar[m] + ch));
      bar->setMinimumWidth(120);
      grid->addWidget(label, row, column);
      grid->addWidget(edit, row, column + 1);
      grid->addWidget(bar, row, column + 2);
      edits_[m][ch] = edit;
      bars_[m][ch] = bar;
      // The bar learns its edit, module and channel only in Initialise's Attach; OnScrolled reads
      // them back from the bar.
      connect(bar, &CMyScrollBar::Scrolled, this, &COffsetCheck::OnScrolled);
    }
    saveToModule_[m] = new QPushButton(
        DialogText(kDialogId, kSaveToModule[m], m == 0 ? QStringLiteral("Save to Module") : QStringLiteral("Save To Module")),
        groups_[m]);
    saveToModule_[m]->setObjectName(Id(kSaveToModule[m]));
    saveToModule_[m]->setAutoDefault(false);
    // Row 8 lies under the eight channel rows; the button spans all six columns.
    grid->addWidget(saveToModule_[m], 8, 0, 1, 6, Qt::AlignRight);
    // m is captured by value, so each button saves its own module.
    connect(saveToModule_[m], &QPushButton::clicked, this, [this, m] { WriteModuleOffsets(m); });
    modules->addWidget(groups_[m]);
  }
  layout->addLayout(modules);

  auto* buttons = new QHBoxLayout;
  auto addButton = [&](int id, const char* text, auto handler) {
    auto* b = new QPushButton(DialogText(kDialogId, id, QString::fromLatin1(text)), this);
    b->setObjectName(Id(id));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, handler);
    buttons->addWidget(b);
    return b;
  };
  addButton(kUpload, "Upload From Servo", [] {})->hide();
  addButton(kClearAll, "Clear All", [this] { ClearAll(); });
  addButton(kSaveToFile, "Save To File", [this] { SaveOffsetFile(); });
  addButton(kLoadFromFile, "Load From File", [this] { LoadOffsetFile(); });
  addButton(kClose, "Close", [this] { reject(); });
  layout->addLayout(buttons);
}

// Callable after Build, since it also retitles the existing group boxes.
void COffsetCheck::SetModuleCaptions(const QString& module0, const QString& module1) {
  captions_ = {module0, module1};
  for (int m = 0; m < kModules; ++m) groups_[m]->setTitle(captions_[m]);
}

// Only stored here: Initialise applies it, so it and SetModulesInUse must run before exec() or
// Initialise.
void COffsetCheck::SetChannelEnabled(const std::array<std::array<bool, kChannels>, kModules>& enabled) {
  enabled_ = enabled;
}

void COffsetCheck::SetModulesInUse(bool module0, bool module1) { inUse_ = {module0, module1}; }

int COffsetCheck::exec() {
  Initialise();
  return QDialog::exec();
}

void COffsetCheck::Initialise() {
  // A second exec(), or a test that has already called Initialise, neither re-zeroes nor re-reads
  // the modules.
  if (initialised_) return;
  initialised_ = true;
  for (int m = 0; m < kModules; ++m) {
    for (int ch = 0; ch < kChannels; ++ch) {
      CMyScrollBar* bar = bars_[m][ch];
      bar->setRange(kLowestOffset, kHighestOffset);
      bar->setPageStep(kPageStep);
      bar->setValue(0);
      bar->Attach(edits_[m][ch], m, ch);
      // Starts at 0, so a module not in use, or whose read fails, shows 0 on every channel.
      offsets_[m][ch] = 0;
      edits_[m][ch]->setEnabled(enabled_[m][ch]);
      bar->setEnabled(enabled_[m][ch]);
    }
  }
  fileName_->setText(LoadString(114));
  ShowOffsets();

  // Upload From Servo: both modules are always read. Without a servo manager
  // there is nothing to read: the link has said so once, with no box under it.
  if (link_.EnsureServoManager()) {
    // The wait box is closed before the summary box is shown; ReadModuleOffsets may already have
    // shown its own box for the step that failed.
    ScopedWait wait(LoadString(115), parentWidget());
    // A module the robot lacks is not asked: its request would reach the other one.
    const bool read0 = !inUse_[0] || ReadModuleOffsets(0);
    const bool read1 = !inUse_[1] || ReadModuleOffsets(1);
    wait.Close();
    if (!read0 || !read1) TextBox(LoadString(ids::kOffsetsNotLoaded));
  }

  for (int m = 0; m < kModules; ++m) {
    const bool hasChannels = std::find(enabled_[m].begin(), enabled_[m].end(), true) != enabled_[m].end();
    // All three must hold: e.g. a module at version 44, or one with no enabled channel, keeps its
    // Save button disabled.
    saveToModule_[m]->setEnabled(link_.ModuleVersion(m) >= kSaveToModuleVersion && hasChannels && inUse_[m]);
  }
}

// Rewrites all 32 edits from offsets_, which also replaces any text not yet sent.
void COffsetCheck::ShowOffsets() {
  for (int m = 0; m < kModules; ++m)
    for (int ch = 0; ch < kChannels; ++ch) edits_[m][ch]->setText(QString::number(offsets_[m][ch]));
}

bool COffsetCheck::PostOffsetRequest(std::uint8_t argument, int module, std::uint8_t command, std::uint8_t extra) {
  if (!link_.EnsureServoManager()) return false;
  // Two items: the header carrying argument (the channel), module, command and extra (the offset
  // byte), then a zero item; success is a return of exactly 1.
  const LinkItem items[] = {RequestHeader(argument, static_cast<std::uint8_t>(module), command, extra), ZeroItem(4)};
  return link_.PostLinkRequest(items, 2, RequestTimeout(link_.Timings(), command)) == 1;
}

void COffsetCheck::ShowEndArrows(int module, int channel) {
  // An offset of -128 enables only the right arrow, and 127 only the left one.
  const int offset = offsets_[module][channel];
  // At an end a click on its arrow would only send the same trim again.
  bars_[module][channel]->EnableArrows(offset > kLowestOffset, offset < kHighestOffset);
}

void COffsetCheck::SendChannelOffset(int offset, int channel, int module) {
  bars_[module][channel]->setValue(offset);
  offsets_[module][channel] = offset;
  ShowEndArrows(module, channel);
  // The offset goes as a byte: -1 is sent as 255, and 127 as 127.
  PostOffsetRequest(static_cast<std::uint8_t>(channel), module, kSetOffset, static_cast<std::uint8_t>(offset));
}

void COffsetCheck::ApplyModuleOffset(std::uint8_t byte, int module, int channel) {
  // Reverses the send's byte conversion: 255 reads back as -1, and 128 as -128.
  const int offset = static_cast<std::int8_t>(byte);
  bars_[module][channel]->setValue(offset);
  offsets_[module][channel] = offset;
  ShowEndArrows(module, channel);
  ShowOffsets();
}

void COffsetCheck::SendAllOffsets() {
  for (int m = 0; m < kModules; ++m)
    for (int ch = 0; ch < kChannels; ++ch) {
      // Disabled channels keep their value in offsets_ but are neither shown on the bar nor sent.
      if (!enabled_[m][ch]) continue;
      bars_[m][ch]->setValue(offsets_[m][ch]);
      // The first failure ends the run; the link has said why.
      if (!PostOffsetRequest(static_cast<std::uint8_t>(ch), m, kSetOffset, static_cast<std::uint8_t>(offsets_[m][ch])))
        return;
      ShowEndArrows(m, ch);
      // The bars and the wait box paint as the run goes on.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

bool COffsetCheck::ReadModuleOffsets(int module) {
  if (!link_.EnsureServoManager()) return false;
  const LinkItem request[] = {RequestHeader(0, static_cast<std::uint8_t>(module), kReadOffsets), ZeroItem(4)};
  // Either failure leaves this module's offsets_ as they were, and the caller sees false.
  if (link_.PostLinkRequest(request, 2, RequestTimeout(link_.Timings(), kReadOffsets)) != 1) {
    TextBox(LoadString(ids::kDebugInWriteError));
    return false;
  }
  LinkItem reply[kReplyItems];
  if (link_.WaitLinkReply(reply, kReplyItems) != 1) {
    TextBox(LoadString(ids::kDebugOutReadError));
    return false;
  }
  for (int k = 0; k < kReplyItems; ++k)
    for (int i = 0; i < 4; ++i) ApplyModuleOffset(reply[k].data[i], module, 4 * k + i);
  return true;
}

// Each scroll code is turned into a clamped value: at 120, page right gives min(130, 127) = 127.
// Dragging the thumb only updates the edit; the final thumb position sends. End-of-scroll does
// nothing, and unknown codes resend the current value.
void COffsetCheck::OnScrolled(int code, int thumb, CMyScrollBar* bar) {
  const int p = bar->value();
  int value = p;
  switch (code) {
    case scroll::kLineLeft: value = std::max(p - 1, kLowestOffset); break;
    case scroll::kLineRight: value = std::min(p + 1, kHighestOffset); break;
    case scroll::kPageLeft: value = std::max(p - kPageStep, kLowestOffset); break;
    case scroll::kPageRight: value = std::min(p + kPageStep, kHighestOffset); break;
    case scroll::kThumbPosition:
    case scroll::kThumbTrack: value = thumb; break;
    case scroll::kLeftEnd: value = kLowestOffset; break;
    case scroll::kRightEnd: value = kHighestOffset; break;
    case scroll::kEndScroll: return;
    default: break;
  }
  bar->Edit()->setText(QString::number(value));
  // The bar's row is its channel number.
  if (code != scroll::kThumbTrack) SendChannelOffset(value, bar->Row(), bar->Module());
}

void COffsetCheck::OnEditLeft(int module, int channel) {
  // A warning box takes the focus from the edit, which sends another FocusOut; the flag makes that
  // nested call return at once.
  if (checkingEdit_) return;
  checkingEdit_ = true;
  const int kept = offsets_[module][channel];
  bool ok = false;
  // Surrounding blanks are ignored: " 12 " gives 12, and "abc" or an empty field fails.
  const int typed = edits_[module][channel]->text().trimmed().toInt(&ok);
  int offset = kept;
  if (!ok) {
    TextBox(LoadString(ids::kEnterInteger), plat::qt::BoxButtons::Ok, plat::qt::BoxIcon::Warning);
  } else if (typed < kLowestOffset || typed > kHighestOffset) {
    TextBox(LoadString(ids::kEnterIntegerBetween).arg(kLowestOffset).arg(kHighestOffset),
            plat::qt::BoxButtons::Ok, plat::qt::BoxIcon::Warning);
  } else {
    offset = typed;
  }
  // Sent on every focus loss, also when the value stayed.
  SendChannelOffset(offset, channel, module);
  ShowOffsets();
  checkingEdit_ = false;
}

bool COffsetCheck::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter moves the focus on, as Tab does; it never closes the dialog.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  }
  if (event->type() == QEvent::FocusOut) {
    // Looks through all 32 edits for the one that lost the focus.
    for (int m = 0; m < kModules; ++m)
      for (int ch = 0; ch < kChannels; ++ch)
        if (watched == edits_[m][ch]) OnEditLeft(m, ch);
  }
  // The base result is returned, so the edit still handles its own key and focus events.
  return QDialog::eventFilter(watched, event);
}

void COffsetCheck::ClearAll() {
  ScopedWait wait(PleaseWait(), parentWidget());
  // Disabled channels are zeroed as well, although SendAllOffsets sends only the enabled ones.
  for (auto& module : offsets_) module.fill(0);
  ShowOffsets();
  SendAllOffsets();
}

void COffsetCheck::WriteModuleOffsets(int module) {
  if (!link_.EnsureServoManager()) return;
  // A value typed but not yet sent (the field still has the focus) is the one the user means to store.
  for (int ch = 0; ch < kChannels; ++ch) {
    if (!enabled_[module][ch]) continue;
    bool ok = false;
    const int typed = edits_[module][ch]->text().trimmed().toInt(&ok);
    // Text that is not a number, is out of range or equals the stored value is skipped here.
    if (ok && typed >= kLowestOffset && typed <= kHighestOffset && typed != offsets_[module][ch])
      SendChannelOffset(typed, ch, module);
  }
  ScopedWait wait(PleaseWait(), parentWidget());
  // The save request carries only the module; argument and extra are 0.
  PostOffsetRequest(0, module, kSaveOffsets);
}

void COffsetCheck::SaveOffsetFile() {
  // Offers the .otxt extension by default; an existing file is replaced only after a Yes.
  const QString path =
      AskSaveFileName(kOffsetFileFilter, QDir::currentPath(), QString(), QString::fromLatin1(kOffsetTextExtension));
  if (path.isEmpty()) return;
  if (QFileInfo::exists(path) &&
      StringBox(118, plat::qt::BoxButtons::YesNo, plat::qt::BoxIcon::Question) != plat::qt::Button::Yes)
    return;
  const FrameFileStatus status = WriteOffsetFile(path, offsets_);
  if (status != FrameFileStatus::kOk) {
    // The message also carries the platform's reason for the failed write.
    TextBox(FrameFileMessage(status, path, QString::fromStdString(plat::WriteFailureReason())));
    return;
  }
  // A save shows the full path, while a load shows only the file name.
  fileName_->setText(path);
  ShowOffsets();
}

void COffsetCheck::LoadOffsetFile() {
  const QString path = AskOpenFileName(kOffsetFileFilter);
  if (path.isEmpty()) return;
  ScopedWait wait(PleaseWait(), parentWidget());
  const OffsetReadResult read = ReadOffsetFile(path);
  if (read.status != FrameFileStatus::kOk) {
    // Closed first, so the error box is not left under the wait box.
    wait.Close();
    TextBox(FrameFileMessage(read.status, path));
    return;
  }
  // Replaced only after a fully successful read, so a bad file leaves the dialog's offsets
  // untouched.
  offsets_ = read.values;
  fileName_->setText(QFileInfo(path).fileName());
  ShowOffsets();
  SendAllOffsets();
}

void AdjustOffsets(QWidget* parent, const std::array<std::array<bool, kChannels>, kModules>& enabled,
                   const QString& caption0, const QString& caption1, bool module0InUse, bool module1InUse,
                   RobotLink* link) {
  // A null link means the shared RobotLink instance.
  COffsetCheck dialog(link ? *link : RobotLink::Instance(), parent);
  dialog.SetModuleCaptions(caption0, caption1);
  dialog.SetChannelEnabled(enabled);
  dialog.SetModulesInUse(module0InUse, module1InUse);
  dialog.exec();
  // All 32 values are copied, including disabled channels and the zeros of modules that were not
  // read.
  ServoOffsetTable& table = ServoOffsets();
  for (int m = 0; m < kModules; ++m)
    for (int ch = 0; ch < kChannels; ++ch) table.Set(m, ch, dialog.Offsets()[m][ch]);
}

}  // namespace motion
