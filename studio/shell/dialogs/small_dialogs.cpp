/*
 * Builds the shell's small dialogs by hand: an overwrite question, a reload question with four
 * answers, a go-to-line prompt and a frameless notice. Each widget takes its dialog-resource
 * number as its object name, so it can be looked up by that number. Callers read the outcome after
 * the dialog ends, through its result code, Result() or Line().
 */
#include "dialogs/small_dialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/message_box.h"
#include "common/string_table.h"
#include "controls/custom_edit.h"

namespace studio {
namespace {

// Auto-default is off, so Enter presses only the button a dialog marks with setDefault and not
// whichever button has focus.
QPushButton* MakeButton(QWidget* parent, int id, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::number(id));
  b->setAutoDefault(false);
  return b;
}

QLabel* Static(QWidget* parent, int id, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::number(id));
  l->setWordWrap(true);
  return l;
}

}  // namespace

COverwriteDlg::COverwriteDlg(const QString& fileName, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("8608"));
  setWindowTitle(QString::fromUtf8(kOverwriteConfirmCaption));
  // String 1029 is formatted with the file name. Yes accepts; No, Escape and the close box reject.
  auto* text = Static(this, 1023, FormatWithText(LoadString(1029), fileName));
  auto* yes = MakeButton(this, 1018, QStringLiteral("&Yes"));
  auto* no = MakeButton(this, 2, QStringLiteral("&No"));
  yes->setDefault(true);
  connect(yes, &QPushButton::clicked, this, &QDialog::accept);
  connect(no, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(yes);
  buttons->addWidget(no);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(buttons);
}

CReloadConfirmDlg::CReloadConfirmDlg(const QString& text, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("152"));
  setWindowTitle(QStringLiteral("Reload Confirm Dialog"));
  auto* path = Static(this, 1023, text);
  auto* fixed = new QLabel(
      QStringLiteral("This file has been modified outside of the source editor.\nDo you want to reload it?"), this);
  auto* yes = MakeButton(this, 6, QStringLiteral("&Yes"));
  auto* yesAll = MakeButton(this, 1024, QStringLiteral("Yes &All"));
  auto* no = MakeButton(this, 7, QStringLiteral("&No"));
  auto* noAll = MakeButton(this, 2, QStringLiteral("No to &All"));
  yes->setDefault(true);
  // Yes and Yes All accept, while No and No to All reject. End records which button was pressed
  // before the dialog closes.
  connect(yes, &QPushButton::clicked, this, [this] { End(ReloadChoice::Yes, true); });
  connect(yesAll, &QPushButton::clicked, this, [this] { End(ReloadChoice::YesAll, true); });
  connect(no, &QPushButton::clicked, this, [this] { End(ReloadChoice::No, false); });
  connect(noAll, &QPushButton::clicked, this, [this] { End(ReloadChoice::NoToAll, false); });
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : std::initializer_list<QPushButton*>{yes, yesAll, no, noAll}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(path);
  layout->addWidget(fixed);
  layout->addLayout(buttons);
}

// Calls the base class's accept or reject directly. The reject override below is bypassed, so a No
// stays No instead of becoming No to All.
void CReloadConfirmDlg::End(ReloadChoice choice, bool ok) {
  result_ = choice;
  if (ok) QDialog::accept();
  else QDialog::reject();
}

// Escape and the close box are the cancel button: "No to All".
void CReloadConfirmDlg::reject() {
  result_ = ReloadChoice::NoToAll;
  QDialog::reject();
}

// Line() stays 0 when the dialog is cancelled, because only accept sets it.
CGoToDlg::CGoToDlg(int lineCount, QWidget* parent) : QDialog(parent), lineCount_(lineCount) {
  setObjectName(QStringLiteral("139"));
  setWindowTitle(QStringLiteral("Go To Line"));
  auto* count = Static(this, 1003, QString::number(lineCount));
  edit_ = new CCustomEdit(this);
  edit_->setObjectName(QStringLiteral("1002"));
  edit_->SetMode(CustomEditMode::UnsignedInteger);
  edit_->SetMaxLength(-1);
  edit_->SetRange(1, lineCount);
  auto* ok = MakeButton(this, 1, QStringLiteral("OK"));
  auto* cancel = MakeButton(this, 2, QStringLiteral("Cancel"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CGoToDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Total Line :"), this), 0, 0);
  grid->addWidget(count, 0, 1);
  grid->addWidget(ok, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Goto Line :"), this), 1, 0);
  grid->addWidget(edit_, 1, 1);
  grid->addWidget(cancel, 1, 2);
  edit_->setFocus();
}

void CGoToDlg::accept() {
  // ClampNumberFields runs on the dialog before GetValue, so line_ takes whatever the edit holds
  // after it.
  ClampNumberFields(*this);
  line_ = static_cast<int>(edit_->GetValue());
  QDialog::accept();
}

CInfoDlg::CInfoDlg(const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("330"));
  setModal(false);
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  auto* label = Static(frame, 1017, text.isEmpty() ? QString() : text);
  label->setAlignment(Qt::AlignCenter);
  auto* inner = new QVBoxLayout(frame);
  inner->addWidget(label);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
  // The size is settled before the move, so rect() is final and the notice is centred on the
  // parent's top-level window.
  adjustSize();
  if (parent) move(parent->window()->geometry().center() - rect().center());
}

}  // namespace studio
