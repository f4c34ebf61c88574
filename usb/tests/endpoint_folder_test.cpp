// The simulated board and its client in an endpoint folder that another user
// could have made or can write: the board does not listen there, the client
// does not connect, and a board planted there hears nothing.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/message.h"
#include "scratch_folder.h"
#include "simboard_process.h"
#include "usb/packet_device.h"
#include "usb/sim_wire.h"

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

}  // namespace
