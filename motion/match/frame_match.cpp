/*
 * Implements the frame match dialog. The constructor builds a file list, one slot list per module
 * sized by MatchSlotCount from the modules' versions, and the buttons, then fills the file list
 * from the program's ServoFrame folder. Most commands first copy the lists' selections into
 * selected_ through TakeFields; OnReadAll uses them as last taken. Reads go through the robot link
 * into a 64-item reply array and are written as frame files, while sends read frame files and post
 * store requests. A slot's entry is renamed to its file after a successful transfer, and reject
 * writes all entries to FrameMatch.txt.
 */
#include "match/frame_match.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "common/file_dialogs.h"
#include "common/motion_box.h"
#include "common/motion_paths.h"
#include "common/motion_strings.h"
#include "common/scoped_wait.h"
#include "frames/frame_file_commands.h"
#include "link/robot_link.h"
#include "match/match_dialogs.h"
#include "platform/binio.h"

namespace motion {
namespace {

using plat::qt::BoxButtons;
using plat::qt::BoxIcon;
using plat::qt::Button;

QString Id(int id) { return QString::number(id); }

void Say(unsigned id) { StringBox(id, BoxButtons::Ok, BoxIcon::None); }

}  // namespace

// With no link given, the dialog uses the shared RobotLink instance. slotCount_ is declared after
// link_, so the module versions can already be read in this initialiser list.
CFrameMatch::CFrameMatch(int moduleId0, int moduleId1, bool module1InUse, QWidget* parent, RobotLink* link)
    : QDialog(parent),
      link_(link ? *link : RobotLink::Instance()),
      moduleIds_{moduleId0, moduleId1},
      module1InUse_(module1InUse),
      slotCount_(MatchSlotCount(link_.ModuleVersion(0), link_.ModuleVersion(1))) {
  // By default these answers come from the small dialogs run modally; tests replace the functions
  // so no window opens.
  askFrameSlot = [this](int slot0, int slot1) { return CChooseID(slot0, slot1, this).exec(); };
  askOverwrite = [this] { return COverWrite(this).exec(); };

  setObjectName(Id(kDialogId));
  setWindowTitle(DialogText(kDialogId, 0, QStringLiteral("Frame Match")));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(DialogText(kDialogId, QStringLiteral("Frame Files:")), this), 0, 0);
  files_ = new QListWidget(this);
  files_->setObjectName(Id(kFileList));
  files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(files_, 1, 0);

  auto* buttons = new QVBoxLayout;
  // Each button's object name is its dialog string id, and auto-default is off so focus never
  // makes it the button Enter presses.
  auto addButton = [&](int id, const char* text, void (CFrameMatch::*handler)()) {
    auto* b = new QPushButton(DialogText(kDialogId, id, QString::fromLatin1(text)), this);
    b->setObjectName(Id(id));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, handler);
    buttons->addWidget(b);
  };
  buttons->addStretch();
  addButton(kNew, "New<<", &CFrameMatch::OnNew);
  addButton(kRead, "<<", &CFrameMatch::OnRead);
  addButton(kReadAll, "All<<", &CFrameMatch::OnReadAll);
  addButton(kSend, ">>", &CFrameMatch::SendMatchedFrames);
  buttons->addStretch();
  layout->addLayout(buttons, 1, 1);

  for (int m = 0; m < kModules; ++m) {
    auto* label = new QLabel(QStringLiteral("%1 %2").arg(LoadString(104)).arg(moduleIds_[m]), this);
    label->setObjectName(Id(kModuleLabel[m]));
    layout->addWidget(label, 0, 2 + m);
    lists_[m] = new QListWidget(this);
    lists_[m]->setObjectName(Id(kModuleList[m]));
    lists_[m]->setSelectionMode(QAbstractItemView::SingleSelection);
    // Each module list starts with one "Frame n" entry per slot, so a row index is a slot number
    // throughout this file.
    for (int slot = 0; slot < slotCount_; ++slot) lists_[m]->addItem(FrameSlotText(slot));
    layout->addWidget(lists_[m], 1, 2 + m);
  }
  // Module 1's list is disabled when unused but still filled, so SaveFrameMatchList writes its
  // entries as well.
  lists_[1]->setEnabled(module1InUse_);

  auto* bottom = new QHBoxLayout;
  auto* browse = new QPushButton(DialogText(kDialogId, kBrowse, QStringLiteral("Browse...")), this);
  browse->setObjectName(Id(kBrowse));
  browse->setAutoDefault(false);
  connect(browse, &QPushButton::clicked, this, &CFrameMatch::OnBrowse);
  bottom->addWidget(browse);
  folderText_ = new QLabel(this);
  folderText_->setObjectName(Id(kFolderText));
  bottom->addWidget(folderText_, 1);
  auto* close = new QPushButton(DialogText(kDialogId, kClose, QStringLiteral("Close")), this);
  close->setObjectName(Id(kClose));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &CFrameMatch::reject);
  bottom->addWidget(close);
  layout->addLayout(bottom, 2, 0, 1, 4);

  folder_ = ProgramFolderPath(QStringLiteral("ServoFrame"));
  // The trailing slash matters because later code joins folder_ and a file name by plain
  // concatenation.
  if (!folder_.endsWith(u'/')) folder_ += u'/';
  folderText_->setText(folder_);
  FillFrameFileList(folder_);
  resize(620, 360);
}

