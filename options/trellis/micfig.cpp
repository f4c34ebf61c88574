// MicFig: the option dialog of one chip, also from a host program that has
// no Qt application of its own.
#include <QDialog>

#include "micfig.h"
#include "optiondialog.h"
#include "qthost.h"
#include "session.h"
#include "texts.h"

namespace trellis {

int RunMicFig(const std::string& folder, const std::string& body, const std::string& optionPath, int socketFilter,
              const std::function<void(OptionDialog&)>& driver) {
  const options::ExportGuard guard;
  if (!guard.Held()) return options::kErrInternal;
  // Its boxes, also those about the configuration before the dialog opens, carry the dialog's title.
  const optionsqt::QtHost host(MicFigCaption(body, optionPath));
  if (!host.Usable()) {
    options::ShowMessage(host.Why() + ": the option dialog cannot be shown.");
    return kMicFigNoDisplay;
  }
  int result;
  {
    options::OptionModel model;
    if (!options::PrepareModel(model, folder, body, optionPath, socketFilter)) {
      result = model.errorCode;
    } else {
      OptionDialog dialog(model, body, optionPath);
      dialog.ShowWarning();
      if (driver) {
        driver(dialog);
      } else {
        dialog.exec();
      }
      // OK ends the dialog with 1 also when its write failed: the user has been
      // told, and the file is as it was.
      result = dialog.result() == QDialog::Accepted ? 1 : 2;
    }
  }
  return result;
}

}  // namespace trellis

