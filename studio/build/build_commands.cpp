/*
 * Wires Build and the download dialog into the main frame. An IdeLinkHost on the frame's status
 * bar becomes the target link's host while it lives. A BuildSequencer created as a frame child
 * runs the builds.
 */
#include "build_commands.h"

#include "app/motion_editor_link.h"
#include "build_sequence.h"
#include "download_test_dlg.h"
#include "frame/main_frame.h"
#include "ide_link_host.h"

namespace studio::build {

IdeLinkHost* InstallBuildCommands(CMainFrame& frame) {
  auto* host = new IdeLinkHost(frame.statusBar(), &frame);
  usb::CTargetLink::Instance().SetHost(host);
  // Clears the singleton's host when the host is destroyed, so the link is not left pointing at a
  // destroyed object.
  QObject::connect(host, &QObject::destroyed, [] { usb::CTargetLink::Instance().SetHost(nullptr); });
  QObject::connect(&frame, &CMainFrame::DownloadDialogRequested, host,
                   [&frame, host] { RunDownloadDialog(frame, host); });
  new BuildSequencer(frame, host);
  return host;
}

void RunDownloadDialog(CMainFrame& frame, IdeLinkHost* host) {
  CDownloadTestDlg dialog(usb::CTargetLink::Instance(), host, [] { NotifyMotionEditor(); }, &frame);
  dialog.exec();
}

}  // namespace studio::build
