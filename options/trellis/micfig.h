// The option dialog's run, for the export and for tests that drive it.
#pragma once
#include <functional>
#include <string>

namespace trellis {

class OptionDialog;

// The result when no display can show the dialog (the reason on standard error).
inline constexpr int kMicFigNoDisplay = -1;

// MicFig's work: 1 OK with the option file written, 2 Cancel, 8 (the write
// error code) OK whose write failed, kMicFigNoDisplay, or the error code when
// the chip configuration cannot be loaded. With `driver`, the dialog is handed
// to it instead of running modally (tests press its buttons).
int RunMicFig(const std::string& folder, const std::string& body, const std::string& optionPath, int socketFilter,
              const std::function<void(OptionDialog&)>& driver);

}  // namespace trellis
