// MicFig: the option dialog of one chip, also from a host program that has
// no Qt application of its own.
#include <QApplication>
#include <QMessageBox>
#include <memory>

#include "micfig.h"
#include "optiondialog.h"
#include "session.h"
#include "texts.h"

namespace trellis {

int RunMicFig(const std::string& folder, const std::string& body, const std::string& optionPath, int socketFilter,
              const std::function<void(OptionDialog&)>& driver) {
  const options::ExportGuard guard;
  if (!guard.Held()) return options::kErrInternal;
  // A host without a Qt application gets one for the time of the dialog.
  std::unique_ptr<QApplication> own;
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "TrellisUI";
    static char* argv[] = {name, nullptr};
    own = std::make_unique<QApplication>(argc, argv);
  }
  const bool ownSink = !options::HasMessageSink();
  if (ownSink)
    options::SetMessageSink([](const std::string& text) {
      QMessageBox::warning(QApplication::activeWindow(), QString(), QString::fromStdString(text));
    });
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
        result = dialog.result() == QDialog::Accepted ? 1 : 2;
      } else {
        result = dialog.exec() == QDialog::Accepted ? 1 : 2;
      }
    }
  }
  if (ownSink) options::SetMessageSink(nullptr);
  return result;
}

}  // namespace trellis

