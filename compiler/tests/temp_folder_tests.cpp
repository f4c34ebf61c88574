// Where brisbc's catalog keeps a compile's list files when the temporary
// folder is shared with other users or missing: links that another user
// plants under the fixed names are never followed, and a user who can write
// neither the program folder nor a TMP still compiles.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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

TEST(BrisbcTempFolder, AUserWhoCanWriteNeitherTheProgramFolderNorATmpCompiles) {
  if (::geteuid() != 0) {
    std::printf("skipped: only root can run the compiler as another user\n");
    return;
  }
  Scratch s;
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
