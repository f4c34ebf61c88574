/*
 * Builds the Terminal Window page: two range-checked number fields for the terminal's size, and
 * two groups, each with a folder label, a browse button and a name field, for the debug output and
 * input files. Its values come from the user's settings when the page is built. SaveSettings
 * always writes them back there, while LoadSettings takes only the two numbers from a chosen file.
 * Each browse button opens a folder dialog that starts at the output folder and writes the chosen
 * folder into that button's own label.
 */
#include "preferences/terminal_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/string_table.h"
#include "controls/custom_edit.h"
#include "dialogs/folder_font_dialogs.h"
#include "settings/profile_store.h"
#include "settings/settings_table.h"

namespace studio {
namespace {

QString Id(int id) { return QString::number(id); }

// A stored name may carry a folder; only the name is shown and kept.
QString NameOnly(const QString& name) {
  // The later of the last backslash and the last slash marks the cut, so "a/b\in.txt" gives
  // "in.txt"; with neither, cut is -1 and mid(0) keeps the whole name.
  const qsizetype cut = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
  return name.mid(cut + 1);
}

}  // namespace

CSubProfile4Dlg::CSubProfile4Dlg(QWidget* parent) : QWidget(parent) {
  setObjectName(Id(140));
  auto* layout = new QVBoxLayout(this);

  auto* sizeGroup = new QGroupBox(QStringLiteral("Terminal Window"), this);
  sizeGroup->setObjectName(Id(1036));
  auto* sizeLayout = new QGridLayout(sizeGroup);
  maxLine_ = new CCustomEdit(sizeGroup);
  maxLine_->setObjectName(Id(1016));
  maxChar_ = new CCustomEdit(sizeGroup);
  maxChar_->setObjectName(Id(1017));
  sizeLayout->addWidget(new QLabel(QStringLiteral("Maximum display line :"), sizeGroup), 0, 0);
  sizeLayout->addWidget(maxLine_, 0, 1);
  sizeLayout->addWidget(new QLabel(QStringLiteral("Maximum characters of each line :"), sizeGroup), 1, 0);
  sizeLayout->addWidget(maxChar_, 1, 1);
  layout->addWidget(sizeGroup);

  // Creates one group and hands its path label and name field back through the reference
  // parameters, which are bound to the page's members.
  auto fileGroup = [this, layout](const QString& title, int labelId, int buttonId, int editId, unsigned titleId,
                                  QLabel*& pathLabel, CCustomEdit*& nameEdit) {
    auto* group = new QGroupBox(title, this);
    auto* grid = new QGridLayout(group);
    pathLabel = new QLabel(group);
    pathLabel->setObjectName(Id(labelId));
    pathLabel->setFrameShape(QFrame::StyledPanel);
    pathLabel->setMinimumWidth(260);
    auto* button = new QToolButton(group);
    button->setObjectName(Id(buttonId));
    button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    nameEdit = new CCustomEdit(group);
    nameEdit->setObjectName(Id(editId));
    grid->addWidget(new QLabel(QStringLiteral("Path :"), group), 0, 0);
    grid->addWidget(pathLabel, 0, 1);
    grid->addWidget(button, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Name :"), group), 1, 0);
    grid->addWidget(nameEdit, 1, 1);
    layout->addWidget(group);
    // The pointer is copied into the capture, so the click handler does not depend on the lambda's
    // reference parameter.
    QLabel* target = pathLabel;
    connect(button, &QToolButton::clicked, this, [this, titleId, target] { ChooseFolder(titleId, target); });
  };
  fileGroup(QStringLiteral("Store location of Debugfile command"), 1028, 1044, 1026, 205, outPath_, outName_);
  fileGroup(QStringLiteral("Read location of Debuginfile command"), 1029, 1045, 1027, 206, inPath_, inName_);
  layout->addStretch();

  const CProfileStore store;
  outPath_->setText(store.GetTerminalPath());
  outName_->setText(store.GetTerminalFileName());
  inPath_->setText(store.GetTerminalInPath());
  // Only the input file's name is cut down to a bare name; the output name is shown as stored.
  inName_->setText(NameOnly(store.GetTerminalInFileName()));
  maxLine_->SetMode(CustomEditMode::UnsignedInteger);
  // The ranges come from the same settings-table entries whose stored values are read below, so
  // the fields and the stored numbers share their limits.
  maxLine_->SetRange(settings::kMaxLine.min, settings::kMaxLine.max);
  maxChar_->SetMode(CustomEditMode::UnsignedInteger);
  maxChar_->SetRange(settings::kMaxChar.min, settings::kMaxChar.max);
  SetNumbers(QString::number(store.Get(settings::kMaxLine)), QString::number(store.Get(settings::kMaxChar)));
}

void CSubProfile4Dlg::SetNumbers(const QString& maxLine, const QString& maxChar) {
  maxLine_->setText(maxLine);
  maxChar_->setText(maxChar);
}

void CSubProfile4Dlg::ChooseFolder(unsigned titleId, QLabel* label) {
  // Both browsers open at the output folder.
  CFolderDialog dialog(LoadString(titleId), outPath_->text());
  // Any result other than 1 leaves the label as it was.
  if (dialog.DoModal() == 1) label->setText(dialog.Folder());
}

void CSubProfile4Dlg::SaveSettings() {
  const CProfileStore store;
  const QString section = QString::fromUtf8(settings::kTerminalWindow);
  // The numbers go to the terminal section under the table's key names, with GetValue's result
  // narrowed to 32 bits.
  store.WriteInt(section, QString::fromUtf8(settings::kMaxLine.name), static_cast<std::int32_t>(maxLine_->GetValue()));
  store.WriteInt(section, QString::fromUtf8(settings::kMaxChar.name), static_cast<std::int32_t>(maxChar_->GetValue()));
  // The folders are taken from the labels as shown, which only the constructor or a browse sets.
  store.SetTerminalPath(outPath_->text());
  store.SetTerminalFileName(outName_->text());
  store.SetTerminalInPath(inPath_->text());
  store.SetTerminalInFileName(inName_->text());
}

void CSubProfile4Dlg::LoadSettings(const QString& file) {
  // A number the file does not hold (Save writes none) takes its default.
  const CProfileStore store;
  // Folders and names are left as they are; only the numbers come from the file.
  SetNumbers(QString::number(store.Get(settings::kMaxLine, file)), QString::number(store.Get(settings::kMaxChar, file)));
}

}  // namespace studio
