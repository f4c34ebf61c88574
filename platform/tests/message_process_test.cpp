// The message layer between real processes: the peer program runs in its own
// process and talks to this test's window.
#include <gtest/gtest.h>

#include <filesystem>

#include "msg_peer_protocol.h"
#include "msg_test_support.h"
#include "platform/message.h"
#include "platform/process.h"

namespace msg = plat::msg;
using namespace std::chrono_literals;
using msgtest::kWait;
using msgtest::PumpUntil;

namespace {

// This test's window and one running peer that has said it is ready.
class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    self_ = msg::Window::Create("test", "", [this](const msg::Message& m) { return OnMessage(m); });
    ASSERT_TRUE(self_);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%x", self_->GetHandle());
    child_ = plat::ChildProcess::Start(MSG_PEER, hex);
    ASSERT_TRUE(child_);
    ASSERT_TRUE(PumpUntil([this] { return peer_ != 0; })) << "peer did not start";
  }
  void TearDown() override {
    if (child_ && child_->Running()) {
      msg::PostMessage(peer_, peer::kQuit, 0, 0);
      if (!child_->Wait(kWait)) child_->Kill();
    }
  }

  std::uint32_t OnMessage(const msg::Message& m) {
    switch (m.id) {
      case peer::kReady:
        peer_ = static_cast<msg::Handle>(m.wParam);
        return 0;
      case peer::kBounce: {
        if (m.wParam == 0) return 0;
        const auto r = msg::SendMessage(peer_, peer::kBounce, m.wParam - 1, 0);
        return r ? *r + 1 : 0xDEADu;
      }
      case peer::kCrossDone:
        crossResult_ = m.wParam;
        return 0;
      case msg::WM_COPYDATA:
        received_ = m.data;
        return peer::Digest(m.dataWord, m.data);
    }
    return 0;
  }

  msgtest::PrivateRuntimeDir runtime_;
  std::unique_ptr<msg::Window> self_;
  std::optional<plat::ChildProcess> child_;
  msg::Handle peer_ = 0;
  std::optional<std::uint32_t> crossResult_;
  std::vector<std::uint8_t> received_;
};

}  // namespace

TEST_F(PeerTest, BlockingSendReturnsTheHandlersResult) {
  EXPECT_EQ(msg::FindWindow("peer", ""), peer_);
  EXPECT_EQ(msg::SendMessage(peer_, peer::kEcho, 14, 5), peer::Echo(14, 5));
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1} << 20}) {
    const auto bytes = peer::Pattern(size, 1);
    EXPECT_EQ(msg::SendCopyData(peer_, 0, 0x80000010, bytes.data(), bytes.size()),
              peer::Digest(0x80000010, bytes))
        << size << " bytes";
  }
}

TEST_F(PeerTest, SendsBackAndForthInsideHandlersDoNotDeadlock) {
  // Each side handles a bounce by sending the next one to the other side.
  EXPECT_EQ(msg::SendMessage(peer_, peer::kBounce, 9, 0, kWait), 9u);
}

TEST_F(PeerTest, LargeSendsCrossingEachOtherDoNotDeadlock) {
  // The peer starts sending 1 MiB to us while our own 1 MiB is on the way to
  // it: far more than a socket holds, so neither side can finish writing
  // unless both keep reading.
  constexpr std::size_t kSize = 1u << 20;
  ASSERT_TRUE(msg::PostMessage(peer_, peer::kCross, kSize, 0));
  const auto ours = peer::Pattern(kSize, 9);
  EXPECT_EQ(msg::SendCopyData(peer_, 0, 5, ours.data(), ours.size(), kWait), peer::Digest(5, ours));
  ASSERT_TRUE(PumpUntil([&] { return crossResult_.has_value(); }));
  const auto theirs = peer::Pattern(kSize, 0x5A);
  EXPECT_EQ(received_, theirs);
  EXPECT_EQ(*crossResult_, peer::Digest(0x77, theirs));
}

TEST_F(PeerTest, DeadPeerFailsAtOnceAndItsFilesAreCleared) {
  child_->Kill();  // no chance to clean up after itself
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(msg::SendMessage(peer_, peer::kEcho, 1, 1, kWait), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kWait / 2) << "must not wait for the time-out";
  EXPECT_FALSE(msg::IsWindow(peer_));
  EXPECT_EQ(msg::FindWindow("peer", ""), 0);
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "%04x", peer_);
  for (const auto& e : std::filesystem::directory_iterator(runtime_.EndpointFolder()))
    EXPECT_NE(e.path().filename().string().rfind(prefix, 0), 0u) << e.path();
}

TEST_F(PeerTest, PeerDyingBeforeItAnswersGivesNoResult) {
  EXPECT_EQ(msg::SendMessage(peer_, peer::kDie, 0, 0, kWait), std::nullopt);
  EXPECT_EQ(child_->Wait(kWait), 3);
}
