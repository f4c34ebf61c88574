// The status bar's CAP, NUM and SCRL panes: each shows its text while its
// lock key is on and stands empty while it is off.
#pragma once
#include <QObject>
#include <functional>
#include <optional>

class QLabel;
class QStatusBar;

namespace studio {

struct LockKeys {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

// The keyboard's lock states from the X server; nothing where the display cannot tell.
std::optional<LockKeys> ReadLockKeys();

class KeyboardStatePanes : public QObject {
  Q_OBJECT
 public:
  using Reader = std::function<std::optional<LockKeys>()>;
  // Takes the panes 59137, 59138 and 59139 of the bar.
  explicit KeyboardStatePanes(QStatusBar* bar, Reader reader = ReadLockKeys);

  void SetReader(Reader reader) { reader_ = std::move(reader); }
  // Reads the keys again and shows them.
  void Refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Reader reader_;
  QLabel* panes_[3];
  bool refreshQueued_ = false;
};

}  // namespace studio
