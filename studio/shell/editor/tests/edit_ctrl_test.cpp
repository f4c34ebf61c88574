#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <QMouseEvent>
#include <QTest>
#include <functional>

#include "pipe_guard.h"
#include "platform/binio.h"
#include "small_filesystem.h"
#include "source_file_format.h"
#include "source_lexer.h"
#include "style_pieces.h"
#include "view_fixture.h"

namespace editor {
namespace {

using testing::FakeServices;
using testing::LoneView;

TEST(EditControlPreferences, OutOfRangeValuesTakeTheirDefaults) {
  struct Case {
    const char* name;
    int value;  // INT_MIN: not stored
    std::function<int(CCustomEditCtrl&)> read;
    int want;
  } cases[] = {
      {"Tab Size", INT_MIN, [](CCustomEditCtrl& c) { return c.tabWidth(); }, 4},
      {"Tab Size", 12, [](CCustomEditCtrl& c) { return c.tabWidth(); }, 4},
      {"Tab Size", -1, [](CCustomEditCtrl& c) { return c.tabWidth(); }, 4},
      {"Tab Size", 11, [](CCustomEditCtrl& c) { return c.tabWidth(); }, 11},
      {"Tab Size", 0, [](CCustomEditCtrl& c) { return c.tabWidth(); }, 1},  // a zero width would divide by zero
      {"Indent Size", INT_MIN, [](CCustomEditCtrl& c) { return c.indentationWidth(); }, 4},
      {"Indent Size", 11, [](CCustomEditCtrl& c) { return c.indentationWidth(); }, 4},
      {"Indent Size", 10, [](CCustomEditCtrl& c) { return c.indentationWidth(); }, 10},
      {"Line Count", INT_MIN, [](CCustomEditCtrl& c) { return c.marginWidth(CCustomEditCtrl::kLineNumberMargin); }, 0},
      {"Line Count", 2, [](CCustomEditCtrl& c) { return c.marginWidth(CCustomEditCtrl::kLineNumberMargin); }, 0},
      {"Line Count", 1, [](CCustomEditCtrl& c) { return c.marginWidth(CCustomEditCtrl::kLineNumberMargin); }, 30},
      {"Selection Margin", INT_MIN, [](CCustomEditCtrl& c) { return c.SelectionMarginWidth(); }, 20},
      {"Selection Margin", 0, [](CCustomEditCtrl& c) { return c.SelectionMarginWidth(); }, 0},
      {"Selection Margin", 7, [](CCustomEditCtrl& c) { return c.SelectionMarginWidth(); }, 20},
      {"Keep Tabs", INT_MIN, [](CCustomEditCtrl& c) { return int(c.indentationsUseTabs()); }, 1},
      {"Keep Tabs", 0, [](CCustomEditCtrl& c) { return int(c.indentationsUseTabs()); }, 0},
      {"Keep Tabs", 5, [](CCustomEditCtrl& c) { return int(c.indentationsUseTabs()); }, 1},
  };
  for (const Case& c : cases) {
    FakeServices fake;
    if (c.value != INT_MIN) fake.settings.Set("Preference", c.name, c.value);
    CCustomEditCtrl control(fake.services);
    EXPECT_EQ(c.read(control), c.want) << c.name << " = " << c.value;
  }
}

TEST(EditControlPreferences, CurrentLineHighlightFollowsTheCaret) {
  LoneView v;
  v.fake.settings.Set("Preference", "Highlight Current Line", 1);
  v.control->setText("a\nb\nc\n");
  v.control->ApplyEditorPreferences(true);
  const int bit = 1 << CCustomEditCtrl::kCurrentLineMarker;
  EXPECT_TRUE(v.control->markersAtLine(0) & bit);
  v.control->SetCaretPosition(v.control->LineStartPosition(2));
  QApplication::processEvents();  // the caret-moved notice comes with the next update
  EXPECT_FALSE(v.control->markersAtLine(0) & bit);
  EXPECT_TRUE(v.control->markersAtLine(2) & bit);

  v.fake.settings.Set("Preference", "Highlight Current Line", 0);
  v.control->ApplyEditorPreferences(true);
  for (int line = 0; line < 4; ++line) EXPECT_FALSE(v.control->markersAtLine(line) & bit) << line;
}

TEST(EditControlFailures, RefusedOperationsAreReportedByCode) {
  struct Case {
    unsigned code;
    const char* message;  // nullptr: no message box
    int beeps;
  } cases[] = {
      {0x100, "PgUp is failed!", 1},
      {0x10000, "You can not edit the document!", 1},
      {0x80000, "You can not edit the document!", 1},
      {0x100000, nullptr, 0},
      {0x800000, nullptr, 0},
      {1, nullptr, 1},
      {0x40000000 | 0x10000, nullptr, 1},  // a refused edit of a read-only control only beeps
      {0x12345, nullptr, 1},
  };
  for (const Case& c : cases) {
    FakeServices fake;
    CCustomEditCtrl control(fake.services);
    control.ReportFailedOperation(c.code);
    EXPECT_EQ(fake.prompts.beeps, c.beeps) << std::hex << c.code;
    ASSERT_EQ(fake.prompts.messages.size(), c.message ? 1 : 0) << std::hex << c.code;
    if (c.message) {
      EXPECT_EQ(fake.prompts.messages[0].text, c.message);
    }
  }
}

TEST(EditControlFailures, UndoWithNothingToUndoBeepsAndReadOnlyRefusesTyping) {
  LoneView v("x = 1\n");
  v.control->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  v.control->Undo();
  v.control->Redo();
  EXPECT_EQ(v.fake.prompts.beeps, 2);

  v.control->setReadOnly(true);
  v.control->setFocus();
  QTest::keyClicks(v.control, "ab");
  EXPECT_EQ(v.control->text(), "x = 1\n");
  EXPECT_GE(v.fake.prompts.beeps, 3);
  EXPECT_TRUE(v.fake.prompts.messages.isEmpty());
}

// An Alt chord is a menu key, answered or not: it types nothing. The
// control's own Alt commands still run.
TEST(EditControlKeys, AltChordsTypeNothing) {
  LoneView v("Sub Main()\n");
  v.control->setFocus();
  for (Qt::Key key : {Qt::Key_B, Qt::Key_Q, Qt::Key_1})
    QTest::keyClick(v.control, key, Qt::AltModifier);
  QTest::keyClick(v.control, Qt::Key_B, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(v.control->text(), "Sub Main()\n");
  QTest::keyClick(v.control, Qt::Key_End);
  QTest::keyClick(v.control, Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);  // a rectangular selection
  QTest::keyClicks(v.control, "b");  // replaces it
  EXPECT_EQ(v.control->text(), "Sub Main(b\n");
}

TEST(EditControlWords, FindWordBounds) {
  LoneView v;  // loads the view's delimiters for the keep-delimiters form
  struct Case {
    QString text;
    int offset;
    bool keep;
    int start, end;
  } cases[] = {
      {"abc def", 5, false, 4, 7},
      {"abc def", 3, false, 0, 3},     // a blank at the offset is skipped backwards
      {"   ", 2, false, 0, 0},         // only blanks before it
      {"", 0, false, 0, 0},
      {"port.pin", 6, false, 5, 8},    // own delimiters split at the point
      {"port.pin", 6, true, 0, 8},     // the settings' delimiters do not
      {"%DEC5", 3, false, 1, 5},
      {"%DEC5", 3, true, 0, 5},
      {"abs(", 4, false, 0, 3},
      {"abc", -7, false, 0, 3},        // offsets are clamped into the text
      {"abc", 99, false, 0, 3},
  };
  for (const Case& c : cases) {
    const WordBounds b = v.control->FindWordBounds(c.offset, c.text, c.keep);
    EXPECT_EQ(b.start, c.start) << c.text.toStdString() << " @" << c.offset;
    EXPECT_EQ(b.end, c.end) << c.text.toStdString() << " @" << c.offset;
  }
}

TEST(EditControlEdits, DeleteTextUndoableSwapsClipsAndUndoes) {
  LoneView v("abcdef");
  EXPECT_FALSE(v.control->DeleteTextUndoable(3, 3, false, false, false));
  EXPECT_TRUE(v.control->DeleteTextUndoable(4, 1, false, true, false));
  EXPECT_EQ(v.control->text(), "aef");
  EXPECT_EQ(v.Caret(), 1);
  EXPECT_TRUE(v.control->DeleteTextUndoable(2, 100, false, false, false));
  EXPECT_EQ(v.control->text(), "ae");
  v.control->Undo();
  v.control->Undo();
  EXPECT_EQ(v.control->text(), "abcdef");
}

TEST(EditControlMouse, ShiftClickSelectsFromWhereShiftWentDown) {
  LoneView v("hello wide world");
  v.control->setFocus();
  v.control->SetCaretPosition(2);
  QTest::keyPress(v.control, Qt::Key_Shift);
  v.control->SetCaretPosition(12);  // the caret moves without a selection while Shift is held
  const auto x = v.control->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 8L);
  const auto y = v.control->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 8L);
  QTest::mouseClick(v.control->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(int(x) + 1, int(y) + 4));
  EXPECT_EQ(v.Anchor(), 2);
  EXPECT_EQ(v.Caret(), 8);
  QTest::keyRelease(v.control, Qt::Key_Shift);
}

TEST(EditControlMouse, WheelScrollsByNotchesTimesLinesPerNotch) {
  LoneView v;
  QString text;
  for (int i = 0; i < 200; ++i) text += QString("line %1\n").arg(i);
  v.control->setText(text);
  const int savedLines = QApplication::wheelScrollLines();
  struct Case {
    int linesPerNotch, distance, firstVisible;
  } cases[] = {{3, -120, 3}, {3, -240, 6}, {3, 120, 0}, {1, -120, 1}, {1, -60, 1}, {1, 60, 0}};
  for (const Case& c : cases) {
    QApplication::setWheelScrollLines(c.linesPerNotch);
    v.control->setFirstVisibleLine(0);
    if (c.distance > 0) v.control->setFirstVisibleLine(1);
    QWheelEvent wheel(QPointF(50, 50), v.control->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, c.distance),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.control->viewport(), &wheel);
    EXPECT_EQ(v.control->firstVisibleLine(), c.firstVisible) << c.linesPerNotch << " " << c.distance;
  }
  QApplication::setWheelScrollLines(savedLines);
}

