/*
 * Gives the option libraries' dialogs the Qt they need when the calling program has none. QtHost
 * probes for a display, creates a QApplication only when none exists yet, and sends the library's
 * messages to warning boxes unless a message sink is already set. Its destructor undoes only the
 * routing it set up itself. The dialog functions build their controls with numeric object names
 * and run them modally; AskExternalClock reads the answer back by looking one of those names up.
 */
#include "qthost.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "platform_qt/display.h"
#include "texts.h"

namespace optionsqt {

QtHost::QtHost(const QString& caption) {
  // The display is probed only when this host would have to create the application itself; if an
  // application is already running, the probe is skipped.
  if (!QApplication::instance() && !plat::qt::DisplayReachable(&why_)) {
    usable_ = false;  // the library's messages go to standard error
    return;
  }
  if (!QApplication::instance()) {
    // QApplication keeps references to argc and argv for its whole life, so they are statics
    // rather than locals of this constructor.
    static int argc = 1;
    static char name[] = "options";
    static char* argv[] = {name, nullptr};
    own_ = std::make_unique<QApplication>(argc, argv);
  }
  // A sink installed earlier, by the caller or by another host, is left in place; ownSink_ records
  // that this host installed one, so only this host clears it.
  ownSink_ = !options::HasMessageSink();
  if (ownSink_)
    options::SetMessageSink([caption](const std::string& text) {
      // The caption is captured by value, so the sink stays valid after the argument is gone; with
      // no active window the box has no parent.
      QMessageBox::warning(QApplication::activeWindow(), caption, QString::fromStdString(text));
    });
}

QtHost::~QtHost() {
  if (ownSink_) options::SetMessageSink(nullptr);
}

// Once the layout is set on the dialog, the dialog owns the list, the button and the layouts
// through Qt's parent chain, so the returned pointer carries all of them.
std::unique_ptr<QDialog> MakeReportDialog(const QStringList& lines) {
  auto owned = std::make_unique<QDialog>();
  QDialog& dialog = *owned;
  dialog.setObjectName(QStringLiteral("1004"));
  dialog.setFont(QFont(QStringLiteral("Arial"), 10));
  dialog.setWindowTitle(QStringLiteral("Warning!"));
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("1001"));
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->addItems(lines);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* box = new QVBoxLayout(&dialog);
  box->addWidget(list);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addStretch();
  box->addLayout(row);
  dialog.resize(560, 300);
  return owned;
}

// The temporary dialog lives until exec returns and is destroyed at the end of the statement.
void ShowReportDialog(const QStringList& lines) { MakeReportDialog(lines)->exec(); }

std::unique_ptr<QDialog> MakeSetFreqDialog() {
  auto owned = std::make_unique<QDialog>();
  QDialog& dialog = *owned;
  dialog.setObjectName(QStringLiteral("129"));
  dialog.setFont(QFont(QStringLiteral("Arial"), 10));
  dialog.setWindowTitle(QStringLiteral("Set Freq"));
  auto* internal = new QRadioButton(QStringLiteral("Internal"));
  internal->setObjectName(QStringLiteral("1000"));
  auto* external = new QRadioButton(QStringLiteral("External"));
  external->setObjectName(QStringLiteral("1001"));
  internal->setChecked(true);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* box = new QVBoxLayout(&dialog);
  box->addWidget(internal);
  box->addWidget(external);
  box->addWidget(ok);
  return owned;
}

bool AskExternalClock() {
  const auto dialog = MakeSetFreqDialog();
  dialog->exec();
  // The exec result is ignored, so closing the dialog without OK still reports the radio buttons;
  // Internal starts checked, so the answer is false unless External was clicked.
  return dialog->findChild<QRadioButton*>(QStringLiteral("1001"))->isChecked();
}

}  // namespace optionsqt
