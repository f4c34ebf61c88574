// The message layer inside one process: windows, finding them, sending,
// posting, pumping, the per-user folder, and what malformed input does.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "msg_registry.h"
#include "msg_test_support.h"
#include "msg_wire.h"
#include "platform/binio.h"
#include "platform/message.h"

namespace msg = plat::msg;
using namespace std::chrono_literals;
using msgtest::kWait;
using msgtest::PumpUntil;

namespace {

// Holds a msgtest::PrivateRuntimeDir for the length of each test; tests read its EndpointFolder
// and Path to inspect the files windows leave, or to spoil them.
class MessageTest : public ::testing::Test {
 protected:
  msgtest::PrivateRuntimeDir runtime_;
};

// Creates a window with the given class and title; the default handler answers every message with
// 0. Create can return null, so callers check the result with ASSERT_TRUE before use.
std::unique_ptr<msg::Window> MakeWindow(std::string cls = "test", std::string title = "",
                                        msg::Handler handler = [](const msg::Message&) { return 0u; }) {
  return msg::Window::Create(std::move(cls), std::move(title), std::move(handler));
}

// Connects straight to a window's socket path, bypassing the message layer, so tests can send
// hand-made bytes. The path is cut to fit sun_path with its last byte left zero; on a failed
// connect the socket is closed and -1 returned.
int ConnectRaw(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Pumps this thread's windows until the other end closes `fd`.
bool PumpUntilClosed(int fd) {
  // One deadline for the whole wait, so repeated wake-ups from the window side cannot stretch it
  // past kWait.
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Watches the test's connection and the layer's watch descriptor together: the window only
    // reads and drops the frame while this thread pumps, so pumping is what lets the close happen.
    pollfd p[2] = {{fd, POLLIN, 0}, {msg::WatchFd(), POLLIN, 0}};
    // A spent deadline, a poll time-out or a poll error all count as not closed.
    if (left <= 0ms || poll(p, 2, static_cast<int>(left.count())) <= 0) return false;
    // Once fd is readable the answer is settled: recv returning zero or less means the window
    // closed it, while a byte arriving means it answered, which counts as not closed.
    if (p[0].revents) {
      char c;
      return recv(fd, &c, 1, MSG_DONTWAIT) <= 0;  // end of file, or reset when bytes were left unread
    }
    // Zero-wait pump of whatever woke the watch descriptor, then back to poll.
    msg::Pump(0ms);
  }
}

}  // namespace

// Covers unique non-zero handles, whole-name lookup without case where an empty class or title
// matches anything, and lookup following a rename and a destroy.
TEST_F(MessageTest, WindowsAreFoundByClassAndTitleUntilDestroyed) {
  auto ide = MakeWindow("BRIS-ST", "BrisStudio2");
  auto editor = MakeWindow("#32770", "Brisvane Motion Editor");
  ASSERT_TRUE(ide && editor);
  EXPECT_NE(ide->GetHandle(), 0);
  EXPECT_NE(ide->GetHandle(), editor->GetHandle());

  struct Case {
    const char* cls;
    const char* title;
    msg::Handle want;
  } cases[] = {
      {"BRIS-ST", "", ide->GetHandle()},
      {"bris-st", "", ide->GetHandle()},  // class and title compare without case
      {"", "brisvane motion editor", editor->GetHandle()},
      {"#32770", "Brisvane Motion Editor", editor->GetHandle()},
      {"#32770", "BrisStudio2", 0},
      {"VK-LCDS", "", 0},
      {"BRIS-S", "", 0},  // whole names only
  };
  // Each case names the handle FindWindow must return, 0 meaning no match.
  for (const auto& c : cases) EXPECT_EQ(msg::FindWindow(c.cls, c.title), c.want) << c.cls << " / " << c.title;
  // With both fields empty any window matches, so either of the two may come back.
  const msg::Handle any = msg::FindWindow("", "");
  EXPECT_TRUE(any == ide->GetHandle() || any == editor->GetHandle());

  // After a rename the old title no longer finds the window and the new one does, still without
  // case.
  editor->SetTitle("Renamed");
  EXPECT_EQ(editor->Title(), "Renamed");
  EXPECT_EQ(msg::FindWindow("#32770", "Brisvane Motion Editor"), 0);
  EXPECT_EQ(msg::FindWindow("", "renamed"), editor->GetHandle());

  // The handle is kept before reset because the window object is gone afterwards.
  const msg::Handle gone = ide->GetHandle();
  EXPECT_TRUE(msg::IsWindow(gone));
  ide.reset();
  editor.reset();
  EXPECT_FALSE(msg::IsWindow(gone));
  EXPECT_EQ(msg::FindWindow("BRIS-ST", ""), 0);
  EXPECT_TRUE(std::filesystem::is_empty(runtime_.EndpointFolder())) << "a destroyed window leaves no files";
}