TEST(EditControlColours, StringsAndCommentsOnPaperAreDarkGreenOnWhite) {
  LoneView v("x = \"s\" ' c\n");
  const auto fore = [&](int style) {
    return v.control->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, static_cast<unsigned long>(style));
  };
  const auto back = [&](int style) {
    return v.control->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, static_cast<unsigned long>(style));
  };
  // Scintilla colours read 0xBBGGRR.
  v.control->SetBrisBasic(true);
  EXPECT_EQ(fore(1), 0xFF00FF);  // string: Fuchsia
  EXPECT_EQ(fore(2), 0x008000);  // comment: DeepGreen
  v.control->SetBrisBasic(false);
  EXPECT_EQ(fore(1), 0x000000);  // not a BrisBASIC source: the Text colour
  v.control->SetPrintPreview(true);
  EXPECT_EQ(fore(1), 0x008000);
  EXPECT_EQ(fore(2), 0x008000);
  EXPECT_EQ(fore(0), 0x000000);
  EXPECT_EQ(back(1), 0xFFFFFF);
  v.control->SetPrintPreview(false);

  // The styles really cover the string and the comment.
  v.control->recolor();
  const auto styleAt = [&](int pos) {
    return v.control->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(pos));
  };
  EXPECT_EQ(styleAt(0), 0);
  EXPECT_EQ(styleAt(5), 1);
  EXPECT_EQ(styleAt(9), 2);
}

