/*
 * Builds the frame match page's three small prompts. CChooseID and COverWrite each put a caption
 * over one row of buttons made by EndingButton, so exec() returns the id constant of whichever
 * button was clicked. CDirDialog::DoBrowse passes its title and starting folder to the shared
 * prompts and keeps the chosen folder in chosenPath.
 */
#include "match/match_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/file_dialogs.h"
#include "common/motion_strings.h"
#include "platform_qt/prompts.h"

namespace motion {
namespace {

// A button that ends `dialog` with `id`.
QPushButton* EndingButton(QDialog* dialog, QLayout* layout, int id, const QString& text) {
  // Parented to the dialog, so the dialog owns and deletes it; its object name is its id, as each
  // dialog's name is its dialog id.
  auto* b = new QPushButton(text, dialog);
  b->setObjectName(QString::number(id));
  // Not an auto-default button, so Enter does not click it and end the dialog.
  b->setAutoDefault(false);
  // done(id) makes exec() return that id, e.g. 2 for Cancel; closing the window ends it through
  // reject() instead, returning 0.
  QObject::connect(b, &QPushButton::clicked, dialog, [dialog, id] { dialog->done(id); });
  layout->addWidget(b);
  return b;
}

}  // namespace

CChooseID::CChooseID(int slot0, int slot1, QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(DialogText(kDialogId, 0, QStringLiteral("Choose Frame ID")));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(DialogText(kDialogId, QStringLiteral("Save Frame ID as")), this));
  auto* row = new QHBoxLayout;
  // Both module buttons share one translated pattern: with slot0 set to 3, the first button reads
  // "Frame 3".
  const QString frame = DialogText(kDialogId, QStringLiteral("Frame %1"));
  EndingButton(this, row, kFirstModule, frame.arg(slot0));
  EndingButton(this, row, kSecondModule, frame.arg(slot1));
  EndingButton(this, row, kCancel, DialogText(kDialogId, kCancel, QStringLiteral("Cancel")));
  layout->addLayout(row);
}

COverWrite::COverWrite(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(DialogText(kDialogId, 0, QStringLiteral("Overwrite?")));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(DialogText(kDialogId, QStringLiteral("File has existed, overwrite it?")), this));
  auto* row = new QHBoxLayout;
  EndingButton(this, row, kAll, DialogText(kDialogId, kAll, QStringLiteral("All")));
  EndingButton(this, row, kYes, DialogText(kDialogId, kYes, QStringLiteral("Yes")));
  EndingButton(this, row, kNo, DialogText(kDialogId, kNo, QStringLiteral("No")));
  EndingButton(this, row, kCancel, DialogText(kDialogId, kCancel, QStringLiteral("Cancel")));
  layout->addLayout(row);
}

int CDirDialog::DoBrowse() {
  const plat::qt::FolderChoice choice = plat::qt::CurrentPrompts().BrowseFolder(
      title.isEmpty() ? FileDialogTitle("Open") : title, initialSelection);
  // A cancel and an empty folder both give 0 and leave chosenPath as it was.
  if (choice.result != plat::qt::Button::Ok || choice.folder.isEmpty()) return 0;
  chosenPath = choice.folder;
  return 1;
}

}  // namespace motion