// 300 windows alive at once: the set keeps one entry per distinct handle, so its size equals the
// window count only when no two share a handle, and none may be 0, the value lookups return for no
// window.
TEST_F(MessageTest, LiveWindowsNeverShareAHandle) {
  std::vector<std::unique_ptr<msg::Window>> windows;
  std::set<msg::Handle> handles;
  for (int i = 0; i < 300; ++i) {
    windows.push_back(MakeWindow());
    ASSERT_TRUE(windows.back());
    handles.insert(windows.back()->GetHandle());
  }
  EXPECT_EQ(handles.size(), windows.size());
  EXPECT_EQ(handles.count(0), 0u);
}

TEST_F(MessageTest, PostedMessagesArriveInOrderThroughThePump) {
  std::vector<msg::Message> got;
  auto w = MakeWindow("test", "", [&](const msg::Message& m) {
    got.push_back(m);
    return 0u;
  });
  ASSERT_TRUE(w);
  // Nothing is queued yet, so a pump dispatches 0 messages.
  EXPECT_EQ(msg::Pump(0ms), 0);
  // Each post carries its own id, wParam and ~i as lParam, so a reordering or a swapped field
  // shows in the checks below.
  for (std::uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(msg::PostMessage(w->GetHandle(), 0x8000 + i, i, ~i));
  ASSERT_TRUE(PumpUntil([&] { return got.size() == 5; }));
  for (std::uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(got[i].id, 0x8000 + i);
    EXPECT_EQ(got[i].wParam, i);
    EXPECT_EQ(got[i].lParam, ~i);
    EXPECT_EQ(got[i].to, w->GetHandle());
  }
  EXPECT_EQ(msg::Pump(10ms), 0) << "nothing is dispatched twice";
}

TEST_F(MessageTest, SendToOwnWindowIsServedWhileWaiting) {
  auto w = MakeWindow("test", "", [](const msg::Message& m) { return m.wParam + m.lParam; });
  ASSERT_TRUE(w);
  // The target window lives on this very thread, so SendMessage must run the handler itself while
  // waiting rather than block; 40 + 2 gives 42.
  EXPECT_EQ(msg::SendMessage(w->GetHandle(), 0x400, 40, 2, kWait), 42u);
}

// Inside the handler for message 1, a post of 2 and a send of 3 go to the same window. The order
// 1, 3, 101 shows the nested send runs at once while the post stays queued, even though sends are
// being served, until the next Pump dispatches it.
TEST_F(MessageTest, PostsWaitForThePumpWhileASendIsPending) {
  std::vector<std::uint32_t> order;
  std::unique_ptr<msg::Window> w;
  w = MakeWindow("test", "", [&](const msg::Message& m) {
    order.push_back(m.id);
    if (m.id == 1) {
      msg::PostMessage(w->GetHandle(), 2, 0, 0);
      msg::SendMessage(w->GetHandle(), 3, 0, 0, kWait);
      order.push_back(100 + m.id);
    }
    return 0u;
  });
  ASSERT_TRUE(w);
  ASSERT_EQ(msg::SendMessage(w->GetHandle(), 1, 0, 0, kWait), 0u);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 3, 101}));
  // A zero-timeout poll returning 1 means the watch descriptor is readable.
  pollfd p{msg::WatchFd(), POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 1) << "the kept post still wakes an event loop";
  EXPECT_EQ(msg::Pump(0ms), 1);
  EXPECT_EQ(order.back(), 2u);
  EXPECT_EQ(poll(&p, 1, 0), 0);
}

