// Tool reports: the exact message a tool sends, how a receiver reads it, and
// the "/HIDE=" switch that hands a tool its window.
#include <gtest/gtest.h>

#include "msg_test_support.h"
#include "platform/toolreport.h"

namespace msg = plat::msg;
namespace report = plat::report;
using Bytes = std::vector<std::uint8_t>;

// Sends four reports to a window of this process and checks the messages that reached its
// callback, one for each send.
TEST(ToolReport, SendsTheMessageATextOrValueMakes) {
  msgtest::PrivateRuntimeDir runtime;
  std::vector<msg::Message> got;
  auto w = msg::Window::Create("BRIS-ST", "", [&](const msg::Message& m) {
    got.push_back(m);
    return 0u;
  });
  ASSERT_TRUE(w);
  const msg::Handle h = w->GetHandle();
  EXPECT_TRUE(report::SendText(h, report::kBuilder, "Building..."));
  EXPECT_TRUE(report::SendText(h, report::kBrisCompiler, "", report::kErrorLine));
  EXPECT_TRUE(report::SendValue(h, report::kBuilder, report::kFinished, 1));
  EXPECT_TRUE(report::SendValue(h, report::kMotionEditor, report::kUsbRelease, 0x1234));

  // The data word holds the type in its high 16 bits and the sender in its low 16. For example,
  // 0x00020010 is type 2 from sender 0x10. A text carries its closing zero, so an empty text is a
  // single zero byte. A value is two little-endian bytes, so 0x1234 arrives as 0x34 0x12.
  struct Want {
    std::uint32_t dataWord;
    Bytes data;
  } want[] = {
      {0x00020010, {'B', 'u', 'i', 'l', 'd', 'i', 'n', 'g', '.', '.', '.', 0}},
      {0x00030400, {0}},
      {0x80000010, {0x01, 0x00}},
      {0x00080800, {0x34, 0x12}},
  };
  // No pump runs between the sends and this check, so each send has already reached the callback
  // by the time it returns.
  ASSERT_EQ(got.size(), std::size(want));
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].id, 0x004Au);
    // wParam carries the handle that the message was sent to.
    EXPECT_EQ(got[i].wParam, h) << "the receiver's own handle";
    EXPECT_EQ(got[i].dataWord, want[i].dataWord);
    EXPECT_EQ(got[i].data, want[i].data);
  }
  // Flipping the 0x4000 bit gives a handle that no window has, and the send yields an empty
  // optional.
  EXPECT_EQ(report::SendText(static_cast<msg::Handle>(h ^ 0x4000), report::kBuilder, "lost"), std::nullopt);
}

TEST(ToolReport, DecodesTextsAndValuesByType) {
  // The rows cover several cases. A two-byte payload is still read as text when its type says so.
  // A text with no zero is taken whole, and a text is cut at its first zero. Values are read
  // little-endian, so 0xCD 0xAB gives 0xABCD. An empty value payload reads as 0. The unknown type
  // 0x40 is read as a value.
  struct Case {
    std::uint32_t dataWord;
    Bytes data;
    bool isText;
    std::string text;
    std::uint16_t value;
  } cases[] = {
      {0x00020010, {'o', 'k', 0}, true, "ok", 0},
      {0x00020010, {'a', 0}, true, "a", 0},                  // two bytes, yet a text by its type
      {0x00100800, {'/', 'p', 0}, true, "/p", 0},            // build-file request
      {0x00020010, {'n', 'o', 'z', 'e', 'r', 'o'}, true, "nozero", 0},
      {0x00020010, {'c', 'u', 't', 0, 'x', 0}, true, "cut", 0},
      {0x80000040, {0x02, 0x00}, false, "", 2},
      {0x00010004, {0x00, 0x00}, false, "", 0},
      {0x00080800, {0xCD, 0xAB}, false, "", 0xABCD},
      {0x80000010, {}, false, "", 0},                        // short value: zero, no overrun
      {0x00400010, {0x05, 0x01}, false, "", 0x0105},         // unknown type, two bytes
  };
  for (const auto& c : cases) {
    msg::Message m;
    m.id = msg::WM_COPYDATA;
    m.dataWord = c.dataWord;
    m.data = c.data;
    const auto d = report::Decode(m);
    SCOPED_TRACE(c.dataWord);
    // The type and the sender are the two halves of the data word, whatever the payload holds.
    EXPECT_EQ(d.type, c.dataWord >> 16);
    EXPECT_EQ(d.sender, c.dataWord & 0xFFFF);
    EXPECT_EQ(d.isText, c.isText);
    EXPECT_EQ(d.text, c.text);
    EXPECT_EQ(d.value, c.value);
  }
}