// An edit on a long line styles again only a stretch around it, and the line
// then has the styles a whole new styling gives it: also where the edit opens
// a string or a comment that runs to the line's end.
TEST(EditControlColours, AnEditOnALongLineRestylesAStretchWithTheWholeLinesResult) {
  const auto longLine = [](const char* statement) {
    QString line;
    for (int k = 0; line.size() < 200000; ++k) line += QString::fromLatin1(statement).arg(k);
    return line;
  };
  const QString statements = longLine("count = count + &H1F * Abs(x%1) - 1.5 : Debug \"s\", count : ");
  // Every blank of this line stands in a string.
  const QString strings = longLine("s=\"count = %1 + x\"+t:");
  // A string and a comment that run to the line's end.
  const QString openString = QStringLiteral("x = \"") + longLine("words %1 ");
  const QString comment = QStringLiteral("x = 1 ' ") + longLine("words %1 ");
  // Strings one after the other: a quote in the middle turns every other one to plain text.
  const QString adjacent = QStringLiteral("x = ") + longLine("\"aa%1\"");
  const struct Case {
    const char* what;
    const QString& line;
    QByteArray typed;
    int after;  // bytes past the middle of the line
    bool wholeRest;  // the edit changes the styles up to the line's end
  } cases[] = {{"a letter", statements, "y", 0, false},
               {"a keyword", statements, " Abs ", 3, false},
               {"a quote", statements, "\"", 3, true},
               {"an apostrophe", statements, "'", 3, true},
               {"a letter in a string", strings, "y", 0, false},
               {"a blank in a string", strings, " ", 0, false},
               {"a letter in a long string", openString, "y", 0, false},
               {"a letter in a long comment", comment, "y", 0, false},
               {"a quote in a long string", openString, "\"", 0, true},
               {"a quote among adjacent strings", adjacent, "\"", 0, true},
               {"a quote among adjacent strings, further on", adjacent, "\"", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString text = QStringLiteral("Dim count As Integer\n") + c.line + QStringLiteral("\nEnd Sub\n");
    LoneView edited(text);
    edited.control->SetBrisBasic(true);
    edited.control->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    const int at = 21 + static_cast<int>(c.line.size() / 2) + c.after;
    edited.control->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(at), c.typed.constData());
    // As a repaint asks: from where the change left the styles to the end.
    edited.control->SendScintilla(QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(at), -1L);
    const auto* lexer = static_cast<const SourceLexer*>(edited.control->lexer());
    if (!c.wholeRest) {
      EXPECT_LE(lexer->LastStyledBytes(), 3 * SourceLexer::kMostRestyled);
    }

    LoneView fresh(edited.control->text());
    fresh.control->SetBrisBasic(true);
    fresh.control->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    const int length = static_cast<int>(fresh.control->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    // What the styles stand for: a long stretch is styled in pieces, which
    // may take other styles of their class where styling began or ended.
    const auto classAt = [](CCustomEditCtrl& control, int p) {
      return StyleClass(static_cast<int>(control.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(p))));
    };
    int differing = -1;
    for (int p = 0; p < length && differing < 0; ++p)
      if (classAt(*edited.control, p) != classAt(*fresh.control, p)) differing = p;
    EXPECT_EQ(differing, -1);
  }
}

