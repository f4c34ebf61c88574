// Sources in 8-bit code pages as a user meets them on a real X server: a
// file that only begins like a byte-order mark is edited as the text it is,
// and a typed character the file's code page cannot hold asks before the
// file's encoding changes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "desktop_session.h"

namespace desktop::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kWindowLimit = 20s;
constexpr char kFrameTitle[] = "^BrisBASIC Studio$";
constexpr char kBoxTitle[] = "^BrisBASIC Studio2$";
// In the source, below its lines, from the frame's top left corner at the size it first opens with.
constexpr int kTextX = 500, kTextY = 300;

class SourceEncodingDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.Ready()) << session_.Error(); }
  void TearDown() override {
    if (HasFailure()) session_.Screenshot(::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string("_failed"));
  }
  std::string Source(const std::string& name, const std::string& bytes) {
    const std::string path = session_.Root() + "tmp/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The IDE with `path` open, the caret at the end of its text.
  WindowId OpenAtEnd(const std::string& path) {
    ide_ = session_.Start(path.substr(path.rfind('/') + 1), {std::string(STAGE_DIR) + "/BrisStudio2", path});
    EXPECT_GT(ide_, 0);
    const std::optional<WindowId> frame = session_.WaitForWindow(kFrameTitle, kStartLimit);
    EXPECT_TRUE(frame);
    if (!frame) return 0;
    EXPECT_TRUE(session_.Activate(*frame));
    EXPECT_TRUE(session_.Click(*frame, kTextX, kTextY));
    EXPECT_TRUE(session_.Key("ctrl+End"));
    return *frame;
  }
  // Ctrl+S, then the answer to the question that it asks.
  void SaveAnswering(const std::string& keys, const std::string& shot) {
    ASSERT_TRUE(session_.Key("ctrl+s"));
    const std::optional<WindowId> box = session_.WaitForWindow(kBoxTitle, kWindowLimit);
    ASSERT_TRUE(box) << "no question: " << session_.Screenshot(shot + "_none");
    session_.Screenshot(shot);
    ASSERT_TRUE(session_.Activate(*box));
    ASSERT_TRUE(session_.Key(keys));
    ASSERT_TRUE(session_.WaitForNoWindow(kBoxTitle, kWindowLimit)) << session_.Screenshot(shot + "_stays");
  }

  DesktopSession session_{{DESKTOP_SHOTS}};
  pid_t ide_ = -1;
};

// A Latin-1 source that begins with the bytes FF FE, and the same one byte
// longer: each opens without a word as its own text, takes a typed line and
// keeps every byte it had.
TEST_F(SourceEncodingDesktopTest, ANarrowFileThatBeginsLikeAMarkKeepsItsBytes) {
  const std::string latin1 = "\xFF\xFE' caf\xE9 cr\xE8me br\xFBl\xE9" "e\r\nSub Main()\r\nEnd Sub\r\n";
  for (const std::string& bytes : {latin1, latin1 + "'"}) {
    SCOPED_TRACE(bytes.size());
    const std::string name = "marked" + std::to_string(bytes.size());
    const std::string path = Source(name + ".brb", bytes);
    const WindowId frame = OpenAtEnd(path);
    ASSERT_NE(frame, 0u);
    ASSERT_TRUE(session_.Type("x = 1"));
    session_.Screenshot(name + "_typed");
    ASSERT_TRUE(session_.Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == bytes + "x = 1"; }, 10s)) << ReadFile(path);
    session_.Stop(ide_);
  }
}

// ā typed into a Windows-1252 source: Ctrl+S asks. Cancel writes nothing and
// the next Ctrl+S asks again; Yes keeps the code page with "?" for ā, and the
// text shows it so; after one more ā, No writes the whole file as UTF-8.
TEST_F(SourceEncodingDesktopTest, ACharacterTheCodePageCannotHoldAsksBeforeTheFileChanges) {
  const std::string old = "' caf\xE9 \xFF\r\nSub Main()\r\nEnd Sub\r\n";
  const std::string path = Source("page.brb", old);
  const WindowId frame = OpenAtEnd(path);
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(session_.Type("' \xC4\x81"));
  SaveAnswering("Escape", "code_page_question");
  EXPECT_EQ(ReadFile(path), old);
  SaveAnswering("alt+y", "code_page_question_again");
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == old + "' ?"; }, 10s)) << ReadFile(path);
  ASSERT_TRUE(session_.Activate(frame));
  ASSERT_TRUE(session_.Click(frame, kTextX, kTextY));
  ASSERT_TRUE(session_.Key("ctrl+End"));
  ASSERT_TRUE(session_.Type("\xC4\x81"));
  SaveAnswering("alt+n", "code_page_question_utf8");
  // Yes left the text as the file holds it: "?" where ā was.
  const std::string utf8 = "' caf\xC3\xA9 \xC3\xBF\r\nSub Main()\r\nEnd Sub\r\n' ?\xC4\x81";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == utf8; }, 10s)) << ReadFile(path);
  session_.Screenshot("code_page_saved_utf8");
}

}  // namespace
}  // namespace desktop::testing
