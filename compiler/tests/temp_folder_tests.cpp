// Where brisbc's catalog keeps a compile's list files when the temporary
// folder is shared with other users or missing: links that another user
// plants under the fixed names are never followed, a folder of ours that they
// could swap is never made, and a user who can write neither the program
// folder nor a TMP still compiles.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler_process.h"

namespace brisbc_test {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = "Dim a As Byte\nSub Main()\n  a = 1\nEnd Sub\n";
const std::vector<std::string> kListFiles = {"ListObject1.tmp", "ListObject2.tmp", "ListObject3.tmp",
                                             "ListObject4.tmp", "ListObject5.tmp", "Debug.tmp",
                                             "~$$tmp.dat"};

// Runs the deliverable on `source` in `folder`, with `prefix` before it on the
// shell line (environment changes, another user); its exit status.
int RunBrisbc(const std::string& folder, const std::string& prefix) {
  const std::string command = "cd '" + folder + "' && " + prefix + " timeout 20 '" + BRISBC_PATH + "' '/BAS=" +
                              folder + "/prog.brb' > '" + folder + "/out.txt' 2>&1";
  return std::system(command.c_str());
}

TEST(BrisbcTempFolder, LinksPlantedInASharedTmpUnderEveryListNameLeaveTheirTargetsAlone) {
  Scratch s;
  const std::string shared = s.Path("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  for (const std::string& name : kListFiles) {
    s.Write("victim " + name, "notes of " + name);
    fs::create_symlink(s.Path("victim " + name), shared + "/" + name);
  }
  s.Write("prog.brb", kProgram);
  ASSERT_EQ(RunBrisbc(s.Dir(), "env TMP='" + shared + "'"), 0) << s.Read("out.txt");
  EXPECT_EQ(s.Read("out.txt").find("Failed to save"), std::string::npos) << s.Read("out.txt");
  for (const std::string& name : kListFiles) {
    EXPECT_EQ(s.Read("victim " + name), "notes of " + name) << name;
    EXPECT_TRUE(fs::is_symlink(shared + "/" + name)) << name;
  }
  // The lists went to a folder of the user's own inside the shared one.
  const std::string own = shared + "/brisvane-" + std::to_string(::getuid());
  EXPECT_TRUE(fs::is_regular_file(own + "/ListObject5.tmp"));
  struct stat st {};
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// Another user who watches a folder that all may write and swaps our folder
// there, the moment it appears, for a link to a folder of theirs that holds
// links under every list name. Runs until killed. The watch and the folder
// are had before the user changes: the folders above may be closed to them
// (a TMP of 0700), as they are not to a user who lives beside us.
[[noreturn]] void SwapOurFolderAsNobody(const std::string& shared, const std::string& theirs, int ready) {
  const std::string ours = "brisvane-" + std::to_string(::getuid());
  const int folder = ::open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (folder < 0 || watch < 0 || ::inotify_add_watch(watch, shared.c_str(), IN_CREATE) < 0) ::_exit(3);
  if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
  if (::write(ready, "r", 1) != 1) ::_exit(4);
  alignas(inotify_event) char events[sizeof(inotify_event) + NAME_MAX + 1];
  for (;;) {
    const ssize_t got = ::read(watch, events, sizeof events);
    if (got <= 0) ::_exit(5);
    for (char* at = events; at < events + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0 && ours == event->name) {
        ::renameat(folder, ours.c_str(), folder, "moved-away");
        ::symlinkat(theirs.c_str(), folder, ours.c_str());
      }
      at += sizeof(inotify_event) + event->len;
    }
  }
}

TEST(BrisbcTempFolder, ATmpThatOthersCanWriteWithoutTheStickyBitIsNeverUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can play the other user who swaps the folder";
  Scratch s;
  ASSERT_EQ(::chmod(s.Dir().c_str(), 0755), 0);
  const std::string shared = s.Path("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);  // no sticky bit: anyone may rename what is in it
  const std::string theirs = s.Path("theirs");
  ASSERT_EQ(::mkdir(theirs.c_str(), 0755), 0);
  s.Write("notes.txt", "the user's notes");
  for (const std::string& name : kListFiles) fs::create_symlink(s.Path("notes.txt"), theirs + "/" + name);
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  const std::string runtime = s.Path("run");
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  s.Write("prog.brb", kProgram);

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) SwapOurFolderAsNobody(shared, theirs, ready[1]);
  struct Stop {
    pid_t pid;
    ~Stop() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } stop{other};
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other user's watch did not start";
  ::close(ready[0]);
  const int status = RunBrisbc(s.Dir(), "env TMP='" + shared + "' XDG_RUNTIME_DIR='" + runtime + "'");

  EXPECT_EQ(status, 0) << s.Read("out.txt");
  EXPECT_EQ(s.Read("notes.txt"), "the user's notes");
  EXPECT_TRUE(fs::is_empty(shared)) << "nothing of ours may be made where others can swap it";
  EXPECT_TRUE(fs::is_regular_file(runtime + "/brisvane/tmp/ListObject5.tmp"));
}

TEST(BrisbcTempFolder, AUserWhoCanWriteNeitherTheProgramFolderNorATmpCompiles) {
  if (::geteuid() != 0) {
    std::printf("skipped: only root can run the compiler as another user\n");
    return;
  }
  // Where the user can reach it, whoever may enter the temporary folder.
  Scratch s("/tmp");
  s.Write("prog.brb", kProgram);
  // The user "nobody" owns only the source's folder: the program folder and /tmp are not theirs.
  ASSERT_EQ(::chmod(s.Dir().c_str(), 0755), 0);
  ASSERT_EQ(::chown(s.Dir().c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown(s.Path("prog.brb").c_str(), 65534, 65534), 0);
  ASSERT_EQ(RunBrisbc(s.Dir(), "env -u TMP -u XDG_RUNTIME_DIR setpriv --reuid=65534 --regid=65534 --clear-groups"), 0)
      << s.Read("out.txt");
  EXPECT_EQ(s.Read("out.txt").find("Failed to save"), std::string::npos) << s.Read("out.txt");
  EXPECT_TRUE(s.Exists("prog.C"));
  EXPECT_TRUE(fs::is_regular_file("/tmp/brisvane-65534/tmp/ListObject5.tmp"));
}

}  // namespace
}  // namespace brisbc_test
