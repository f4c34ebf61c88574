#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "controls/custom_edit.h"

namespace studio {
namespace {

using M = CustomEditMode;

struct FilterCase {
  M mode;
  const char* text;
  int selStart, selEnd;
  char16_t typed;
  bool accepted;
};

TEST(CustomEditFilter, AcceptsOnlyWhatTheModeAllows) {
  const FilterCase cases[] = {
      // Text with a maximum length of 5 (set below for mode Text)
      {M::Text, "abcd", 4, 4, u'e', true},
      {M::Text, "abcde", 5, 5, u'f', false},
      {M::Text, "abcde", 5, 5, u'\b', true},   // a full field still takes Backspace
      {M::Text, "abcde", 5, 5, 0x18, true},    // and the cut key
      {M::Text, "abcde", 5, 5, 0x16, true},    // the paste key passes; what it pastes is judged
      {M::Text, "abcd", 4, 4, u'\b', true},
      {M::Text, "abcde", 3, 5, u'f', true},    // typed over a selection: the field stays in its length
      {M::Text, "abcde", 0, 5, u'f', true},
      // Binary
      {M::Binary, "", 0, 0, u'0', true},
      {M::Binary, "1", 1, 1, u'1', true},
      {M::Binary, "1", 1, 1, u'2', false},
      {M::Binary, "1", 1, 1, u'\b', true},
      // Hexadecimal
      {M::Hexadecimal, "", 0, 0, u'x', false},
      {M::Hexadecimal, "0", 1, 1, u'x', true},
      {M::Hexadecimal, "0", 1, 1, u'X', true},
      {M::Hexadecimal, "00", 2, 2, u'x', false},
      {M::Hexadecimal, "1234567", 7, 7, u'F', true},
      {M::Hexadecimal, "12345678", 8, 8, u'a', false},  // a ninth digit without 0x
      {M::Hexadecimal, "12345678", 0, 8, u'a', true},   // but a digit typed over a selection
      {M::Hexadecimal, "0x1234567", 9, 9, u'8', true},
      {M::Hexadecimal, "0x12345678", 10, 10, u'9', false},
      {M::Hexadecimal, "0x12345678", 2, 4, u'9', true},  // unless text is selected
      {M::Hexadecimal, "12", 2, 2, u'g', false},
      {M::Hexadecimal, "12", 2, 2, u'\b', true},
      // SignedInteger
      {M::SignedInteger, "", 0, 0, u'-', true},
      {M::SignedInteger, "5", 1, 1, u'-', false},
      {M::SignedInteger, "", 0, 0, u'0', true},
      {M::SignedInteger, "0", 1, 1, u'0', false},
      {M::SignedInteger, "10", 2, 2, u'0', true},
      {M::SignedInteger, "5", 0, 0, u'0', false},
      {M::SignedInteger, "5", 0, 1, u'0', true},  // replacing the whole text
      {M::SignedInteger, "5", 1, 1, u'.', false},
      {M::SignedInteger, "5", 1, 1, u'a', false},
      // UnsignedInteger
      {M::UnsignedInteger, "", 0, 0, u'-', false},
      {M::UnsignedInteger, "0", 1, 1, u'0', false},
      {M::UnsignedInteger, "5", 0, 0, u'0', false},
      {M::UnsignedInteger, "12", 2, 2, u'9', true},
      // Reals
      {M::UnsignedReal, ".5", 0, 0, u'0', true},
      {M::UnsignedReal, "1", 1, 1, u'.', true},
      {M::UnsignedReal, "1.5", 3, 3, u'.', false},
      {M::UnsignedReal, "", 0, 0, u'-', false},
      {M::SignedReal, "", 0, 0, u'-', true},
      {M::SignedReal, "-1", 2, 2, u'.', true},
      {M::SignedReal, "-1.", 3, 3, u'.', false},
  };
  for (const FilterCase& c : cases) {
    CustomEditState s;
    s.mode = c.mode;
    s.maxLength = c.mode == M::Text ? 5 : -1;
    s.text = QString::fromUtf8(c.text);
    s.selStart = c.selStart;
    s.selEnd = c.selEnd;
    EXPECT_EQ(AcceptsCharacter(s, QChar(c.typed)), c.accepted)
        << "mode " << int(c.mode) << " text '" << c.text << "' typed " << int(c.typed);
  }
  CustomEditState unlimited;
  unlimited.text = QString(500, u'a');
  unlimited.selStart = unlimited.selEnd = 500;
  EXPECT_TRUE(AcceptsCharacter(unlimited, QChar(u'b')));
}

TEST(CustomEditFilter, RangesClampingAndValues) {
  EXPECT_EQ(TextForRange(M::UnsignedInteger, "", 1, 10), "1");
  EXPECT_EQ(TextForRange(M::UnsignedInteger, "20", 1, 10), "1");  // above the maximum: the minimum too
  EXPECT_EQ(TextForRange(M::UnsignedInteger, "7", 1, 10), "7");
  EXPECT_EQ(TextForRange(M::UnsignedReal, "0.5", 1, 10), "1.000000");
  EXPECT_EQ(TextForRange(M::Text, "abc", 1, 10), "1.000000");

  EXPECT_EQ(ClampedText(M::UnsignedInteger, "20", 1, 10), "10");
  EXPECT_EQ(ClampedText(M::SignedInteger, "-4", 1, 10), "1");
  EXPECT_EQ(ClampedText(M::UnsignedInteger, "", 1, 10), "1");
  EXPECT_EQ(ClampedText(M::UnsignedInteger, "5", 1, 10), "5");
  EXPECT_EQ(ClampedText(M::UnsignedReal, "20", 1, 10), "20");  // only the integer modes clamp

  EXPECT_EQ(ValueOfText(M::Text, "42"), 0);
  EXPECT_EQ(ValueOfText(M::Hexadecimal, "0x1F"), 31);
  EXPECT_EQ(ValueOfText(M::Hexadecimal, "ff"), 255);
  EXPECT_EQ(ValueOfText(M::SignedInteger, " -12z"), -12);
  EXPECT_EQ(ValueOfText(M::UnsignedReal, "3.75"), 3);
  EXPECT_EQ(ValueOfText(M::Binary, "abc"), 0);
}

TEST(CustomEdit, TypingIntoAFullTextField) {
  CCustomEdit edit;
  edit.SetMaxLength(5);
  edit.show();
  QTest::keyClicks(&edit, "abcdefg");
  EXPECT_EQ(edit.text(), "abcde");
  QApplication::clipboard()->setText("xy");
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), "abcde");  // a full field takes nothing pasted
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "abcd");
  QTest::keyClick(&edit, 'e');
  QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), "abc");
  EXPECT_EQ(QApplication::clipboard()->text(), "de");
  QTest::keyClick(&edit, Qt::Key_Home);
  QTest::keyClick(&edit, Qt::Key_Delete);  // types no character: never filtered
  EXPECT_EQ(edit.text(), "bc");
  QTest::keyClick(&edit, 'z');
  EXPECT_EQ(edit.text(), "zbc");

  // A full field takes what is typed or pasted over a selection, up to its length.
  edit.setText("abcde");
  edit.setSelection(3, 2);
  QTest::keyClick(&edit, 'q');
  EXPECT_EQ(edit.text(), "abcq");
  edit.setText("abcde");
  edit.setSelection(1, 2);
  QApplication::clipboard()->setText("xyz");
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), "axyde");
}