void CFrameMatch::FillFrameFileList(const QString& folder) {
  // Also makes the folder the process's current directory.
  QDir::setCurrent(folder);
  files_->clear();
  // Only plain files with the two frame extensions are listed, sorted case-insensitively.
  QStringList names = QDir(folder).entryList({QStringLiteral("*.frm"), QStringLiteral("*.ftxt")}, QDir::Files);
  names.sort(Qt::CaseInsensitive);
  files_->addItems(names);
}

void CFrameMatch::TakeFields() {
  for (int m = 0; m < kModules; ++m) {
    const auto chosen = lists_[m]->selectedItems();
    // -1 marks a module with no selected slot. With single selection, the first selected item is
    // the only one.
    selected_[m] = chosen.isEmpty() ? -1 : lists_[m]->row(chosen.front());
  }
}

QStringList CFrameMatch::SelectedFiles() const {
  QStringList names;
  for (int row = 0; row < files_->count(); ++row)
    if (files_->item(row)->isSelected()) names << files_->item(row)->text();
  return names;
}

// Gives the frame id written into a file: the single selected slot, or the shared slot when both
// modules select the same one. Only two different slots ask the user. For example, slots 3 and 7
// ask, and any answer other than a module gives -1. With neither slot selected, s1 returns -1.
int CFrameMatch::ChooseFrameNumber() {
  const int s0 = selected_[0];
  const int s1 = selected_[1];
  if (s0 < 0) return s1;
  if (s1 < 0 || s1 == s0) return s0;
  switch (askFrameSlot(s0, s1)) {
    case CChooseID::kFirstModule: return s0;
    case CChooseID::kSecondModule: return s1;
    default: return -1;
  }
}

bool CFrameMatch::ReadSelectedSlots(std::array<LinkItem, 64>& replies) {
  for (int m = 0; m < kModules; ++m)
    if (selected_[m] >= 0 && !link_.ReadFrameFromModule(selected_[m], m, replies.data())) return false;
  return true;
}

bool CFrameMatch::WriteFrame(const QString& path, int frameId, const std::array<bool, kModules>& selected,
                             const std::array<LinkItem, 64>& replies) {
  const FrameModel model = FrameFromModules(frameId, moduleIds_, selected, replies.data());
  const FrameFileStatus status = WriteFrameFile(path, model);
  if (status == FrameFileStatus::kOk) return true;
  // The message names the file and the platform's last write failure reason.
  TextBox(FrameFileMessage(status, path, QString::fromStdString(plat::WriteFailureReason())));
  return false;
}