TEST(EditControlLinks, PrefixedLinksAreStyledAndFollowedWithCtrl) {
  LoneView v("' see http://example.org/a?b=1 or FTP://host/f\nx = \"mailto:me\"\nhttpx://no\n");
  v.control->recolor();
  const QString text = v.control->text();
  const auto at = [&](const char* piece) { return static_cast<int>(text.indexOf(piece)) + 2; };
  EXPECT_EQ(v.control->HyperlinkAt(at("http://")), "http://example.org/a?b=1");
  EXPECT_EQ(v.control->HyperlinkAt(at("FTP://")), "FTP://host/f");
  EXPECT_EQ(v.control->HyperlinkAt(at("mailto:")), "mailto:me");
  EXPECT_EQ(v.control->HyperlinkAt(at("httpx")), "");
  EXPECT_EQ(v.control->HyperlinkAt(at("see")), "");

  const auto pointOf = [&](int pos) {
    return QPoint(int(v.control->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, long(pos))) + 2,
                  int(v.control->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, long(pos))) + 4);
  };
  EXPECT_EQ(v.control->ToolTipAt(pointOf(at("http://"))), "http://example.org/a?b=1\nCTRL + click to follow link");
  EXPECT_EQ(v.control->ToolTipAt(pointOf(at("see"))), "");

  emit v.control->SCN_HOTSPOTCLICK(at("http://"), 0);
  EXPECT_TRUE(v.fake.prompts.openedLinks.isEmpty());
  emit v.control->SCN_HOTSPOTCLICK(at("http://"), QsciScintillaBase::SCMOD_CTRL);
  EXPECT_EQ(v.fake.prompts.openedLinks, QStringList({"http://example.org/a?b=1"}));
}