// The switch must open the text, followed by exactly eight hex digits. Only the low 16 bits become
// the handle, so 1234f00d gives 0xf00d. The blanks after the digits are skipped to give the rest.
// A lowercase switch matches only when anyCase is set.
TEST(ToolReport, HideSwitchNeedsExactlyEightHexDigitsAtTheStart) {
  struct Case {
    const char* text;
    bool anyCase;
    std::optional<msg::Handle> handle;
    const char* rest;
  } cases[] = {
      {"/HIDE=0000002a make.mak", false, 0x2a, "make.mak"},
      {"/HIDE=0000ABcd \t rest of it", false, 0xabcd, "rest of it"},
      {"/HIDE=1234f00d", false, 0xf00d, ""},  // only the low 16 bits are a handle
      {"/HIDE=00000000 x", false, 0, "x"},
      {"/hide=00000001 x", false, std::nullopt, ""},
      {"/hide=00000001 x", true, 1, "x"},
      {"/HiDe=00000001", true, 1, ""},
      {"/HIDE=0000001 x", false, std::nullopt, ""},    // seven digits
      {"/HIDE=000000001 x", false, std::nullopt, ""},  // nine digits
      {"/HIDE=0000001g x", false, std::nullopt, ""},
      {" /HIDE=00000001", false, std::nullopt, ""},
      {"x /HIDE=00000001", false, std::nullopt, ""},
      {"/HIDE=", false, std::nullopt, ""},
      {"", false, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // rest is checked only when a handle was found, so this test does not fix what the parser
    // leaves in it on failure.
    std::string_view rest = "untouched";
    EXPECT_EQ(report::ParseHideSwitch(c.text, &rest, c.anyCase), c.handle);
    if (c.handle) {
      EXPECT_EQ(rest, c.rest);
    }
  }
  // The switch is formatted as eight lowercase digits with a trailing blank, ready to stand in
  // front of the rest of a command text.
  EXPECT_EQ(report::FormatHideSwitch(0x2a), "/HIDE=0000002a ");
  EXPECT_EQ(report::FormatHideSwitch(0xFFFF), "/HIDE=0000ffff ");
}

// "<word> <path> <line> : <text>": a path may hold blanks, digits and colons.
TEST(ToolReport, ErrorLinesGiveTheirPathLineAndText) {
  // In each row, the path runs up to a " <digits> : " separator; the line number is those digits,
  // and the text is whatever follows the colon.
  struct Case {
    const char* line;
    std::vector<std::string> known;
    std::optional<std::string> path;
    int number;
    const char* text;
  } cases[] = {
      {"Error /home/u/prog.brb 12 : Undefined variable", {}, "/home/u/prog.brb", 12, " Undefined variable"},
      {"Error /home/u/my prog.brb 7 : ';' expected", {}, "/home/u/my prog.brb", 7, " ';' expected"},
      {"Error C:\\src\\a.brb 3 : text", {}, "C:\\src\\a.brb", 3, " text"},
      {"Error /home/u/robots 10:30/Blink.brb 12 : x", {}, "/home/u/robots 10:30/Blink.brb", 12, " x"},
      {"Error /home/u/robots 10:30/Blink.brb 4 : ':' expected but 'a : 3' found", {},
       "/home/u/robots 10:30/Blink.brb", 4, " ':' expected but 'a : 3' found"},
      // A path that holds " <digits> : " itself is read whole when the build knows it.
      {"Error /home/u/at 7 : 30/Blink.brb 5 : x", {"/home/u/other.brb", "/home/u/at 7 : 30/Blink.brb"},
       "/home/u/at 7 : 30/Blink.brb", 5, " x"},
      {"Error /home/u/robots 10:30/Blink.brb 9 :", {"/home/u/robots 10:30/Blink.brb"},
       "/home/u/robots 10:30/Blink.brb", 9, ""},
      {"Error /a.brb 9 without a colon", {}, std::nullopt, 0, ""},
      {"Error /a.brb 9: no blank before the colon", {}, std::nullopt, 0, ""},
      {"Error /a.brb : no line number", {}, std::nullopt, 0, ""},
      {"Error  12 : no path", {}, std::nullopt, 0, ""},
      {"Error", {}, std::nullopt, 0, ""},
      {"", {}, std::nullopt, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // known lists the paths the build knows. With it, a path that itself contains " 7 : " is read
    // whole instead of being cut at the first such separator.
    const auto parts = report::SplitErrorLine(c.line, c.known);
    ASSERT_EQ(parts.has_value(), c.path.has_value());
    if (!parts) continue;
    EXPECT_EQ(parts->word, "Error");
    EXPECT_EQ(parts->path, *c.path);
    EXPECT_EQ(parts->line, c.number);
    // The text keeps the blank after the colon, and it is empty when the line ends at the colon.
    EXPECT_EQ(parts->text, c.text);
  }
}
