/*
 * Builds one dialog for both Find and Replace. The constructor lays out every control once, and
 * Open shows or hides the replace row, the replace buttons and the direction box for the mode
 * asked. Each action button emits its own signal with a SearchRequest that Request reads from the
 * controls at that moment, so the dialog keeps no search position. UpdateButtons keeps the three
 * action buttons disabled while the find box is empty; it runs on every text change and again in
 * Open.
 */
#include "find_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace editor {

CFindDialog::CFindDialog(QWidget* parent)
    : QDialog(parent),
      findWhat_(new QLineEdit(this)),
      replaceWith_(new QLineEdit(this)),
      matchCase_(new QCheckBox(tr("Match &case"), this)),
      wholeWord_(new QCheckBox(tr("Match &whole word only"), this)),
      up_(new QRadioButton(tr("&Up"), this)),
      down_(new QRadioButton(tr("&Down"), this)),
      replaceRow_(new QWidget(this)),
      direction_(new QGroupBox(tr("Direction"), this)),
      findNextButton_(new QPushButton(tr("&Find Next"), this)),
      replaceButton_(new QPushButton(tr("&Replace"), this)),
      replaceAllButton_(new QPushButton(tr("Replace &All"), this)) {
  setModal(false);
  // Fixed object names let each control be found by name with findChild, whatever its label text
  // or translation.
  findWhat_->setObjectName(QStringLiteral("findWhat"));
  replaceWith_->setObjectName(QStringLiteral("replaceWith"));
  matchCase_->setObjectName(QStringLiteral("matchCase"));
  wholeWord_->setObjectName(QStringLiteral("wholeWord"));
  up_->setObjectName(QStringLiteral("up"));
  down_->setObjectName(QStringLiteral("down"));
  findNextButton_->setObjectName(QStringLiteral("findNext"));
  replaceButton_->setObjectName(QStringLiteral("replace"));
  replaceAllButton_->setObjectName(QStringLiteral("replaceAll"));
  // Down starts checked, so a first Find searches forward from the caret.
  down_->setChecked(true);

  auto* form = new QFormLayout;
  form->addRow(tr("Fi&nd what:"), findWhat_);
  // The replace row is a widget of its own with a zero-margin form, so Open can hide its label and
  // box together with one setVisible.
  auto* replaceLayout = new QFormLayout(replaceRow_);
  replaceLayout->setContentsMargins(0, 0, 0, 0);
  replaceLayout->addRow(tr("Re&place with:"), replaceWith_);
  auto* directionLayout = new QHBoxLayout(direction_);
  directionLayout->addWidget(up_);
  directionLayout->addWidget(down_);

  // ActionRole buttons neither accept nor reject the dialog; only Cancel emits rejected.
  auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
  buttons->addButton(findNextButton_, QDialogButtonBox::ActionRole);
  buttons->addButton(replaceButton_, QDialogButtonBox::ActionRole);
  buttons->addButton(replaceAllButton_, QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
  // Being the default button, Find Next runs when Enter is pressed in the find box.
  findNextButton_->setDefault(true);

  auto* left = new QVBoxLayout;
  left->addLayout(form);
  left->addWidget(replaceRow_);
  left->addWidget(matchCase_);
  left->addWidget(wholeWord_);
  left->addWidget(direction_);
  left->addStretch();
  auto* layout = new QHBoxLayout(this);
  // Stretch factor 1 gives any extra width to the left column, so the buttons keep their natural
  // width.
  layout->addLayout(left, 1);
  layout->addWidget(buttons);

  // Cancel only hides the dialog, so the dialog and the texts in its boxes are still there for the
  // next Open.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
  connect(findWhat_, &QLineEdit::textChanged, this, &CFindDialog::UpdateButtons);
  // The request is built at each click, so an edit to the boxes between two clicks takes effect on
  // the next one.
  connect(findNextButton_, &QPushButton::clicked, this, [this] { emit findNext(Request()); });
  connect(replaceButton_, &QPushButton::clicked, this, [this] { emit replaceOne(Request()); });
  connect(replaceAllButton_, &QPushButton::clicked, this, [this] { emit replaceAll(Request()); });
}

void CFindDialog::Open(bool replace, const QString& text) {
  // Set first because Request reads it to force the direction down.
  replaceMode_ = replace;
  setObjectName(replace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
  setWindowTitle(replace ? tr("Replace") : tr("Find"));
  replaceRow_->setVisible(replace);
  replaceButton_->setVisible(replace);
  replaceAllButton_->setVisible(replace);
  // Replacing runs down from the caret, as the buttons promise.
  direction_->setVisible(!replace);
  // An empty `text` keeps whatever the find box already held instead of clearing it.
  if (!text.isEmpty()) findWhat_->setText(text);
  // Called directly because setText emits no textChanged when `text` is empty or equal to the
  // box's current text.
  UpdateButtons();
  // Resizes to the rows now visible: the replace row and the direction box change with the mode.
  adjustSize();
  show();
  raise();
  activateWindow();
  findWhat_->setFocus();
  findWhat_->selectAll();
}

SearchRequest CFindDialog::Request() const {
  SearchRequest r;
  r.text = findWhat_->text();
  r.replacement = replaceWith_->text();
  r.matchCase = matchCase_->isChecked();
  r.wholeWord = wholeWord_->isChecked();
  // In replace mode the direction is always down, whatever the hidden radio buttons hold: with Up
  // left checked from an earlier Find, opening Replace still gives down = true.
  r.down = replaceMode_ || down_->isChecked();
  return r;
}

void CFindDialog::UpdateButtons() {
  // Any non-empty text enables the buttons, even a single space.
  const bool any = !findWhat_->text().isEmpty();
  findNextButton_->setEnabled(any);
  replaceButton_->setEnabled(any);
  replaceAllButton_->setEnabled(any);
}

}  // namespace editor
