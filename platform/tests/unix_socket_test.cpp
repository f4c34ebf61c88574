#include "platform/unix_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scratch_folder.h"

namespace plat {
namespace {

bool Reachable(const std::string& path) {
  sockaddr_un address;
  if (!UnixSocketAddress(path, address)) return false;
  const int fd = ConnectToUnixSocket(address);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A listener put in the place of a stale server file takes the path whole, open
// to this user alone; each removes the file at the path only while it is its own.
TEST(UnixSocket, AListenerInPlaceRemovesOnlyTheFileItBound) {
  const testing::ScratchFolder folder;
  const std::string path = folder / "server";
  const int stale = ListenOnUnixSocket(path, 0);
  ASSERT_GE(stale, 0);
  ::close(stale);  // its file stays, served by nobody
  ASSERT_FALSE(Reachable(path));

  SocketFile first;
  const int firstFd = ListenInPlaceAt(path, 0, first);
  ASSERT_GE(firstFd, 0);
  EXPECT_TRUE(Reachable(path));
  EXPECT_EQ(testing::EntryCount(folder.Path()), 1u);  // no name of its own left beside it
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  SocketFile second;
  const int secondFd = ListenInPlaceAt(path, 0, second);
  ASSERT_GE(secondFd, 0);
  ::close(firstFd);
  RemoveSocketFileIfOurs(path, first);
  EXPECT_TRUE(Reachable(path)) << "the first removed the file of the one in its place";
  RemoveSocketFileIfOurs(path, second);
  EXPECT_FALSE(Exists(path));
  ::close(secondFd);
}

}  // namespace
}  // namespace plat
