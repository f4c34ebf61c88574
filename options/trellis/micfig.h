// The option dialog's run, for the export and for tests that drive it.
#pragma once
#include <functional>
#include <string>

namespace trellis {

class OptionDialog;

// The result when no display can show the dialog (the reason on standard error).
inline constexpr int kMicFigNoDisplay = -1;

// MicFig's work: 1 OK (a failed write of the option file told to the user in
// its box), 2 Cancel, kMicFigNoDisplay, or the error code when the chip
// configuration cannot be loaded. With `driver`, the dialog is handed
// to it instead of running modally (tests press its buttons).
int RunMicFig(const std::string& folder, const std::string& body, const std::string& optionPath, int socketFilter,
              const std::function<void(OptionDialog&)>& driver);

}  // namespace trellis
