/*
 * Builds the output pane and adds lines to it: a fixed toolbar whose one action empties the list
 * sits above a COutputMsgDlg, and its inner QListWidget holds one item per appended line.
 */
#include "panes/output_wnd.h"

#include <QAction>
#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/string_table.h"
#include "dialogs/output_msg_dialog.h"
#include "frame/command_icons.h"
#include "frame/command_table.h"

namespace studio {

COutputWnd::COutputWnd(QWidget* parent)
    : QWidget(parent), toolBar_(new QToolBar(this)), list_(new COutputMsgDlg(this)) {
  setObjectName(QStringLiteral("COutputWnd"));
  toolBar_->setObjectName(QStringLiteral("183"));
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setMovable(false);
  QAction* clear = toolBar_->addAction(CommandIcon(commands::kClearAllMessage, style()), QStringLiteral("Clear all message"));
  clear->setObjectName(QStringLiteral("32817"));
  clear->setToolTip(QStringLiteral("Clear all message"));
  clear->setStatusTip(QStringLiteral("Clear all message"));
  connect(clear, &QAction::triggered, this, &COutputWnd::OnClearAll);
  // Sets the list to a default-constructed QFont, which is the application's default font.
  list_->List()->setFont(QFont());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar_);
  // A stretch of 1 gives the list all the height the toolbar does not take.
  layout->addWidget(list_, 1);
}

void COutputWnd::AppendLine(const QString& text) {
  QListWidget* list = list_->List();
  list->addItem(text);
  // Each new line is scrolled into view, so the newest message stays visible as the list grows.
  list->scrollToItem(list->item(list->count() - 1), QAbstractItemView::EnsureVisible);
}

void COutputWnd::AppendMessageFailure() { AppendLine(LoadString(401)); }

void COutputWnd::OnClearAll() { list_->List()->clear(); }

}  // namespace studio
