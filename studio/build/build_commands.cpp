#include "build_commands.h"

#include <QDockWidget>

#include "app/motion_editor_link.h"
#include "download_test_dlg.h"
#include "debug/debug_view.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "ide_link_host.h"

namespace studio::build {

IdeLinkHost* InstallBuildCommands(CMainFrame& frame) {
  auto* host = new IdeLinkHost(frame.statusBar(), &frame);
  usb::CTargetLink::Instance().SetHost(host);
  QObject::connect(host, &QObject::destroyed, [] { usb::CTargetLink::Instance().SetHost(nullptr); });
  QObject::connect(&frame, &CMainFrame::DownloadDialogRequested, host,
                   [&frame, host] { RunDownloadDialog(frame, host); });
  if (QDockWidget* pane = frame.Pane(commands::kTerminalPaneId)) {
    QWidget* placeholder = pane->widget();
    pane->setWidget(new CDebugView(pane));
    delete placeholder;
  }
  return host;
}

CDebugView* TerminalView(CMainFrame& frame) {
  QDockWidget* pane = frame.Pane(commands::kTerminalPaneId);
  return pane ? qobject_cast<CDebugView*>(pane->widget()) : nullptr;
}

void RunDownloadDialog(CMainFrame& frame, IdeLinkHost* host) {
  CDownloadTestDlg dialog(usb::CTargetLink::Instance(), host, [] { NotifyMotionEditor(); }, &frame);
  dialog.exec();
}

}  // namespace studio::build
