/*
 * Lets the user pick one of six robot kits and, for each side, a module kind and a module id, then
 * copies the choice into a KitSelection on OK. A kit button refills both kind lists from the kit
 * table and sets the ids the kit's row names. A kind change narrows the other side's kind list and
 * refills the id lists. An id change is checked against the other side. remembered_ keeps each
 * side's last accepted kind text so repeated signals are ignored, and shownId_ keeps the ids to
 * restore when a change is refused.
 */
#include "kits/preset_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/motion_box.h"
#include "common/motion_paths.h"
#include "common/motion_strings.h"

namespace motion {
namespace {

using plat::qt::BoxButtons;
using plat::qt::BoxIcon;
using plat::qt::Button;

constexpr int kFirstLeftKind = kind::kStriderA;
constexpr QSize kPictureSize{240, 180};

// Object names are the control numbers as text, e.g. control 1543 is named "1543".
QString Name(int control) { return QString::number(control); }

// Every kind from `first` on, as long as its string exists.
QStringList KindsFrom(int first) {
  // Stops at the first number without a string, so the list runs from `first` up to the first gap;
  // the left list starts at 500 and so never offers kind 499.
  QStringList kinds;
  for (int id = first; id < kind::kUnknown; ++id) {
    const auto text = FindString(static_cast<unsigned>(id));
    if (!text) break;
    kinds << *text;
  }
  return kinds;
}

QStringList KindTexts(std::initializer_list<int> kinds) {
  QStringList texts;
  for (int k : kinds) texts << ModuleKindText(k);
  return texts;
}

void FillList(QComboBox* box, const QStringList& items) {
  box->clear();
  box->addItems(items);
}

// The list shows `text`: its entry when it holds one, else the typed text.
void ShowText(QComboBox* box, const QString& text) {
  const int at = box->findText(text, Qt::MatchExactly);
  // An index of -1 clears the selection, so an editable kind list then shows the typed text
  // instead of an entry.
  box->setCurrentIndex(at);
  if (at < 0) box->setEditText(text);
}

void FillIds(QComboBox* box, int count) {
  box->clear();
  for (int i = 0; i < count; ++i) box->addItem(QString::number(i));
}

// Selects the entry of `id`; a list that lacks it keeps what it shows.
void ShowId(QComboBox* box, int id) {
  const int at = box->findText(QString::number(id), Qt::MatchExactly);
  if (at >= 0) box->setCurrentIndex(at);
}

void ShowEntry(QComboBox* box, int index) {
  // An index at or past the end is ignored; -1 passes the test and clears the selection.
  if (index < box->count()) box->setCurrentIndex(index);
}

bool IsStrider(int k) { return k == kind::kStriderA || k == kind::kStrider8; }
bool IsSmallHelmsman(int k) { return k == kind::kHelmsman16 || k == kind::kHelmsman8; }

}  // namespace

CPresetDlg::CPresetDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(Name(kDialogId));
  setWindowTitle(DialogText(kDialogId, 0, QStringLiteral("Preset")));

  auto* kitBox = new QGroupBox(DialogText(kDialogId, QStringLiteral("Robot kit")), this);
  auto* kitLayout = new QVBoxLayout(kitBox);
  kits_ = new QButtonGroup(this);
  for (int k = 0; k < kKitButtons; ++k) {
    const KitInfo* info = FindKit(k);
    // The English text is the fallback that DialogText gets for each button.
    const QString english = k == kit::kDefault ? QStringLiteral("Default") : QString::fromLatin1(info->name);
    auto* button = new QRadioButton(DialogText(kDialogId, info->button, english), kitBox);
    button->setObjectName(Name(info->button));
    // The button's id is the kit index, so idClicked hands OnKitButton the kit index directly.
    kits_->addButton(button, k);
    kitLayout->addWidget(button);
  }
  kitLayout->addStretch();

  picture_ = new QLabel(this);
  picture_->setObjectName(Name(kPicture));
  picture_->setMinimumSize(kPictureSize);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setFrameShape(QFrame::Panel);
  picture_->setFrameShadow(QFrame::Sunken);
  kitName_ = new QLabel(this);
  kitName_->setObjectName(Name(kKitName));
  kitName_->setAlignment(Qt::AlignCenter);

