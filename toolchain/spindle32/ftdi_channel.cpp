// The adaptor over libftdi1: found by its description among FTDI devices.
#include <ftdi.h>

#include "adaptor.h"

namespace spindle {
namespace {

// FTDI's USB vendor id; Open tries it with each product id below, in order.
constexpr int kFtdiVendor = 0x0403;
// The product ids of the FTDI chips an adaptor may carry.
constexpr int kFtdiProducts[] = {0x6001, 0x6010, 0x6011, 0x6014, 0x6015};

class FtdiChannel : public AdaptorChannel {
 public:
  ~FtdiChannel() override { Close(); }

  // Any earlier context is dropped first. The first product id with a device of this description
  // wins, and the context is freed when none does.
  bool Open(const char* description) override {
    Close();
    context_ = ftdi_new();
    if (context_ == nullptr) return false;
    for (int product : kFtdiProducts)
      if (ftdi_usb_open_desc(context_, kFtdiVendor, product, description, nullptr) == 0) return true;
    Close();
    return false;
  }

  bool Write(std::span<const std::uint8_t> bytes) override {
    if (context_ == nullptr) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
      // ftdi_write_data may accept fewer bytes than offered, so the rest is resent; a count of
      // zero or less fails the whole write.
      const int n = ftdi_write_data(context_, bytes.data() + done, static_cast<int>(bytes.size() - done));
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool Read(std::uint8_t* to, std::size_t count, std::size_t& got) override {
    got = 0;
    if (context_ == nullptr) return false;
    // libftdi returns what has arrived; the time-out bounds each USB transfer.
    while (got < count) {
      const int n = ftdi_read_data(context_, to + got, static_cast<int>(count - got));
      if (n < 0) return false;
      // Zero bytes means nothing more arrived within the time-out: the loop stops with success, so
      // callers must compare got with count.
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return true;
  }

  void SetTimeouts(int readMs, int writeMs) override {
    if (context_ == nullptr) return;
    context_->usb_read_timeout = readMs;
    // A write time-out of zero or less becomes 5000 ms; the read time-out is used as given.
    context_->usb_write_timeout = writeMs > 0 ? writeMs : 5000;
  }

  void Close() override {
    if (context_ == nullptr) return;
    ftdi_usb_close(context_);
    ftdi_free(context_);
    context_ = nullptr;
  }

 private:
  ftdi_context* context_ = nullptr;
};

}  // namespace

std::unique_ptr<AdaptorChannel> MakeFtdiChannel() { return std::make_unique<FtdiChannel>(); }

}  // namespace spindle
