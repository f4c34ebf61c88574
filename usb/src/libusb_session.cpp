#include "usb/libusb_session.h"

#include <libusb.h>

#include <mutex>

#include "libusb_context.h"

namespace usb {

class LibusbSession {
 public:
  explicit LibusbSession(libusb_context* context) : context_(context) {}
  ~LibusbSession() { libusb_exit(context_); }
  LibusbSession(const LibusbSession&) = delete;
  LibusbSession& operator=(const LibusbSession&) = delete;
  libusb_context* Context() const { return context_; }

 private:
  libusb_context* context_;
};

namespace {

// Only HoldLibusb reads it; a session that ends later, during static
// destruction, touches only its own shared state. An object of the library's
// own, so that unloading the library frees it.
struct Registry {
  std::mutex mutex;
  std::weak_ptr<LibusbSession> current;
};
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

LibusbHold HoldLibusb() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  if (LibusbHold running = r.current.lock()) return running;
  libusb_context* context = nullptr;
  if (libusb_init(&context) != 0) return nullptr;
  auto session = std::make_shared<LibusbSession>(context);
  r.current = session;
  return session;
}

libusb_context* ContextOf(const LibusbHold& hold) { return hold ? hold->Context() : nullptr; }

}  // namespace usb
