/*
 * Drives the message-box helpers through test::ScopedPrompts, which records each request in shown
 * and replies with the queued answers. The tests check how a numeric kind maps to icon, buttons
 * and beep, that every box is system modal under the fixed caption, how a string id becomes the
 * box text, and how FormatWithText fills placeholders.
 */
#include <gtest/gtest.h>

#include "common/message_box.h"
#include "common/string_table.h"
#include "recording_ide_prompts.h"

namespace studio {
namespace {

// Kinds 0 to 6 each have their own style. -1 lies outside that range and gets the plain Ok box
// with a simple beep, the same as 5.
TEST(MessageBoxKind, EachKindHasItsStyleAndBeep) {
  struct Case {
    int kind;
    BoxIcon icon;
    BoxButtons buttons;
    Beep beep;
  } cases[] = {
      {0, BoxIcon::Information, BoxButtons::Ok, Beep::None},
      {1, BoxIcon::Warning, BoxButtons::Ok, Beep::Warning},
      {2, BoxIcon::Question, BoxButtons::OkCancel, Beep::Question},
      {3, BoxIcon::Error, BoxButtons::Ok, Beep::Error},
      {4, BoxIcon::Question, BoxButtons::YesNoCancel, Beep::Question},
      {5, BoxIcon::None, BoxButtons::Ok, Beep::Simple},
      {6, BoxIcon::Question, BoxButtons::YesNo, Beep::Question},
      {-1, BoxIcon::None, BoxButtons::Ok, Beep::Simple},
  };
  for (const Case& c : cases) {
    test::ScopedPrompts scope;
    // The queued No is returned whatever buttons the box has, so the return value only shows that
    // the answer passes through.
    scope.prompts->answers = {Button::No};
    EXPECT_EQ(MessageBoxKind(c.kind, QStringLiteral("text %s")), Button::No);
    ASSERT_EQ(scope.prompts->shown.size(), 1u);
    const MessageBoxRequest& r = scope.prompts->shown[0];
    // The %s stays as written, because MessageBoxKind does not format its text.
    EXPECT_EQ(r.text, "text %s") << c.kind;
    EXPECT_EQ(r.icon, c.icon) << c.kind;
    EXPECT_EQ(r.buttons, c.buttons) << c.kind;
    EXPECT_EQ(r.beep, c.beep) << c.kind;
    EXPECT_TRUE(r.systemModal);
    EXPECT_EQ(r.caption, "BrisBASIC Studio2");
  }
}

// MessageBoxFmt shows a string-table entry as an error box.
TEST(MessageBoxFmt, FormatsTheStringWithTheText) {
  test::ScopedPrompts scope;
  MessageBoxFmt(ids::kMainTitle);
  // 999999 is an id the table does not hold, so "ignored" has no string to fill.
  MessageBoxFmt(999999, QStringLiteral("ignored"));
  ASSERT_EQ(scope.prompts->shown.size(), 2u);
  EXPECT_EQ(scope.prompts->shown[0].text, "BrisBASIC Studio");
  EXPECT_EQ(scope.prompts->shown[0].icon, BoxIcon::Error);
  EXPECT_EQ(scope.prompts->shown[0].beep, Beep::Error);
  EXPECT_EQ(scope.prompts->shown[1].text, "");  // a missing string shows empty
}

// %s and %ls both take the text and %% becomes %. Placeholders after the first stay literal, and %
// sequences inside the text are copied unchanged.
TEST(MessageBoxFmt, TextFillsTheFirstPlaceholderOnly) {
  struct Case {
    const char* format;
    const char* text;
    const char* expected;
  } cases[] = {
      {"Can't open the debug out file '%s'.", "/tmp/a.txt", "Can't open the debug out file '/tmp/a.txt'."},
      {"100%% of %s", "x", "100% of x"},
      {"%s and %s", "one", "one and %s"},
      {"wide %ls", "w", "wide w"},
      {"no place", "x", "no place"},
      {"%s", "50%s %d", "50%s %d"},  // the text is never read as a format
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatWithText(QString::fromUtf8(c.format), QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
}

}  // namespace
}  // namespace studio
