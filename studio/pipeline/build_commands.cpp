/*
 * Sets up the build pipeline on the main frame. It adds a child object holding the microcontroller
 * list, which McuShowList finds by searching the frame's children. It makes an IdeLinkHost,
 * registers it as the board link's host and unregisters it when the host is destroyed. It puts a
 * debug view in the terminal pane and starts a build sequencer. InstallBuildCommands must run
 * before TerminalView or McuShowList return anything but null.
 */
#include "build_commands.h"

#include <QDockWidget>

#include "app/motion_editor_link.h"
#include "build_sequence.h"
#include "download_test_dlg.h"
#include "debug/dbg_dlg.h"
#include "debug/debug_view.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "ide_link_host.h"
#include "mcu_show_list.h"

namespace studio::build {
namespace {

// Holds the list for as long as the frame lives; the list saves itself when it goes.
class McuShowListHolder : public QObject {
 public:
  explicit McuShowListHolder(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("MCUShowList")); }
  CMCUShowList list;
};

}  // namespace

CMCUShowList* McuShowList(CMainFrame& frame) {
  for (QObject* child : frame.children())
    if (auto* holder = dynamic_cast<McuShowListHolder*>(child)) return &holder->list;
  return nullptr;
}

IdeLinkHost* InstallBuildCommands(CMainFrame& frame) {
  // The check keeps a second install from adding a second holder.
  if (!McuShowList(frame)) new McuShowListHolder(&frame);
  auto* host = new IdeLinkHost(frame.statusBar(), &frame);
  usb::CTargetLink::Instance().SetHost(host);
  // Clearing the host on destruction keeps the process-wide link from holding a deleted host.
  QObject::connect(host, &QObject::destroyed, [] { usb::CTargetLink::Instance().SetHost(nullptr); });
  // With host as the context object, the connection ends when the host is destroyed.
  QObject::connect(&frame, &CMainFrame::DownloadDialogRequested, host,
                   [&frame, host] { RunDownloadDialog(frame, host); });
  if (QDockWidget* pane = frame.Pane(commands::kTerminalPaneId)) {
    QWidget* placeholder = pane->widget();
    pane->setWidget(new CDebugView(pane));
    // The old pane widget is deleted only after the view has taken its place.
    delete placeholder;
  }
  // The motion editor's release request and its start stop the terminal's worker first.
  frame.stopDebugWorker = [&frame] {
    // Does nothing while the terminal pane holds no CDebugView.
    if (CDebugView* view = TerminalView(frame)) view->Dialog()->StopDebugThread(false);
  };
  new BuildSequencer(frame, host);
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