TEST(CustomEdit, IntegerFieldClampsWhenLeftOrOnEnter) {
  QWidget window;
  auto* edit = new CCustomEdit(&window);
  auto* other = new CCustomEdit(&window);
  edit->SetMode(M::UnsignedInteger);
  edit->SetRange(1, 10);
  EXPECT_EQ(edit->text(), "1");
  window.show();
  edit->setText("");
  QTest::keyClicks(edit, "2-0x");
  EXPECT_EQ(edit->text(), "20");

  QTest::keyClick(edit, Qt::Key_Return);  // the release clamps
  EXPECT_EQ(edit->text(), "10");
  EXPECT_EQ(edit->GetValue(), 10);

  edit->setText("0");
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &out);
  EXPECT_EQ(edit->text(), "1");

  edit->SetLocked(true);
  edit->setText("99");
  QApplication::sendEvent(edit, &out);
  EXPECT_EQ(edit->text(), "99");  // a locked field is not clamped
  (void)other;
}

// Text that arrives whole, not key by key: a composed character from a dead
// key or an input method, a paste by key or menu, a drop. Each goes through
// the same rules as typing it would.
// Drops come only from a drag the window system runs: the test hands one to the handler itself.
struct DropTarget : CCustomEdit {
  using CCustomEdit::dropEvent;
};

TEST(CustomEdit, TextArrivingWholeIsFiltered) {
  struct Case {
    M mode;
    const char* before;
    QString arriving;
    const char* after;
  };
  const Case cases[] = {
      {M::UnsignedInteger, "1", QStringLiteral("\u00e9"), "1"},
      {M::UnsignedInteger, "1", QStringLiteral("2\u00e43\n4"), "1234"},
      {M::UnsignedInteger, "", QStringLiteral("007"), "07"},  // no second leading zero
      {M::SignedInteger, "", QStringLiteral("-5-"), "-5"},
      {M::Binary, "", QStringLiteral("10201"), "1001"},
  };
  enum Way { kCommit, kPasteKey, kPasteMenu, kDrop };
  for (Way way : {kCommit, kPasteKey, kPasteMenu, kDrop}) {
    for (const Case& c : cases) {
      DropTarget edit;
      edit.SetMode(c.mode);
      edit.setText(c.before);
      edit.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
      edit.setCursorPosition(edit.text().size());
      switch (way) {
        case kCommit: {
          QInputMethodEvent commit;
          commit.setCommitString(c.arriving);
          QApplication::sendEvent(&edit, &commit);
          break;
        }
        case kPasteKey:
          QApplication::clipboard()->setText(c.arriving);
          QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
          break;
        case kPasteMenu: {
          QApplication::clipboard()->setText(c.arriving);
          QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
          QApplication::sendEvent(&edit, &menuEvent);
          QMenu* menu = edit.findChild<QMenu*>();
          ASSERT_NE(menu, nullptr);
          QAction* paste = nullptr;
          for (QAction* a : menu->actions())
            if (a->text().remove(u'&').startsWith("Paste")) paste = a;
          ASSERT_NE(paste, nullptr);
          paste->trigger();
          menu->close();
          break;
        }
        case kDrop: {
          QMimeData mime;
          mime.setText(c.arriving);
          const QPointF end(edit.width() - 2, edit.height() / 2);
          QDropEvent drop(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
          edit.dropEvent(&drop);
          break;
        }
      }
      EXPECT_EQ(edit.text(), c.after) << "way " << way << ": " << c.arriving.toStdString();
    }
  }
}

}  // namespace
}  // namespace studio
