/*
 * Builds the terminal pane: a fixed, unmovable toolbar of three actions above the debug dialog,
 * which takes the remaining height. Each action's object name is its command id as text, which is
 * how Command finds it again, and each action only calls into the dialog.
 */
#include "debug/debug_view.h"

#include <QAction>
#include <QStyle>
#include <QVBoxLayout>

#include "debug/dbg_dlg.h"
#include "debug/dbg_output_wnd.h"
#include "frame/command_icons.h"

namespace studio::build {

CDebugView::CDebugView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CDebugView"));
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QString::number(kToolBarId));
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  dialog_ = new CDbgDlg(this);

  const struct { int id; const char* tip; } buttons[] = {
      {kStartCommand, "Start debugger"},
      {kStopCommand, "Stop"},
      {kClearCommand, "Clear all message"},
  };
  for (const auto& b : buttons) {
    // The object name set below is the id as text, the key that Command's findChild lookup
    // matches.
    QAction* action = toolBar_->addAction(CommandIcon(b.id, style()), QString::fromUtf8(b.tip));
    action->setObjectName(QString::number(b.id));
    action->setToolTip(QString::fromUtf8(b.tip));
    action->setStatusTip(QString::fromUtf8(b.tip));
  }
  // The buttons act on this pane's dialog; they are always enabled.
  connect(Command(kStartCommand), &QAction::triggered, this, [this] { dialog_->StartDebugThread(); });
  connect(Command(kStopCommand), &QAction::triggered, this, [this] { dialog_->StopDebugThread(false); });
  connect(Command(kClearCommand), &QAction::triggered, this, [this] {
    // Clear does nothing while the dialog has no terminal.
    if (dialog_->Terminal()) dialog_->Terminal()->ClearScreen();
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar_);
  // Stretch 1 gives the dialog all the height the toolbar does not use.
  layout->addWidget(dialog_, 1);
}

CDebugView::~CDebugView() = default;

QAction* CDebugView::Command(int id) const {
  return toolBar_->findChild<QAction*>(QString::number(id));
}

void CDebugView::RefreshTerminal() { dialog_->repaint(); }

}  // namespace studio::build