TEST_F(MessageTest, SendFromWorkerRunsHandlerOnPumpingThread) {
  const auto self = std::this_thread::get_id();
  std::atomic<bool> onPumpingThread{false};
  auto w = MakeWindow();
  ASSERT_TRUE(w);
  std::atomic<bool> handled{false};
  // The handler is swapped in after creation; it returns dataWord plus the byte count, so 100 + 3
  // gives 103.
  w->SetHandler([&](const msg::Message& m) {
    handled = true;
    onPumpingThread = std::this_thread::get_id() == self;
    return m.dataWord + static_cast<std::uint32_t>(m.data.size());
  });
  std::optional<std::uint32_t> result;
  // The worker only sends; the handler must run on this thread, which pumps until it has.
  std::thread worker([&] {
    const char bytes[] = "abc";
    result = msg::SendCopyData(w->GetHandle(), 0, 100, bytes, 3, kWait);
  });
  EXPECT_TRUE(PumpUntil([&] { return handled.load(); }));
  worker.join();
  EXPECT_EQ(result, 103u);
  EXPECT_TRUE(onPumpingThread);
}

TEST_F(MessageTest, SendTimesOutWhenNobodyPumps) {
  auto w = MakeWindow();
  ASSERT_TRUE(w);
  // Starts at 1 so a nullopt afterwards can only come from the send.
  std::optional<std::uint32_t> result = 1;
  // Nobody pumps while the worker waits, since this thread only joins, so the 50 ms send runs out
  // and gives no value.
  std::thread worker([&] { result = msg::SendMessage(w->GetHandle(), 0x400, 0, 0, 50ms); });
  worker.join();
  EXPECT_EQ(result, std::nullopt);
}

// The handler drops the only owner of its own window mid-dispatch; the send still returns the
// handler's 7, and later sends to the dead handle fail.
TEST_F(MessageTest, HandlerMayDestroyItsOwnWindow) {
  std::unique_ptr<msg::Window> w;
  w = MakeWindow("test", "", [&](const msg::Message&) {
    w.reset();
    return 7u;
  });
  ASSERT_TRUE(w);
  const msg::Handle h = w->GetHandle();
  EXPECT_EQ(msg::SendMessage(h, 0x400, 0, 0, kWait), 7u);
  EXPECT_FALSE(msg::IsWindow(h));
  EXPECT_EQ(msg::SendMessage(h, 0x400, 0, 0, kWait), std::nullopt);
}

TEST_F(MessageTest, MissingWindowFailsAtOnce) {
  auto w = MakeWindow();
  ASSERT_TRUE(w);
  // Flipping one bit of the only window's handle gives a handle no window in this test holds.
  const msg::Handle missing = static_cast<msg::Handle>(w->GetHandle() ^ 0x8000);
  EXPECT_EQ(msg::SendMessage(0, 0x400, 0, 0), std::nullopt);
  EXPECT_EQ(msg::SendMessage(missing, 0x400, 0, 0), std::nullopt);  // no time-out: must not wait
  EXPECT_EQ(msg::SendCopyData(missing, 0, 0, "x", 1), std::nullopt);
  EXPECT_FALSE(msg::PostMessage(missing, 0x400, 0, 0));
  EXPECT_FALSE(msg::IsWindow(missing));
  EXPECT_FALSE(msg::IsWindow(0));
}

// One holder at a time per name; a lock of a process that ended (here: a
// child that took it and was killed) is free again.
TEST_F(MessageTest, AUserLockHasOneHolderUntilItGoes) {
  auto first = msg::UserLock::TryTake("editor");
  ASSERT_TRUE(first);
  EXPECT_FALSE(msg::UserLock::TryTake("editor"));
  EXPECT_TRUE(msg::UserLock::TryTake("other"));
  // A name with a path part is refused outright.
  EXPECT_FALSE(msg::UserLock::TryTake("../editor"));
  first.reset();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  // Child: tries the lock, reports y or n through the pipe, then sleeps until killed so the lock
  // stays with a live process.
  if (child == 0) {
    auto held = msg::UserLock::TryTake("editor");
    const char c = held ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    for (;;) pause();
  }
  // The parent closes its write end so only the child's byte can arrive.
  close(ready[1]);
  char c = 0;
  pollfd p{ready[0], POLLIN, 0};
  // Waits at most kWait for the child's answer.
  ASSERT_EQ(poll(&p, 1, static_cast<int>(kWait.count())), 1);
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  EXPECT_EQ(c, 'y');
  // While the child lives, this process cannot take the lock either.
  EXPECT_FALSE(msg::UserLock::TryTake("editor"));
  // SIGKILL gives the child no chance to let go; waitpid reaps it before the lock is tried again.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(msg::UserLock::TryTake("editor"));
}