TEST(EditControlFiles, PathFormsFailQuietlyWhenTheFileDoesNotOpen) {
  LoneView v("text");
  QTemporaryDir dir;
  bool notOpened = false;
  EXPECT_FALSE(v.control->LoadFromPath(dir.filePath("missing.brb")));
  EXPECT_FALSE(v.control->SaveToPath(dir.filePath("no/such/folder.brb"), &notOpened));
  EXPECT_TRUE(notOpened);
  EXPECT_TRUE(v.fake.prompts.messages.isEmpty());
  EXPECT_EQ(v.control->text(), "text");
}

// A named pipe, a device or a file far beyond any source is not read: the
// control keeps its text and the caller hears that the file did not open.
TEST(EditControlFiles, OnlyRegularFilesOfASourcesSizeAreLoaded) {
  LoneView v("text");
  QTemporaryDir dir;
  const QString pipe = dir.filePath("pipe.brb");
  ASSERT_TRUE(plat::testing::MakePipe(QFile::encodeName(pipe).toStdString()));
  const QString device = dir.filePath("null.brb");
  ASSERT_TRUE(QFile::link("/dev/null", device));
  const QString huge = dir.filePath("huge.brb");
  {
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(static_cast<qint64>(kMostSourceBytes) + 1));  // sparse: no disk used
  }
  for (const QString& path : {pipe, device, huge}) {
    SCOPED_TRACE(path.toStdString());
    bool loaded = true;
    bool notOpened = false;
    // The load runs on a thread only so that a wait on the pipe fails the test.
    ASSERT_TRUE(plat::testing::EndsWithoutWaiting(QFile::encodeName(pipe).toStdString(),
                                                  [&] { loaded = v.control->LoadFromPath(path, &notOpened); }));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(notOpened);
    EXPECT_EQ(v.control->text(), "text");
  }
  EXPECT_TRUE(v.fake.prompts.messages.isEmpty());
}

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A 30 KB source saved as 40 KB where only part of it fits.
TEST(EditControlFiles, AFailedSaveLeavesTheOldFileAndSaysSo) {
  QByteArray old;
  for (int i = 0; old.size() < 30000; ++i) old += "x = " + QByteArray::number(i) + "\r\n";
  const QString larger = QString(40000, u'y');
  const auto expectKept = [&](const QString& path, const QString& folder) {
    LoneView v(larger);
    bool notOpened = true;
    EXPECT_FALSE(v.control->SaveToPath(path, &notOpened));
    EXPECT_FALSE(notOpened);
    EXPECT_EQ(ReadBytes(path), old) << "the old file, byte for byte";
    ASSERT_EQ(v.fake.prompts.messages.size(), 1);
    EXPECT_EQ(v.fake.prompts.messages[0].text, "An error occurred while writing " + path +
                                                   ".\nthe disk is full\nThe file was left as it was.");
    EXPECT_TRUE(v.control->isModified());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "the file and the filler only";
  };
  {
    SCOPED_TRACE("write seam");
    QTemporaryDir dir;
    const QString path = dir.filePath("main.brb");
    WriteBytes(path, old);
    WriteBytes(dir.filePath(".filler"), "");
    plat::FailAtomicWritesAfter(32768);
    expectKept(path, dir.path());
    plat::FailAtomicWritesAfter(std::nullopt);
  }
  plat::testing::SmallFileSystem disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
  SCOPED_TRACE("64 KB file system");
  const QString path = QString::fromStdString(disk / "main.brb");
  WriteBytes(path, old);
  disk.FillLeaving(0);
  expectKept(path, QString::fromStdString(disk.Path()));
}

