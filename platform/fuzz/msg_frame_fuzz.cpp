// The message layer's frames as a peer sends them: the bytes pass through a
// socket into the frame reader, and a complete body is decoded.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "msg_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using plat::msg::wire::FrameReader;
  (void)plat::msg::wire::DecodeBody({data, size});
  if (size > 60000) return 0;  // one socket buffer
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::abort();
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  if (size > 0 && write(fds[1], data, size) != static_cast<ssize_t>(size)) std::abort();
  close(fds[1]);
  FrameReader reader;
  FrameReader::Status status = FrameReader::Status::kPartial;
  for (int i = 0; i < 64 && status == FrameReader::Status::kPartial; ++i) status = reader.ReadFrom(fds[0]);
  if (status == FrameReader::Status::kDone) (void)plat::msg::wire::DecodeBody(reader.Body());
  close(fds[0]);
  return 0;
}