  auto* modules = new QGridLayout;
  const QString sideNames[2] = {DialogText(kDialogId, QStringLiteral("Left module")),
                                DialogText(kDialogId, QStringLiteral("Right module"))};
  const int kindControls[2] = {kLeftKind, kRightKind};
  const int idControls[2] = {kLeftId, kRightId};
  for (int s = 0; s < 2; ++s) {
    auto* group = new QGroupBox(sideNames[s], this);
    auto* grid = new QGridLayout(group);
    kind_[s] = new QComboBox(group);
    kind_[s]->setObjectName(Name(kindControls[s]));
    // Editable with NoInsert: a typed kind is never added as an entry; it is judged by its text
    // through ModuleKindOfText once editing finishes.
    kind_[s]->setEditable(true);
    kind_[s]->setInsertPolicy(QComboBox::NoInsert);
    id_[s] = new QComboBox(group);
    id_[s]->setObjectName(Name(idControls[s]));
    grid->addWidget(new QLabel(DialogText(kDialogId, QStringLiteral("Module:")), group), 0, 0);
    grid->addWidget(kind_[s], 0, 1);
    grid->addWidget(new QLabel(DialogText(kDialogId, QStringLiteral("Module ID:")), group), 1, 0);
    grid->addWidget(id_[s], 1, 1);
    grid->setColumnStretch(1, 1);
    modules->addWidget(group, 0, s);
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setObjectName(Name(1));
  ok->setText(DialogText(kDialogId, 1, QStringLiteral("OK")));
  // OK runs the accept override, which fills result_ before closing.
  connect(buttons, &QDialogButtonBox::accepted, this, &CPresetDlg::accept);

  auto* right = new QVBoxLayout;
  right->addWidget(picture_, 1);
  right->addWidget(kitName_);
  auto* top = new QHBoxLayout;
  top->addWidget(kitBox);
  top->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(modules);
  layout->addWidget(buttons);

  // Opening: the pictures, both kind lists on their first entries, both id
  // lists on their first entries and the right one disabled.
  for (int k = 0; k < kKitButtons; ++k)
    pictures_[static_cast<std::size_t>(k)] = QPixmap(ProgramFolderPath(QString::fromLatin1(FindKit(k)->picture)));
  // Worked start: the left list shows its first kind (500) and the right list shows 499.
  // FillModuleIdList(kLeft) sees the right id list still enabled and empty, whose id reads as 0,
  // so it picks entry 1. ShowEntry then puts both lists back on entry 0, and the right list is
  // disabled.
  ShowPicture(kit::kDefault);
  FillList(kind_[kLeft], KindsFrom(kFirstLeftKind));
  FillList(kind_[kRight], KindsFrom(kind::kOff));
  kind_[kLeft]->setCurrentIndex(0);
  kind_[kRight]->setCurrentIndex(0);
  // Taken before the signals are connected, so choosing the entry already shown does not run the
  // change handlers.
  remembered_ = {kind_[kLeft]->currentText(), kind_[kRight]->currentText()};
  FillModuleIdList(kLeft);
  FillModuleIdList(kRight);
  ShowEntry(id_[kLeft], 0);
  ShowEntry(id_[kRight], 0);
  id_[kRight]->setEnabled(false);
  // setChecked does not emit idClicked, so OnKitButton does not run and kit_ stays the default
  // kit.
  kits_->button(kit::kDefault)->setChecked(true);
  RememberIds();

  connect(kits_, &QButtonGroup::idClicked, this, &CPresetDlg::OnKitButton);
  for (Side side : {kLeft, kRight}) {
    connect(kind_[side], &QComboBox::activated, this, [this, side] { OnKindChanged(side); });
    // Picking an entry can emit both signals; the check against remembered_ in OnKindChanged turns
    // the second into a no-op.
    connect(kind_[side]->lineEdit(), &QLineEdit::editingFinished, this, [this, side] { OnKindChanged(side); });
    connect(id_[side], &QComboBox::activated, this, [this, side] { OnIdChanged(side); });
  }
}

CPresetDlg::~CPresetDlg() = default;

// A text that names no kind gives kind::kUnknown, which FillModuleIdList answers with a single id
// 0.
int CPresetDlg::KindOf(Side side) const { return ModuleKindOfText(kind_[side]->currentText()); }

// An empty list or a non-numeric text reads as id 0.
int CPresetDlg::IdOf(Side side) const { return id_[side]->currentText().toInt(); }

void CPresetDlg::RememberIds() { shownId_ = {id_[kLeft]->currentText(), id_[kRight]->currentText()}; }

void CPresetDlg::ShowPicture(int kitIndex) {
  const QPixmap& p = pictures_[static_cast<std::size_t>(kitIndex)];
  // A picture file that failed to load leaves the frame empty.
  if (p.isNull())
    picture_->clear();
  else
    picture_->setPixmap(p);
}

bool CPresetDlg::IsStandardModuleChoice(const QString& text) const {
  // Every kind counts as standard in the default kit; in another kit only the kit's own left kind
  // does, on either side. For example, in the robot kit, picking Strider A on the left brings up
  // the question.
  return kit_ == kit::kDefault || text == ModuleKindText(DefaultLeftModuleKind(kit_));
}

void CPresetDlg::RefillModuleKindLists() {
  FillList(kind_[kLeft], KindsFrom(kFirstLeftKind));
  // kit_ must already hold a button index, since FindKit's row is used without a null check.
  const std::vector<int>& kinds = FindKit(kit_)->rightKinds;
  if (kinds.empty()) {
    FillList(kind_[kRight], KindsFrom(kind::kOff));
  } else {
    QStringList texts;
    for (int k : kinds) texts << ModuleKindText(k);
    FillList(kind_[kRight], texts);
  }
}

// kit_ is set first because RefillModuleKindLists and the standard check read it. The left ids are
// filled while the right list still shows its first entry. The table's id entries then override
// both id lists, except in the default kit, which keeps the computed ids and the right list's
// enabled state.
void CPresetDlg::OnKitButton(int kitIndex) {
  kit_ = kitIndex;
  const KitInfo* info = FindKit(kitIndex);
  RefillModuleKindLists();
  ShowText(kind_[kLeft], ModuleKindText(info->leftKind));
  FillModuleIdList(kLeft);
  ShowText(kind_[kRight], ModuleKindText(info->rightKind));
  FillModuleIdList(kRight);
  if (kitIndex != kit::kDefault) {
    ShowEntry(id_[kLeft], info->leftIdIndex);
    ShowEntry(id_[kRight], info->rightIdIndex);
    // For example, the hexapod gives left entry 0, right entry 1 and an enabled right list.
    id_[kRight]->setEnabled(info->rightIdEnabled == 1);
  }
  // The kit's modules are now the ones taken: choosing another kind is a change.
  remembered_ = {kind_[kLeft]->currentText(), kind_[kRight]->currentText()};
  kitName_->setText(kitIndex == kit::kDefault ? QString() : QString::fromLatin1(info->name));
  ShowPicture(kitIndex);
  RememberIds();
}

// Refills one side's id list to suit its kind: 32 ids for Strider A, 16 for Strider 8, 2 for
// Helmsman 32, and 1 otherwise. The Helmsman kinds may also refill and select the other side's
// ids. The order of calls matters because KindOf and IdOf read the lists as they are at that
// moment.
void CPresetDlg::FillModuleIdList(Side side) {
  const Side other = side == kLeft ? kRight : kLeft;
  QComboBox* list = id_[side];
  const int k = KindOf(side);
  const int otherKind = KindOf(other);
  const int rightKind = KindOf(kRight);

  // Strider A and, where the other module counts, Strider 8: step past the
  // ids the other module is likely to hold.
  auto selectBesideOther = [&] {
    // Entry 2 when the other side is a Helmsman 32, which holds ids 0 and 1; entry 1 when the
    // other side's id reads 0; otherwise entry 0.
    int index = 0;
    if (otherKind == kind::kHelmsman32)
      index = 2;
    else if (IdOf(other) == 0)
      index = 1;
    ShowEntry(list, index);
  };

  switch (k) {
    case kind::kStriderA:
      FillIds(list, 32);
      // On the left side, this applies only while the right id list is enabled, that is, while a
      // right module is in use.
      if (side == kRight || id_[kRight]->isEnabled())
        selectBesideOther();
      else
        ShowEntry(list, 0);
      break;
    case kind::kStrider8:
      FillIds(list, 16);
      if (id_[other]->isEnabled() && (side == kRight || rightKind != kind::kOff))
        selectBesideOther();
      else
        ShowEntry(list, side == kLeft && rightKind == kind::kOff ? 0 : 1);
      break;
    case kind::kHelmsman32:
      FillIds(list, 2);
      if (side == kRight) {
        const int leftId = IdOf(kLeft);
        // Two Helmsman 32 modules split ids 0 and 1: the right takes 1, and the break skips the
        // final selection of 0.
        if ((leftId == 0 || leftId == 1) && KindOf(kLeft) == kind::kHelmsman32) {
          ShowId(list, 1);
          break;
        }
        // Selecting id 2 succeeds only when the left list has that entry, that is, when the left
        // list is a Strider list; otherwise the left id stays as it was.
        if (leftId == 0 || leftId == 1) ShowId(id_[kLeft], 2);
      } else {
        QComboBox* rightList = id_[kRight];
        // Enabled first, so that each branch below leaves the right list in its final state:
        // cleared and disabled when the right module is off, otherwise refilled for the right
        // kind.
        rightList->setEnabled(true);
        if (rightKind == kind::kOff) {
          rightList->clear();
          rightList->setEnabled(false);
        } else if (rightKind == kind::kHelmsman32) {
          FillIds(rightList, 2);
          ShowId(rightList, 0);
          ShowId(list, 1);
          break;
        } else {
          FillIds(rightList, rightKind == kind::kStriderA ? 32 : 16);
          ShowId(rightList, 2);
        }
      }
      ShowId(list, 0);
      break;
    case kind::kHelmsman16:
    case kind::kHelmsman8:
      FillIds(list, 1);
      if (id_[other]->isEnabled()) {
        // Read before FillIds, because refilling the other list replaces its current entry.
        const int rightId = IdOf(kRight);
        const int count = otherKind == kind::kStriderA ? 32 : 16;
        FillIds(id_[other], count);
        if (side == kLeft) {
          ShowId(id_[kLeft], 0);
          // The right module keeps its id if it lies in 1..count-1; otherwise it takes 1. For
          // example, 5 stays 5, while 0 becomes 1.
          ShowId(id_[kRight], rightId >= 1 && rightId < count ? rightId : 1);
        } else {
          ShowId(id_[kLeft], 1);
          ShowId(id_[kRight], 0);
        }
      } else {
        ShowId(list, 0);
      }
      break;
    default:
      // Off and unknown kinds get one id, 0.
      FillIds(list, 1);
      ShowId(list, 0);
      break;
  }
}

void CPresetDlg::OnKindChanged(Side side) {
  const QString text = kind_[side]->currentText();
  // The same text again, whether from a second signal or an unchanged edit, asks nothing and
  // changes nothing.
  if (text == remembered_[side]) return;
  // Stored before the handlers run, so a second signal for this text that arrives during the
  // question box does nothing.
  remembered_[side] = text;
  if (side == kLeft)
    OnLeftKindChanged(text);
  else
    OnRightKindChanged(text);
  RememberIds();
}

// A No to the question puts the left list back on the kit's own left kind. Otherwise the left ids
// are refilled against the right kind shown now, and then the right kind list is narrowed to what
// may pair with the new left kind.
void CPresetDlg::OnLeftKindChanged(const QString& text) {
  if (!IsStandardModuleChoice(text) &&
      StringBox(ids::kNonStandardModule, BoxButtons::YesNo, BoxIcon::Question) == Button::No) {
    ShowText(kind_[kLeft], ModuleKindText(DefaultLeftModuleKind(kit_)));
    // What the list shows again counts as taken, so the next choice is judged anew.
    remembered_[kLeft] = kind_[kLeft]->currentText();
    return;
  }
  FillModuleIdList(kLeft);
  const int k = ModuleKindOfText(text);
  QComboBox* right = kind_[kRight];
  const QString rightText = right->currentText();
  if (IsStrider(k)) {
    FillList(right, KindsFrom(kind::kOff));
    const int at = right->findText(rightText, Qt::MatchExactly);
    // A right kind that the full list lacks falls back to the first entry, kind 499.
    right->setCurrentIndex(at >= 0 ? at : 0);
  } else {
    QStringList kinds;
    // For example, a left Helmsman 32 in the mini hexapod kit leaves Strider A, Strider 8 and
    // Helmsman 32 as the only right kinds, with no entry for kind 499.
    if (!(k == kind::kHelmsman32 && kit_ == kit::kMiniHexapod)) kinds << ModuleKindText(kind::kOff);
    kinds << KindTexts({kind::kStriderA, kind::kStrider8});
    if (!IsSmallHelmsman(k)) kinds << ModuleKindText(kind::kHelmsman32);
    FillList(right, kinds);
    ShowText(right, rightText);
  }
}

// Mirrors OnLeftKindChanged for the right side, but it also enables the right ids only for a
// module that is not off, and it narrows the left kind list instead.
void CPresetDlg::OnRightKindChanged(const QString& text) {
  if (!IsStandardModuleChoice(text) &&
      StringBox(ids::kNonStandardModule, BoxButtons::YesNo, BoxIcon::Question) == Button::No) {
    const int at = kind_[kRight]->findText(ModuleKindText(DefaultLeftModuleKind(kit_)), Qt::MatchExactly);
    // The list goes back only when it holds the kit's own left kind; otherwise it keeps the
    // refused text, which is remembered as taken either way.
    if (at >= 0) kind_[kRight]->setCurrentIndex(at);
    remembered_[kRight] = kind_[kRight]->currentText();
    return;
  }
  FillModuleIdList(kRight);
  const int k = ModuleKindOfText(text);
  id_[kRight]->setEnabled(k != kind::kOff);
  QComboBox* left = kind_[kLeft];
  const QString leftText = left->currentText();
  // A Strider or no right module allows every left kind from 500 on; a Helmsman on the right
  // allows only the Striders, plus Helmsman 32 unless the right module is a small Helmsman.
  if (IsStrider(k) || k == kind::kOff) {
    FillList(left, KindsFrom(kFirstLeftKind));
  } else {
    QStringList kinds = KindTexts({kind::kStriderA, kind::kStrider8});
    if (!IsSmallHelmsman(k)) kinds << ModuleKindText(kind::kHelmsman32);
    FillList(left, kinds);
  }
  ShowText(left, leftText);
}

// Checks a newly picked id against the other side. With two Helmsman 32 modules, the other side
// takes the complementary id (0 and 1). An id of 0 or 1 beside a Helmsman 32, or an id equal to
// that of another module in use, is refused with a message and reverted to the id shown before.
// For example, left Strider A with id 3 next to right Strider A with id 3 is refused.
void CPresetDlg::OnIdChanged(Side side) {
  const Side other = side == kLeft ? kRight : kLeft;
  const int k = KindOf(side);
  const int otherKind = KindOf(other);
  const int id = IdOf(side);
  if (k == kind::kHelmsman32 && otherKind == kind::kHelmsman32) {
    ShowId(id_[other], id == 0 ? 1 : 0);
  } else if (otherKind == kind::kHelmsman32 && (id == 0 || id == 1)) {
    // The 32-channel module answers on ids 0 and 1 both.
    StringBox(ids::kIdBesideHelmsman32, BoxButtons::Ok, BoxIcon::Error);
    ShowText(id_[side], shownId_[side]);
  } else if (id == IdOf(other) && otherKind != kind::kOff) {
    StringBox(ids::kSameModuleId, BoxButtons::Ok, BoxIcon::Error);
    ShowText(id_[side], shownId_[side]);
  }
  // Whatever now shows, whether the new id or the restored one, becomes the id that the next
  // refusal returns to.
  RememberIds();
}

void CPresetDlg::accept() {
  result_.kit = kit_;
  result_.leftKind = KindOf(kLeft);
  result_.rightKind = KindOf(kRight);
  result_.standardKit = IsStandardKit(kit_, result_.leftKind, result_.rightKind) ? 1 : 0;
  // Only kind 499 counts as not in use, so an unknown kind text counts as a module in use.
  result_.module0InUse = result_.leftKind != kind::kOff ? 1 : 0;
  result_.module1InUse = result_.rightKind != kind::kOff ? 1 : 0;
  // The largest id list has 32 entries, so every listed id fits in a byte.
  result_.moduleId0 = static_cast<std::uint8_t>(IdOf(kLeft));
  result_.moduleId1 = static_cast<std::uint8_t>(IdOf(kRight));
  QDialog::accept();
}

}  // namespace motion
