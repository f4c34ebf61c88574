// Ties the IDE's build, download and debug commands to the main frame.
#pragma once

namespace studio {
class CMainFrame;
class CMCUShowList;
}

namespace studio::build {

class IdeLinkHost;
class CDebugView;

// Gives the process's board link its IDE host (boxes, progress in the
// frame's status bar) and runs the download dialog from Build > Download...
IdeLinkHost* InstallBuildCommands(CMainFrame& frame);

// The terminal pane's content, put into the frame's "Terminal Window" by
// InstallBuildCommands; null before.
CDebugView* TerminalView(CMainFrame& frame);
// The frame's microcontroller list (made by InstallBuildCommands), saved when the frame goes; null before.
CMCUShowList* McuShowList(CMainFrame& frame);

// The download dialog, modal over `frame`.
void RunDownloadDialog(CMainFrame& frame, IdeLinkHost* host);

}  // namespace studio::build
