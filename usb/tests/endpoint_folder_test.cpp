// The simulated board and its client in an endpoint folder that another user
// could have made or can write: the board does not listen there, the client
// does not connect, and a board planted there hears nothing.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/message.h"
#include "scratch_folder.h"
#include "simboard_process.h"
#include "usb/packet_device.h"
#include "usb/sim_wire.h"
#include "usb/target_link.h"

namespace {

TEST(EndpointFolder, AFolderNotPrivateToTheUserIsRefusedByBoardAndClient) {
  simboard::testing::PrivateEndpointFolder runtime;
  const std::string folder = plat::msg::EndpointFolder();
  for (const plat::testing::ForeignFolder& form : plat::testing::kForeignFolders) {
    SCOPED_TRACE(form.what);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The other user's board, listening where ours would.
    const std::string path = usb::sim::SocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int planted = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(planted, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(planted, 4), 0);
    if (!plat::testing::MakeForeign(folder, form)) {
      ::close(planted);
      continue;
    }

    std::string error;
    EXPECT_EQ(usb::OpenSimBoard(&error), nullptr);
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    EXPECT_LT(::accept(planted, nullptr, nullptr), 0) << "the planted board was reached";
    ::close(planted);

    // The board says why on its standard error and ends with status 1.
    simboard::testing::SimBoardProcess board(SIMBOARD, {});
    EXPECT_FALSE(board.Ready());
    EXPECT_EQ(board.Stop(), 1);
  }
  std::filesystem::remove_all(folder);
}

// An Open that finds no simulated board keeps why, for the IDE to show: no
// socket at the path, a socket nobody listens at, a path one byte longer than
// a socket address holds; one that finds the board keeps nothing.
TEST(EndpointFolder, TheLinkKeepsWhyItFoundNoSimulatedBoard) {
  simboard::testing::PrivateEndpointFolder runtime;
  usb::CTargetLink link;
  link.SetSearch({false, false, true});
  const auto openFails = [&] {
    EXPECT_EQ(link.Open(), usb::status::kNoDevice);
    return link.NotFoundReason();
  };
  EXPECT_EQ(openFails(), "no simulated board listens at " + usb::sim::SocketPath() + ": " + std::strerror(ENOENT));

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, usb::sim::SocketPath().c_str(), usb::sim::SocketPath().size() + 1);
  const int gone = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::bind(gone, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(gone);  // its file stays behind
  EXPECT_EQ(openFails(), "no simulated board listens at " + usb::sim::SocketPath() + ": " + std::strerror(ECONNREFUSED));
  std::filesystem::remove(usb::sim::SocketPath());

  // A runtime folder that makes the board's socket path one byte longer than an address holds.
  const std::size_t longest = sizeof address.sun_path - 1;
  const std::size_t beyond = usb::sim::SocketPath().size() - std::strlen(std::getenv("XDG_RUNTIME_DIR"));
  const std::string deep = runtime.Path() + "r";
  const std::string longRuntime = deep + std::string(longest + 1 - beyond - deep.size(), 'r');
  ASSERT_EQ(::mkdir(longRuntime.c_str(), 0700), 0);
  ::setenv("XDG_RUNTIME_DIR", longRuntime.c_str(), 1);
  ASSERT_EQ(usb::sim::SocketPath().size(), longest + 1);
  const std::string tooLong = openFails();
  EXPECT_NE(tooLong.find(usb::sim::SocketPath()), std::string::npos) << tooLong;
  EXPECT_NE(tooLong.find("the path is " + std::to_string(longest + 1) + " bytes long"), std::string::npos) << tooLong;
  ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);

  simboard::testing::SimBoardProcess board(SIMBOARD, {});
  ASSERT_TRUE(board.Ready()) << board.Error();
  EXPECT_EQ(link.Open(), usb::status::kSuccess);
  EXPECT_EQ(link.NotFoundReason(), "");
  link.Close();
}

}  // namespace