void CFrameMatch::OnNew() {
  TakeFields();
  if (selected_[0] < 0 && selected_[1] < 0) return Say(36880);
  const int frame = ChooseFrameNumber();
  if (frame < 0) return;
  const QString path = AskSaveFileName(kFrameFileFilter, folder_, QStringLiteral("untitled"),
                                       QString::fromLatin1(kFrameTextExtension));
  if (path.isEmpty()) return;
  // An existing file is replaced only after a Yes to string 118.
  if (QFileInfo::exists(path) && StringBox(118, BoxButtons::YesNo, BoxIcon::Question) != Button::Yes) return;
  std::array<LinkItem, 64> replies{};
  if (!ReadSelectedSlots(replies)) return;
  const bool written = WriteFrame(path, frame, {selected_[0] >= 0, selected_[1] >= 0}, replies);
  // The list is refilled before the result is checked, so it shows the folder's files whether or
  // not the write succeeded.
  Refill();
  if (!written) return;
  // Only after a successful write are the selected slots renamed to the new file's name.
  for (int m = 0; m < kModules; ++m)
    if (selected_[m] >= 0) lists_[m]->item(selected_[m])->setText(QFileInfo(path).fileName());
}

// Needs exactly one chosen file and at least one selected slot; the chosen file is then
// overwritten with the frames read, without asking.
void CFrameMatch::OnRead() {
  TakeFields();
  const QStringList chosen = SelectedFiles();
  if (chosen.isEmpty()) return Say(128);
  if (chosen.size() > 1) return Say(130);
  if (selected_[0] < 0 && selected_[1] < 0) return Say(127);
  const int frame = ChooseFrameNumber();
  if (frame < 0) return;
  std::array<LinkItem, 64> replies{};
  if (!ReadSelectedSlots(replies)) return;
  if (!WriteFrame(folder_ + chosen.front(), frame, {selected_[0] >= 0, selected_[1] >= 0}, replies)) return;
  for (int m = 0; m < kModules; ++m)
    if (selected_[m] >= 0) lists_[m]->item(selected_[m])->setText(chosen.front());
}

// Reads every slot into its own file, named after the chosen name plus the slot number:
// "walk.ftxt" at slot 12 gives "walk12.ftxt".
void CFrameMatch::OnReadAll() {
  const QString path = AskSaveFileName(kFrameFileFilter, folder_, QStringLiteral("untitled"),
                                       QString::fromLatin1(kFrameTextExtension));
  if (path.isEmpty()) return;
  const QFileInfo chosen(path);
  const QString extension = chosen.suffix().isEmpty() ? QString() : u'.' + chosen.suffix();
  // The slots as the lists were last taken; this action does not take them.
  const std::array<bool, kModules> selected{selected_[0] >= 0, selected_[1] >= 0};
  // The flag is checked after each read and after each pump. Anything that clears it ends the loop
  // at the next check.
  link_.FrameTransferActive().store(true);
  {
    // One box for the whole run: each read shows its slot in it.
    const WaitRun run(link_);
    // Becomes true after an All answer, so no later existing file is asked about.
    bool all = false;
    for (int slot = 0; slot < slotCount_; ++slot) {
      const QString file = ReplaceFileName(path, chosen.completeBaseName() + QString::number(slot) + extension);
      if (QFileInfo::exists(file) && !all) {
        const int answer = askOverwrite();
        // Cancel ends the run, No skips the slot without reading it, and Yes or All overwrite the
        // file.
        if (answer == COverWrite::kCancel) break;
        if (answer == COverWrite::kNo) continue;
        if (answer == COverWrite::kAll) all = true;
      }
      std::array<LinkItem, 64> replies{};
      // Module 0 is always read. A failed read or a cleared flag ends the run, and files already
      // written stay.
      if (!link_.ReadFrameFromModule(slot, 0, replies.data()) || !link_.FrameTransferActive().load()) break;
      // A robot without a module 1 has no frames there to read.
      if (link_.Module1InUse() &&
          (!link_.ReadFrameFromModule(slot, 1, replies.data()) || !link_.FrameTransferActive().load()))
        break;
      // `selected` comes from the last TakeFields, so a module that was not selected then is
      // written with its rows off even though it was read.
      if (!WriteFrame(file, slot, selected, replies)) break;
      const QString name = QFileInfo(file).completeBaseName();
      // Both lists get this slot's new name, including module 1's when it is not in use.
      for (QListWidget* list : lists_) list->item(slot)->setText(name);
      // Between two slots the windows paint and a Cancel pressed now ends the run.
      link_.PumpUi();
      if (!link_.FrameTransferActive().load()) break;
    }
  }
  // Cleared once the WaitRun scope has closed, whether the loop finished or broke off.
  link_.FrameTransferActive().store(false);
  Refill();
}

