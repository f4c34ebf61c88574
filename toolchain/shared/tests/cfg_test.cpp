/*
 * Tests the cfg container and section helpers. Packed bytes are checked against a hand-worked
 * image, and packing then unpacking round-trips every byte value. Each DescrambleCfgFile result is
 * provoked once, the in-memory unpacker is compared with the file one, and the shipped
 * configuration is unpacked against its source. Section tests cover header parsing and a
 * case-blind search that moves a FILE forward.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "framing.h"
#include "toolshared/cfgcontainer.h"
#include "toolshared/cfgsection.h"

namespace toolshared {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

// "[A]\n" stored with our constants: 5B rotated left by 3 is DA; then the
// rotations 5, 5 and 0 follow from DA, 28 and AB; the seed ED makes
// ED + DA + 28 + AB + 0A + 5C zero modulo 256.
const Bytes kStoredA{'C', 'F', 'G', 0xED, 0xDA, 0x28, 0xAB, 0x0A};

class CfgContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so concurrent runs and tests do not
    // share files; TearDown removes it.
    dir_ = fs::temp_directory_path() / ("cfgtest-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::string Write(const char* name, const Bytes& bytes) const {
    std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Path(name);
  }
  std::string ReadText(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

TEST_F(CfgContainerTest, PackedBytesFollowTheDocumentedConstants) {
  const std::string plain = "[A]\n";
  EXPECT_EQ(ScrambleCfgText({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()}), kStoredA);
  EXPECT_EQ(DescrambleCfgFile(Write("a.CFG", kStoredA), Path("a.txt")), kCfgOk);
  EXPECT_EQ(ReadText(Path("a.txt")), plain);
}

TEST_F(CfgContainerTest, EveryByteValueSurvivesPackingAndUnpacking) {
  Bytes plain;
  // Rounds 0 and 2 reach every byte value, since 3 is odd; round 1 repeats the odd values.
  for (int round = 0; round < 3; ++round)
    for (int v = 0; v < 256; ++v) plain.push_back(static_cast<std::uint8_t>(v * (round + 1) + round));
  EXPECT_EQ(DescrambleCfgFile(Write("all.CFG", ScrambleCfgText(plain)), Path("all.txt")), kCfgOk);
  const std::string text = ReadText(Path("all.txt"));
  EXPECT_EQ(Bytes(text.begin(), text.end()), plain);
  // An empty text packs to nothing, not even the mark.
  EXPECT_TRUE(ScrambleCfgText({}).empty());
}

TEST_F(CfgContainerTest, ResultsNameWhatFailed) {
  Bytes lastChanged = kStoredA;
  // Flipping the last byte breaks the sum that the seed balances, which is only noticed at the
  // end.
  lastChanged.back() ^= 0x01;
  Bytes otherMark = kStoredA;
  otherMark[2] = 'X';
  // 20000 bytes cannot sit in the target stream's buffer, so a write itself fails on /dev/full;
  // the few bytes of kStoredA fail only on close, as the cases below expect.
  const Bytes big = ScrambleCfgText(Bytes(20000, 'x'));
  fs::create_directories(dir_ / "folder");
  Write("huge.CFG", kStoredA);
  // One byte over kMostCfgBytes is refused when the source is opened.
  fs::resize_file(dir_ / "huge.CFG", kMostCfgBytes + 1);
  struct Case {
    const char* name;
    std::string source;
    std::string target;
    int result;
  };
  const Case cases[] = {
      {"missing source", Path("none.CFG"), Path("t.txt"), kCfgSourceOpen},
      {"target folder missing", Write("s.CFG", kStoredA), Path("no/t.txt"), kCfgTargetCreate},
      {"source is a folder", Path("folder"), Path("t.txt"), kCfgSourceOpen},
      {"source far beyond any chip's", Path("huge.CFG"), Path("t.txt"), kCfgSourceOpen},
      {"seed but no text", Write("seed.CFG", {'C', 'F', 'G', 0xA4}), Path("t.txt"), kCfgRead},
      {"write fails", Write("big.CFG", big), "/dev/full", kCfgWrite},
      {"target close fails", Write("small.CFG", kStoredA), "/dev/full", kCfgTargetClose},
      {"other mark", Write("mark.CFG", otherMark), Path("t.txt"), kCfgNotConfig},
      {"shorter than the mark", Write("cf.CFG", {'C', 'F'}), Path("t.txt"), kCfgNotConfig},
      {"empty file", Write("empty.CFG", {}), Path("t.txt"), kCfgNotConfig},
      {"last byte changed", Write("last.CFG", lastChanged), Path("t.txt"), kCfgNotConfig},
  };
  for (const Case& c : cases) EXPECT_EQ(DescrambleCfgFile(c.source, c.target), c.result) << c.name;
  // The check fails only at the end: every earlier plain byte was written.
  EXPECT_EQ(ReadText(Path("t.txt")).substr(0, 3), "[A]");
}

TEST_F(CfgContainerTest, DescramblesIntoMemoryWithTheFileResults) {
  // Starting from stale text shows the result replaces the string rather than appending to it.
  std::string plain = "stale";
  EXPECT_EQ(DescrambleCfgToText(Write("a.CFG", kStoredA), plain), kCfgOk);
  EXPECT_EQ(plain, "[A]\n");
  EXPECT_EQ(DescrambleCfgToText(Path("none.CFG"), plain), kCfgSourceOpen);
  // A failure leaves the string empty.
  EXPECT_EQ(plain, "");
  Bytes lastChanged = kStoredA;
  lastChanged.back() ^= 0x01;
  EXPECT_EQ(DescrambleCfgToText(Write("last.CFG", lastChanged), plain), kCfgNotConfig);
}

// The build packs the default chip's plain configuration with cfgpack.
TEST_F(CfgContainerTest, ShippedConfigurationUnpacksToItsSource) {
  // The macros give folders from the build; the packed file must unpack to exactly its plain
  // source.
  EXPECT_EQ(DescrambleCfgFile(std::string(BRIS_STAGE_BIN) + "/VK58G21.CFG", Path("plain.txt")), kCfgOk);
  EXPECT_EQ(ReadText(Path("plain.txt")), ReadText(std::string(BRIS_CHIP_SOURCES) + "/VK58G21.txt"));
}

TEST(CfgSectionTest, ParsesHeaderForms) {
  struct Case {
    const char* line;
    bool header;
    const char* name;
    std::size_t cursorAfter;
  };
  // The cursor ends just past the closing bracket: two blanks and [Body] give 8. The name keeps
  // inner spaces and stops at the first ], and a line that is not a header leaves the cursor at 0.
  const Case cases[] = {
      {"[Body]", true, "Body", 6},
      {" \t[Body] rest", true, "Body", 8},
      {"[ Body ]", true, " Body ", 8},
      {"[]", true, "", 2},
      {"[Body", false, "", 0},
      {"x [Body]", false, "", 0},
      {"", false, "", 0},
      {"[a]b]", true, "a", 3},
  };
  for (const Case& c : cases) {
    std::size_t cursor = 0;
    const auto name = ParseSectionHeader(c.line, cursor);
    EXPECT_EQ(name.has_value(), c.header) << c.line;
    if (name) {
      EXPECT_EQ(*name, c.name) << c.line;
      EXPECT_EQ(cursor, c.cursorAfter) << c.line;
    } else {
      EXPECT_EQ(cursor, 0u) << c.line;
    }
  }
}

TEST(CfgSectionTest, FindsSectionsWithoutRegardToCase) {
  const std::string text =
      "[version] 1.0\r\n"
      "[ Body ]\n"
      "[Body\n"
      "  \t[BODY] trailing\n"
      "line one\n"
      "[program]\n"
      "ROM, 0, 0FFFh\n"
      "[]\n"
      "after empty\n";
  std::FILE* f = test::FileWith(Bytes(text.begin(), text.end()));
  char line[64];
  // [ Body ] keeps its spaces and [Body lacks its bracket, so BODY is the match; its header line
  // is consumed along with its trailing text.
  EXPECT_EQ(FindCfgSection(f, "body"), 1);
  ASSERT_TRUE(std::fgets(line, sizeof line, f));
  EXPECT_STREQ(line, "line one\n");
  EXPECT_EQ(FindCfgSection(f, "PROGRAM"), 1);
  ASSERT_TRUE(std::fgets(line, sizeof line, f));
  EXPECT_STREQ(line, "ROM, 0, 0FFFh\n");
  // An empty name matches the [] header.
  EXPECT_EQ(FindCfgSection(f, ""), 1);
  ASSERT_TRUE(std::fgets(line, sizeof line, f));
  EXPECT_STREQ(line, "after empty\n");
  // Only later lines are searched; a missing section leaves the file at its end.
  EXPECT_EQ(FindCfgSection(f, "version"), 0);
  EXPECT_TRUE(std::feof(f));
  std::rewind(f);
  // After rewinding, the first line matches despite the different case.
  EXPECT_EQ(FindCfgSection(f, "Version"), 1);
  std::fclose(f);
}

}  // namespace
}  // namespace toolshared