TEST_F(MessageTest, StaleFilesOfADeadOwnerAreIgnoredAndCleared) {
  // What a killed process leaves: info and socket, and a lock file nobody holds.
  const std::string folder = *plat::msg::registry::UsableFolder();
  // A handle no live window uses; its files are made by hand under 1234, the handle written in hex
  // as the other tests' four-digit prefix expects.
  const msg::Handle h = 0x1234;
  ASSERT_TRUE(plat::msg::registry::WriteInfo(folder, h, "BRIS-ST", "old"));
  for (const char* ending : {".sock", ".lock"}) {
    FILE* f = std::fopen((folder + "/1234" + ending).c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
  }
  // Looking up the handle or its class finds no live owner, and afterwards the folder is empty, so
  // the stale files were removed along the way.
  EXPECT_FALSE(msg::IsWindow(h));
  EXPECT_EQ(msg::FindWindow("BRIS-ST", ""), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(MessageTest, FolderIsRefusedUnlessPrivateToThisUser) {
  const std::string folder = runtime_.EndpointFolder();
  {
    auto w = MakeWindow();
    ASSERT_TRUE(w);
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // With a window made, the folder's permission bits are exactly 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  // A second folder, used as the target of the symlink case.
  const std::string elsewhere = runtime_.Path() + "elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::function<void()> spoil;
  } cases[] = {
      {"open to others", [&] { chmod(folder.c_str(), 0755); }},
      {"a plain file", [&] {
         std::filesystem::remove_all(folder);
         if (FILE* f = std::fopen(folder.c_str(), "w")) std::fclose(f);
       }},
      {"a link to a folder", [&] {
         std::filesystem::remove_all(folder);
         std::filesystem::create_directory_symlink(elsewhere, folder);
       }},
      {"owned by another user", [&] { chown(folder.c_str(), 65534, 65534); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh 0700 folder holding a live victim window, then spoils the
    // folder; every call that goes through it must then fail, including reaching the victim.
    std::filesystem::remove_all(folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    auto victim = MakeWindow("victim");
    ASSERT_TRUE(victim);
    const msg::Handle h = victim->GetHandle();
    // Giving the folder away needs root, so without it that case is skipped after the victim is
    // made.
    if (std::string_view(c.what) == "owned by another user" && geteuid() != 0) {
      std::printf("skipped: only root can give the folder to another user\n");
      continue;
    }
    c.spoil();
    EXPECT_EQ(msg::Window::Create("test", "", nullptr), nullptr);
    EXPECT_EQ(msg::FindWindow("", ""), 0);
    EXPECT_FALSE(msg::IsWindow(h));
    EXPECT_EQ(msg::SendMessage(h, 0x400, 0, 0, kWait), std::nullopt);
    EXPECT_FALSE(msg::PostMessage(h, 0x400, 0, 0));
    // Back to 0700 before the victim is destroyed and the next case starts.
    chmod(folder.c_str(), 0700);
    victim.reset();
  }
}

TEST_F(MessageTest, AConnectionFromAnotherUserIsDroppedUnread) {
  if (geteuid() != 0) {
    std::printf("skipped: only root can act as another user\n");
    return;
  }
  std::vector<std::uint32_t> ids;
  auto w = MakeWindow("test", "", [&](const msg::Message& m) {
    ids.push_back(m.id);
    return 0u;
  });
  ASSERT_TRUE(w);
  const msg::Handle h = w->GetHandle();
  const std::string folder = runtime_.EndpointFolder();
  const std::string path = plat::msg::registry::SocketPath(folder, h);
  msg::Message foreign;
  foreign.id = 0x400;
  foreign.to = h;
  // A well-formed post frame, so the only reason left to drop it is who sent it.
  const std::vector<std::uint8_t> frame = plat::msg::wire::EncodeRequest(plat::msg::wire::Kind::kPost, foreign);
  // The folder is opened only so that the other user can reach the socket at all.
  ASSERT_EQ(chmod(runtime_.Path().c_str(), 0711), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
  ASSERT_EQ(chmod(path.c_str(), 0777), 0);
  const pid_t child = fork();
  if (child == 0) {
    // The child takes on another user and group id; exit codes 3, 2 and 4 say which step failed, 0
    // that the whole frame was sent.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    const int fd = ConnectRaw(path);
    if (fd < 0) _exit(2);
    _exit(send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size()) ? 0 : 4);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Closed again before the status is checked, so a failed assertion does not leave the folder
  // open.
  chmod(folder.c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The foreign connection waits ahead of this one: once this message is in, it was seen and dropped.
  ASSERT_TRUE(msg::PostMessage(h, 0x401, 0, 0));
  ASSERT_TRUE(PumpUntil([&] { return !ids.empty(); }));
  EXPECT_EQ(ids, std::vector<std::uint32_t>{0x401});
}

TEST_F(MessageTest, MalformedFramesAreDroppedAndTheWindowKeepsWorking) {
  int calls = 0;
  auto w = MakeWindow("test", "", [&](const msg::Message&) { return static_cast<std::uint32_t>(++calls); });
  ASSERT_TRUE(w);
  const msg::Handle h = w->GetHandle();
  // Builds a frame by hand: magic, body length, kind, pad, to, id, wParam,
  // lParam, data word, data size, data.
  const auto frame = [](std::uint32_t magic, std::uint32_t length, std::uint8_t kind, std::uint16_t to,
                        std::uint32_t dataSize, std::size_t dataBytes) {
    plat::LeWriter out;
    out.U32(magic);
    out.U32(length);
    out.U8(kind);
    out.U8(0);
    out.U16(to);
    out.U32(0x400);
    out.U32(1);
    out.U32(2);
    out.U32(3);
    out.U32(dataSize);
    out.Zeros(dataBytes);
    return out.Data();
  };
  // The prefix value a sound frame starts with; the first case uses a different one.
  const std::uint32_t kMagic = 0x314D5642;
  // Body lengths count from the kind byte: kind, pad and a 16-bit handle, then five 32-bit fields,
  // make 24, a body with no data. So 28 with 4 data bytes disagrees with a data size of 100, and
  // 34 promises 10 data bytes when only 3 follow.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"wrong magic", frame(0x12345678, 24, 1, h, 0, 0)},
      {"length over the limit", frame(kMagic, 0x7FFFFFFF, 1, h, 0, 0)},
      {"length below any frame", frame(kMagic, 4, 1, h, 0, 0)},
      {"unknown kind", frame(kMagic, 24, 9, h, 0, 0)},
      {"a reply sent to a window", frame(kMagic, 24, 3, h, 0, 0)},
      {"another window's handle", frame(kMagic, 24, 1, static_cast<std::uint16_t>(h ^ 1), 0, 0)},
      {"data size not the frame's", frame(kMagic, 28, 1, h, 100, 4)},
      {"cut short", frame(kMagic, 34, 1, h, 10, 3)},
      {"only half a prefix", {0x42, 0x56, 0x4D}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = ConnectRaw(plat::msg::registry::SocketPath(runtime_.EndpointFolder(), h));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
    // Shutting the write side means no more bytes can come, so a frame cut short ends the
    // connection instead of leaving it waiting.
    shutdown(fd, SHUT_WR);
    EXPECT_TRUE(PumpUntilClosed(fd));
    close(fd);
  }
  // No handler ran for any case, and the first proper send becomes handler call 1.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(msg::SendMessage(h, 0x400, 0, 0, kWait), 1u);
}

TEST_F(MessageTest, BadOrMissingReplyGivesNoResult) {
  // A fake window that answers every request with the given bytes.
  const std::string folder = *plat::msg::registry::UsableFolder();
  // Claims a handle and binds a listening socket at its path by hand, so a send to that handle
  // reaches this test's fake instead of a window.
  const auto claim = plat::msg::registry::ClaimHandle(folder);
  ASSERT_TRUE(claim);
  const std::string path = plat::msg::registry::SocketPath(folder, claim->handle);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 4), 0);

  // Reply layout: the 8-byte prefix, then kind, three pad bytes and the 32-bit result, which is
  // why a body length of 8 fits a sound reply.
  const auto reply = [](std::uint32_t magic, std::uint32_t length, std::uint8_t kind) {
    plat::LeWriter out;
    out.U32(magic);
    out.U32(length);
    out.U8(kind);
    out.Zeros(3);
    out.U32(42);
    return out.Data();
  };
  // Only the first answer is sound; the rest have a wrong prefix value, kind 1 instead of 3, a
  // length far beyond the 8 bytes that follow, or nothing at all.
  const std::vector<std::uint8_t> answers[] = {
      reply(0x314D5642, 8, 3),  // a sound reply, so the fake is known to work
      reply(0x0BADF00D, 8, 3),
      reply(0x314D5642, 8, 1),
      reply(0x314D5642, 0x7FFFFFF0, 3),
      {},  // closes without answering
  };
  std::optional<std::uint32_t> results[std::size(answers)];
  for (std::size_t i = 0; i < std::size(answers); ++i) {
    // Each round's fake accepts one connection, reads one fixed-size request carrying no data,
    // sends its canned answer and closes; it gives up if nobody connects within kWait.
    std::thread fake([&] {
      pollfd p{listener, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(kWait.count())) <= 0) return;
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      std::vector<std::uint8_t> request(8 + plat::msg::wire::kRequestFixed);
      // MSG_WAITALL takes the whole request before the answer is sent.
      recv(fd, request.data(), request.size(), MSG_WAITALL);
      send(fd, answers[i].data(), answers[i].size(), MSG_NOSIGNAL);
      close(fd);
    });
    // Each round's result is kept by index and checked once all rounds are done.
    results[i] = msg::SendMessage(claim->handle, 0x400, 0, 0, kWait);
    fake.join();
  }
  EXPECT_EQ(results[0], 42u);
  for (std::size_t i = 1; i < std::size(answers); ++i) EXPECT_EQ(results[i], std::nullopt) << "answer " << i;
  close(listener);
  plat::msg::registry::Release(folder, *claim);
}

TEST_F(MessageTest, WatchFdSignalsWaitingMessages) {
  auto w = MakeWindow();
  ASSERT_TRUE(w);
  pollfd p{msg::WatchFd(), POLLIN, 0};
  // Nothing is queued yet, so a zero-timeout poll sees no input.
  EXPECT_EQ(poll(&p, 1, 0), 0);
  ASSERT_TRUE(msg::PostMessage(w->GetHandle(), 0x400, 0, 0));
  EXPECT_EQ(poll(&p, 1, static_cast<int>(kWait.count())), 1);
  EXPECT_EQ(msg::Pump(0ms), 1);
  EXPECT_EQ(poll(&p, 1, 0), 0) << "quiet again once pumped";
}

// The frame reader over bytes in memory stops exactly at the end of its
// frame, however the bytes arrive, and never buffers what a prefix only claims.
TEST(FrameReaderTest, MemoryBytesGiveTheSameFrameInAnyPieces) {
  namespace wire = plat::msg::wire;
  msg::Message m;
  m.to = 7;
  m.id = 0x401;
  m.data.assign(100000, 0x5A);  // more than one read piece
  // One encoded post, then one byte of a following frame; the reader must take exactly frameSize
  // bytes whatever the piece size.
  std::vector<std::uint8_t> bytes = wire::EncodeRequest(wire::Kind::kPost, m);
  const std::size_t frameSize = bytes.size();
  bytes.push_back(0xEE);  // the next frame's first byte stays where it is
  // Pieces of 1, 7 and 8 cut the 8-byte prefix and the body at different points; 4096 and the
  // whole buffer hand over many bytes at once, the trailing one included.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{4096}, bytes.size()}) {
    wire::FrameReader reader;
    std::span<const std::uint8_t> rest(bytes);
    std::size_t at = 0;
    wire::FrameReader::Status status = wire::FrameReader::Status::kPartial;
    // Stops once the frame is complete or every byte has been offered.
    while (status == wire::FrameReader::Status::kPartial && at < bytes.size()) {
      std::span<const std::uint8_t> chunk = rest.subspan(at, std::min(piece, bytes.size() - at));
      const std::size_t offered = chunk.size();
      // ReadFrom narrows chunk to what it did not take, so offered minus the remaining size is how
      // far the reader moved.
      status = reader.ReadFrom(chunk);
      at += offered - chunk.size();
    }
    ASSERT_EQ(status, wire::FrameReader::Status::kDone) << "pieces of " << piece;
    EXPECT_EQ(at, frameSize) << "pieces of " << piece;
    const auto frame = wire::DecodeBody(reader.Body());
    ASSERT_TRUE(frame) << "pieces of " << piece;
    EXPECT_EQ(frame->message.id, 0x401u);
    EXPECT_EQ(frame->message.data, m.data);
  }

  // A prefix that claims the largest body, followed by nothing: waiting, with
  // nothing sized for the claim.
  plat::LeWriter claim;
  claim.U32(wire::kMagic);
  // The fixed part plus the largest data, the biggest body length the constants allow.
  claim.U32(static_cast<std::uint32_t>(wire::kRequestFixed + wire::kMaxData));
  wire::FrameReader reader;
  std::span<const std::uint8_t> only(claim.Data());
  EXPECT_EQ(reader.ReadFrom(only), wire::FrameReader::Status::kPartial);
  // All eight prefix bytes are taken, leaving the span empty.
  EXPECT_TRUE(only.empty());
  EXPECT_EQ(reader.Body().size(), 0u);
}
