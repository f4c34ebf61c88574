// The editor's main window: a sheet of two pages, the frame page and the
// continuous-frames page, with one button, "Exit". Its window in the message
// layer, found by the title, takes the IDE's request to release the USB device.
#pragma once
#include <QDialog>
#include <functional>
#include <memory>

#include "kits/kit_table.h"

class QPushButton;
class QTabWidget;

namespace plat::msg {
class Window;
}
namespace plat::qt {
class MessagePump;
}

namespace motion {

class CServoCheck;

inline constexpr char kEditorTitle[] = "Brisvane Motion Editor";
// The class the IDE looks the editor up by.
inline constexpr char kEditorClass[] = "#32770";

class CServoSheet : public QDialog {
  Q_OBJECT
 public:
  // `releaseDevice` runs for every WM_COPYDATA before it is answered.
  explicit CServoSheet(const KitSelection& selection, std::function<void()> releaseDevice,
                       QWidget* parent = nullptr);
  ~CServoSheet() override;

  QTabWidget* Pages() const { return pages_; }
  CServoCheck* FramePage() const { return framePage_; }
  const KitSelection& Selection() const { return selection_; }
  // The sheet's handle in the message layer; 0 when the layer is unusable.
  unsigned MessageHandle() const;

 private:
  QTabWidget* pages_ = nullptr;
  CServoCheck* framePage_ = nullptr;
  KitSelection selection_;
  std::function<void()> releaseDevice_;
  std::unique_ptr<plat::msg::Window> window_;
  std::unique_ptr<plat::qt::MessagePump> pump_;
};

}  // namespace motion
