// What the board link asks of the program around it: message boxes and the
// download's progress display. The link itself knows no window.
#pragma once
#include "usb/status.h"

namespace usb {

// The boxes the link raises while it waits for the board.
enum class LinkMessage {
  ReadFailed,     // a reply could not be read ("USB Communication Failed.")
  TimeOut,        // 8,192 busy replies ("USB Command Time Out.")
  UnknownReply,   // neither busy, refusal nor acknowledge ("Unknown NULL from  target !")
  Refusal,        // the board refused; the box shows the text of `status` (empty when none)
};

class LinkHost {
 public:
  virtual ~LinkHost() = default;
  // A box with an OK button. It may be called from any thread that uses the link.
  virtual void ShowLinkMessage(LinkMessage message, UsbStatusWord status) = 0;
  // The progress bar of a download: its total, then its position.
  virtual void ProgressStart(int total) {}
  virtual void ProgressPosition(int position) {}
};

// The default texts of the boxes (the IDE's strings 4098, 4097 and 4104).
inline constexpr char kReadFailedText[] = "USB Communication Failed.";
inline constexpr char kTimeOutText[] = "USB Command Time Out.";
inline constexpr char kUnknownReplyText[] = "Unknown NULL from  target !";

}  // namespace usb
