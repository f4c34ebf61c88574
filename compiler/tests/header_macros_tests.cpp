// The reading of the build's headers: what they leave defined, how deep it
// follows their includes, and what reading them costs in directives walked
// and bytes allocated (counted by this program's own operator new).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "header_macros.h"
#include "scratch_folder.h"

namespace {
std::atomic<std::size_t> bytesAllocated{0};
}  // namespace

void* operator new(std::size_t size) {
  bytesAllocated += size;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace brisbc {
namespace {

using plat::testing::ScratchFolder;
using plat::testing::WriteBytes;
using State = HeaderMacros::State;

// A program folder whose Include folder holds `headers` (name, text); the
// build includes the target header and every other writable "*.h".
using Headers = std::vector<std::pair<std::string, std::string>>;
struct ProgramFolder {
  explicit ProgramFolder(const Headers& headers) {
    std::filesystem::create_directory(folder / "Include");
    for (const auto& [name, text] : headers) WriteBytes(folder / ("Include/" + name), text);
  }
  ScratchFolder folder;
  std::string Path() const { return folder.Path(); }
};

std::string Repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// A header whose directives its whole-file guard holds is walked once,
// however often it is included; one whose guard leaves a directive outside,
// or has an #else of its own, is read again at each include.
TEST(HeaderMacros, AGuardedHeaderIncludedAgainIsNotWalkedAgain) {
  const std::string guarded = "#ifndef G_H\n#define G_H\n" + Repeated("#define NAME\n", 1000) + "#undef M\n#endif\n";
  const std::string includes = Repeated("#define M\n#include \"g.inc\"\n", 4000);
  ProgramFolder program({{"_Header16.H", includes}, {"g.inc", guarded}});
  HeaderMacros macros(program.Path());
  EXPECT_EQ(State::kDefined, macros.Of("M")) << "the second include of g.inc changes nothing";
  EXPECT_EQ(State::kDefined, macros.Of("NAME"));
  EXPECT_EQ(8000u + 1004u, macros.DirectivesWalked());

  const struct {
    const char* what;
    std::string header;
  } unguarded[] = {
      {"a directive after the guard", "#ifndef G_H\n#define G_H\n#endif\n#undef M\n"},
      {"a directive before it", "#undef M\n#ifndef G_H\n#define G_H\n#endif\n"},
      {"an #else of the guard's", "#ifndef G_H\n#define G_H\n#else\n#undef M\n#endif\n"},
      {"an #elif of the guard's", "#ifndef G_H\n#define G_H\n#elif 1\n#undef M\n#endif\n"},
      {"two blocks", "#ifndef G_H\n#define G_H\n#endif\n#ifndef OTHER\n#undef M\n#endif\n"},
      {"an #endif too many", "#ifndef G_H\n#define G_H\n#endif\n#endif\n#undef M\n"},
  };
  for (const auto& k : unguarded) {
    SCOPED_TRACE(k.what);
    ProgramFolder other({{"_Header16.H", "#include \"g.inc\"\n#define M\n#include \"g.inc\"\n"}, {"g.inc", k.header}});
    HeaderMacros read(other.Path());
    EXPECT_NE(State::kDefined, read.Of("M")) << "the second include was not read";
  }
}

// Reading a header costs about its size: millions of empty lines allocate
// about the text itself, not a string per line.
TEST(HeaderMacros, AHeaderOfManyLinesCostsItsSize) {
  const std::string text = "#ifndef BIG_H\n#define BIG_H\n" + std::string(std::size_t{4} << 20, '\n') +
                           "#define LAST\n#endif\n";
  ProgramFolder program(Headers{{"_Header16.H", text}});
  HeaderMacros macros(program.Path());
  const std::size_t before = bytesAllocated;
  EXPECT_EQ(State::kDefined, macros.Of("LAST"));
  const std::size_t used = bytesAllocated - before;
  EXPECT_LT(used, 3 * text.size()) << "bytes allocated to read " << text.size();
}

// The includes are followed as deep as the C compiler goes: a name the 64th
// header in a row defines is known, one the 65th defines is not.
TEST(HeaderMacros, IncludesAreFollowedToTheDepthLimitAndNoFurther) {
  for (const int deepest : {64, 65}) {
    SCOPED_TRACE(deepest);
    ProgramFolder program(Headers{{"_Header16.H", "#include \"h1.inc\"\n"}});
    for (int depth = 1; depth < deepest; ++depth)
      WriteBytes(program.folder / ("Include/h" + std::to_string(depth) + ".inc"),
                 "#include \"h" + std::to_string(depth + 1) + ".inc\"\n");
    WriteBytes(program.folder / ("Include/h" + std::to_string(deepest) + ".inc"), "#define DEEP\n");
    HeaderMacros macros(program.Path());
    EXPECT_EQ(deepest <= 64 ? State::kDefined : State::kUnknown, macros.Of("DEEP"));
  }
}

}  // namespace
}  // namespace brisbc