TEST(EditControlFiles, AGoodSaveKeepsTheModeAndTheLink) {
  QTemporaryDir dir;
  const QString path = dir.filePath("real.brb");
  WriteBytes(path, "old\r\n");
  ::chmod(QFile::encodeName(path).constData(), 0640);
  const QString link = dir.filePath("link.brb");
  ASSERT_TRUE(QFile::link("real.brb", link));
  LoneView v("new\n");
  ASSERT_TRUE(v.control->SaveToPath(link));
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

// A zero byte is text like any other: nothing after it may be lost on the way
// in or on the way back out.
TEST(EditControlFiles, AZeroByteInASourceKeepsWhatFollowsIt) {
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"UTF-8", QByteArray("Dim a\r\n\0x = 1\r\ny = \xC3\xA9\r\n", 23)},
      // odd length: an even one with its zero byte at an odd place reads as UTF-16
      {"8-bit", QByteArray("Dim a\r\n\0x = 1\r\nyy = \xE9\r\n", 23)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("zero.brb");
    WriteBytes(path, c.bytes);
    LoneView v("");
    ASSERT_TRUE(v.control->LoadFromPath(path));
    EXPECT_EQ(v.control->lines(), 4);
    ASSERT_TRUE(v.control->SaveToPath(path));
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
}

// A mouse event straight to the text area, where the control takes its mouse input.
void SendMouse(CCustomEditCtrl& c, QEvent::Type type, const QPoint& at) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent event(type, at, c.viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(c.viewport(), &event);
}

int LineMiddleY(CCustomEditCtrl& c, int line) {
  const long y = c.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, long(c.LineStartPosition(line)));
  return int(y) + int(c.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL)) / 2;
}

TEST(EditControlMargins, TheStripBeforeTheTextSelectsTheLineUnderItsOwnCursor) {
  LoneView v("Sub A()\n  x = 1\nEND Sub\nlast");
  CCustomEditCtrl& c = *v.control;
  ASSERT_TRUE(c.OutliningEnabled());
  int strip = 0;
  for (int m = 0; m < CCustomEditCtrl::kLineSelectMargin; ++m) strip += c.marginWidth(m);
  strip += 2;
  const QPoint onLine1(strip, LineMiddleY(c, 1));
  const QPoint inText(int(c.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, long(c.LineStartPosition(1)))) + 6,
                      onLine1.y());
  const QPoint inOutline(strip - 10, onLine1.y());
  ASSERT_TRUE(c.InLineSelectMargin(onLine1));
  EXPECT_FALSE(c.InLineSelectMargin(inText));
  EXPECT_FALSE(c.InLineSelectMargin(inOutline));

  SendMouse(c, QEvent::MouseButtonPress, onLine1);
  SendMouse(c, QEvent::MouseButtonRelease, onLine1);
  EXPECT_EQ(c.selectedText(), "  x = 1\n");
  // The last line has no line end to take.
  SendMouse(c, QEvent::MouseButtonPress, {strip, LineMiddleY(c, 3)});
  SendMouse(c, QEvent::MouseButtonRelease, {strip, LineMiddleY(c, 3)});
  EXPECT_EQ(c.selectedText(), "last");

  const auto shape = [&] { return c.viewport()->cursor().shape(); };
  SendMouse(c, QEvent::MouseMove, onLine1);
  EXPECT_EQ(shape(), Qt::BitmapCursor);
  EXPECT_EQ(c.viewport()->cursor().hotSpot(), CCustomEditCtrl::LineSelectCursor().hotSpot());
  SendMouse(c, QEvent::MouseMove, inText);
  EXPECT_EQ(shape(), Qt::IBeamCursor);
  SendMouse(c, QEvent::MouseMove, onLine1);
  EXPECT_EQ(shape(), Qt::BitmapCursor);
  SendMouse(c, QEvent::MouseMove, inOutline);
  EXPECT_NE(shape(), Qt::BitmapCursor);
  EXPECT_NE(shape(), Qt::IBeamCursor);
}

