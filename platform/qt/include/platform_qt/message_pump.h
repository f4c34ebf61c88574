// Drives the message layer from a Qt event loop: messages for the calling
// thread's windows are dispatched as soon as they arrive.
#pragma once
#include <QObject>

class QSocketNotifier;

namespace plat::qt {

class MessagePump : public QObject {
  Q_OBJECT
 public:
  // Watches the calling thread's message descriptor; create it on the thread
  // that owns the windows.
  explicit MessagePump(QObject* parent = nullptr);
  ~MessagePump() override;

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace plat::qt