// Sends the k-th chosen file into slot selected_[m] + k of each module taking part. For example,
// three files with module 0 at slot 10 fill slots 10, 11 and 12.
void CFrameMatch::SendMatchedFrames() {
  TakeFields();
  const QStringList chosen = SelectedFiles();
  if (chosen.isEmpty()) return Say(128);
  if (selected_[0] < 0 && selected_[1] < 0) return Say(127);
  for (int m = 0; m < kModules; ++m)
    if (selected_[m] >= 0 && selected_[m] + chosen.size() > lists_[m]->count()) return Say(129);
  // Module 1 takes part only when it is in use, whatever its list's selection.
  const std::array<bool, kModules> takesPart{selected_[0] >= 0, selected_[1] >= 0 && module1InUse_};
  // One box for the whole run, naming the file on its way.
  std::optional<ScopedWait> wait;
  for (int k = 0; k < chosen.size(); ++k) {
    const QString path = folder_ + chosen[k];
    const FrameReadResult read = ReadFrameFile(path);
    if (read.status != FrameFileStatus::kOk) {
      // The wait box is closed before the error box appears. Files sent before this one stay sent.
      wait.reset();
      TextBox(FrameFileMessage(read.status, path));
      return;
    }
    std::vector<LinkItem> items;
    for (int m = 0; m < kModules; ++m) {
      if (!takesPart[m]) continue;
      const auto part = StoreRequest(read.frame, m, selected_[m] + k);
      items.insert(items.end(), part.begin(), part.end());
    }
    // No items means no module takes part, which ends the run.
    if (items.empty()) return;
    if (!link_.DeviceOpen()) wait.reset();  // the connect shows boxes of its own
    // If the servo manager cannot be made ready, the run ends; earlier files are already sent.
    if (!link_.EnsureServoManager()) return;
    const QString text =
        DialogText(ScopedWait::kDialogId, QStringLiteral("Download file '%s'...")).replace(QStringLiteral("%s"), chosen[k]);
    // The wait box is made for the first file, or again after a connect closed it; otherwise it is
    // only retitled.
    if (wait) wait->SetText(text);
    else wait.emplace(text, this);
    // Only a result of 1 counts as sent. The timeout comes from the link's timings for the store
    // command.
    const bool sent = link_.PostLinkRequest(items.data(), static_cast<int>(items.size()),
                                            RequestTimeout(link_.Timings(), kStoreCommand)) == 1;
    if (!sent) return;
    // Entries are renamed file by file, so if a later file fails, the earlier slots still show
    // their files.
    for (int m = 0; m < kModules; ++m)
      if (takesPart[m]) lists_[m]->item(selected_[m] + k)->setText(chosen[k]);
  }
}

void CFrameMatch::OnBrowse() {
  CDirDialog browser;
  browser.title = FileDialogTitle("Location:");
  browser.initialSelection = folder_;
  // Only a DoBrowse result of 1 changes the folder; the file list is then refilled from the new
  // folder.
  if (browser.DoBrowse() != 1) return;
  folder_ = browser.chosenPath;
  if (!folder_.endsWith(u'/')) folder_ += u'/';
  folderText_->setText(folder_);
  FillFrameFileList(folder_);
}

void CFrameMatch::SaveFrameMatchList() {
  std::array<QStringList, kModules> entries;
  for (int m = 0; m < kModules; ++m)
    for (int slot = 0; slot < lists_[m]->count(); ++slot) entries[m] << lists_[m]->item(slot)->text();
  WriteFrameMatchList(ProgramFolderPath(QString::fromLatin1(kFrameMatchFile)), moduleIds_, entries);
}

void CFrameMatch::reject() {
  SaveFrameMatchList();
  QDialog::reject();
}

}  // namespace motion