TEST(EditControlMargins, ACollapsedBlockShowsItsTextAsTheTip) {
  LoneView v("Sub A()\n  x = 1\nEND Sub\ny = 2\n");
  CCustomEditCtrl& c = *v.control;
  const int headerEnd = c.LineEndPosition(0);
  const QPoint afterHeader(int(c.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, long(headerEnd))) + 8,
                           LineMiddleY(c, 0));
  EXPECT_EQ(c.ToolTipAt(afterHeader), "") << "an open block has no tip";
  c.foldLine(0);
  ASSERT_FALSE(c.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 1UL));
  EXPECT_EQ(c.ToolTipAt(afterHeader), "Sub A()\n  x = 1\nEND Sub");
  EXPECT_EQ(c.ToolTipAt({afterHeader.x() + 400, afterHeader.y()}), "") << "far right of the shown text";
  EXPECT_EQ(c.ToolTipAt({afterHeader.x(), LineMiddleY(c, 3)}), "") << "a line of no block";
}

// An edit at the edge of a collapsed block lands where the view shows it:
// the block opens first, so no typed or joined line hides inside it.
TEST(EditControlOutlining, AnEditAtTheEdgeOfACollapsedBlockOpensItFirst) {
  struct Case {
    const char* name;
    int caretLine;  // the caret goes to this line's end, or its start
    bool atEnd;
    Qt::Key key;
    const char* text;
  } cases[] = {
      {"Return after the header", 0, true, Qt::Key_Return, "Sub A()\ny\n  x = 1\nEND Sub\nz = 2\n"},
      {"Delete after the header", 0, true, Qt::Key_Delete, "Sub A()  x = 1\nEND Sub\nz = 2\n"},
      {"Backspace below the block", 3, false, Qt::Key_Backspace, "Sub A()\n  x = 1\nEND Subz = 2\n"},
  };
  for (const Case& c : cases) {
    LoneView v("Sub A()\n  x = 1\nEND Sub\nz = 2\n");
    CCustomEditCtrl& control = *v.control;
    control.foldLine(0);
    ASSERT_FALSE(control.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 1UL)) << c.name;
    control.SetCaretPosition(c.atEnd ? control.LineEndPosition(c.caretLine) : control.LineStartPosition(c.caretLine));
    QTest::keyClick(&control, c.key);
    if (c.key == Qt::Key_Return) QTest::keyClicks(&control, "y");
    EXPECT_EQ(control.text(), c.text) << c.name;
    for (int line = 0; line < control.lines(); ++line)
      EXPECT_TRUE(control.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, static_cast<unsigned long>(line)))
          << c.name << ": line " << line << " hidden";
  }
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

// Assistive technology counts in UTF-16 units from the start of the text;
// the control keeps bytes of UTF-8. Wide and non-BMP characters on several
// lines show a conversion that is off by a line or a unit.
TEST(EditControlAccessible, OffsetsAreUtf16UnitsFromTheStartOfTheText) {
  FakeServices fake;
  CCustomEditCtrl control(fake.services);
  const QString text = QStringLiteral("ab\nä€x\n\U0001D11Ez\n");
  control.setText(text);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&control);
  ASSERT_NE(accessible, nullptr);
  QAccessibleTextInterface* t = accessible->textInterface();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->characterCount(), text.size());
  for (int offset = 0; offset <= text.size(); ++offset) {
    if (offset > 0 && text[offset - 1].isHighSurrogate()) continue;  // no place inside a pair
    t->setCursorPosition(offset);
    EXPECT_EQ(t->cursorPosition(), offset);
    EXPECT_EQ(t->text(offset, text.size()), text.mid(offset)) << offset;
  }
  t->setSelection(0, 4, 7);
  int start = 0, end = 0;
  t->selection(0, &start, &end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(4, 7));
  EXPECT_EQ(control.selectedText(), QStringLiteral("€x\n"));
}

}  // namespace
}  // namespace editor
