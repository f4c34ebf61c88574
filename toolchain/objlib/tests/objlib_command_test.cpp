// The build steps' command: a library made from objects, and a failed make
// that leaves the earlier library as it was.
#include <gtest/gtest.h>

#include <chrono>

#include "library_fixture.h"
#include "objlib/library_texts.h"
#include "platform/process.h"

namespace objlib::testing {
namespace {

class CommandTest : public LibraryTest {
 protected:
  // Runs objlib with `arguments` through a shell script, as a build step
  // would; what it said is kept in said_.
  int Objlib(const std::string& arguments) {
    const std::string script = Path("run.sh");
    const std::string said = Path("said.txt");
    std::ofstream(script) << OBJLIB_PATH << " " << arguments << " >'" << said << "' 2>&1\n";
    std::optional<plat::ChildProcess> child = plat::ChildProcess::Start("/bin/sh", script);
    if (!child) return -1;
    std::optional<int> status = child->Wait(std::chrono::seconds(20));
    if (!status) child->Kill();
    const Bytes text = Read(said);
    said_.assign(text.begin(), text.end());
    fs::remove(script);
    fs::remove(said);
    return status.value_or(-1);
  }
  std::string said_;
};

TEST_F(CommandTest, MakesLibraryFromObjects) {
  SaveObject("a.obj", FixtureObject("a", {"_a"}));
  SaveObject("b.obj", FixtureObject("b", {"_b1", "_b2"}));
  const std::string lib = Path("made.lib");
  Write(lib, {0xFF});  // an old file of that name is replaced
  ASSERT_EQ(Objlib(lib + " " + Path("a.obj") + " " + Path("b.obj")), 0);
  ASSERT_EQ(manager_.ReadDirectory(lib), DirectoryResult::kLoaded);
  ASSERT_EQ(manager_.Directory().modules.size(), 2u);
  EXPECT_EQ(manager_.Directory().modules[0].name, "a.obj");
  EXPECT_EQ(manager_.Directory().modules[1].publics, (std::vector<std::string>{"_b1", "_b2"}));
  EXPECT_EQ(Objlib("--list " + lib), 0);

  // A failed make keeps the library as it was until a new one is whole.
  const Bytes made = Read(lib);
  SaveObject("dup.obj", FixtureObject("dup", {"_a"}));
  EXPECT_EQ(Objlib(lib + " " + Path("a.obj") + " " + Path("dup.obj")), 1);
  EXPECT_EQ(Objlib(lib + " " + Path("a.obj") + " " + Path("missing.obj")), 1);
  EXPECT_EQ(Read(lib), made);
  // Four objects, each within the record limit, whose 64 publics of 255
  // characters apiece pass one dictionary record together.
  std::string many;
  for (int m = 0; m < 4; ++m) {
    std::vector<std::string> publics;
    for (int p = 0; p < 64; ++p) {
      const std::string tag = "_" + std::to_string(m * 100 + p);
      publics.push_back(tag + std::string(255 - tag.size(), 'p'));
    }
    const std::string name = "big" + std::to_string(m);
    many += " " + SaveObject(name + ".obj", FixtureObject(name, publics));
  }
  EXPECT_EQ(Objlib(lib + many), 1);
  EXPECT_EQ(Read(lib), made);
  // The refusal says the directory is full, and names the library asked for,
  // never the scratch file it was made in.
  EXPECT_EQ(said_, "objlib: " + std::string(text::kCannotWrite) + " (" + lib +
                       ": the library's directory is full: the public names of its 4 modules take 65540 bytes, "
                       "and one directory record holds at most 65534)\n");
  for (const auto& entry : fs::directory_iterator(dir_)) EXPECT_NE(entry.path().filename().string()[0], '.');
}

// The library the build made through bris_object_library.
TEST_F(LibraryTest, BuildStepMadeALibrary) {
  ASSERT_EQ(manager_.ReadDirectory(FIXTURE_LIBRARY), DirectoryResult::kLoaded);
  const LibraryDirectory& dir = manager_.Directory();
  ASSERT_EQ(dir.modules.size(), 2u);
  EXPECT_EQ(dir.modules[0].name, "first.obj");
  EXPECT_EQ(dir.modules[1].publics, std::vector<std::string>{"_second"});
  EXPECT_EQ(dir.modules[1].minRom, 2u);
}

}  // namespace
}  // namespace objlib::testing
