/*
 * Tests code completion in a BrisBASIC editor view. A temporary Def folder gets a Motor.arf
 * archive built from a fixture definition, and the view fixture wires that folder in as its module
 * list cache. Keys typed through QTest go to the completion popup while one is open, and to the
 * editor otherwise. The tests check that a peripheral declaration offers its module's methods
 * after "name." and its events after "Event name." in the first column, how typed text marks a
 * row, which declarations offer nothing, and that the cache forgets an archive whose file is gone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "catalog/module.h"
#include "catalog/result_codes.h"
#include "completion_lists.h"
#include "completion_popup.h"
#include "view_fixture.h"

namespace editor {
namespace {

// A Def folder holding Motor.arf, built from the fixture's definition text.
struct DefFolder {
  // Declared before the cache so that the directory exists when the cache is built from its path,
  // since members are built in declaration order.
  QTemporaryDir dir;
  ModuleListCache cache{dir.path()};
  DefFolder() {
    catalog::CModule module;
    EXPECT_EQ(module.ReadDefinitionFile(std::string(EDITOR_FIXTURES) + "/Motor.txt"), catalog::kResultOk);
    EXPECT_EQ(module.WriteArchive((dir.path() + "/Motor.arf").toStdString()), catalog::kResultOk);
  }
};

struct CompletionView : testing::LoneView {
  DefFolder def;
  CompletionView() {
    control->SetBrisBasic(true);
    control->SetModuleLists(&def.cache);
  }
  QStringList Entries() const {
    QStringList out;
    if (CompletionPopup* p = control->OpenCompletionList()) {
      for (int i = 0; i < p->count(); ++i) out << p->item(i)->text();
    }
    return out;
  }
  void Type(const QString& keys) {
    for (QChar c : keys) {
      // Each key goes to the popup while it is open, so Return, Tab and letters reach the list
      // rather than the text.
      QWidget* target = control->OpenCompletionList() ? static_cast<QWidget*>(control->OpenCompletionList()) : control;
      if (c == QLatin1Char('\n')) QTest::keyClick(target, Qt::Key_Return);
      else QTest::keyClick(target, c.toLatin1());
    }
    // Runs posted events, such as a popup opening, before the test reads the view.
    QApplication::processEvents();
  }
};

TEST(Completion, MethodsAndEventsOfADeclaredPeripheral) {
  CompletionView v;
  v.Type("peripheral m as Motor @ 0\n");
  v.Type("m.");
  EXPECT_EQ(v.Entries(), QStringList({"SetSpeed(speed as byte)", "Stop()"}));
  v.Type("se");
  ASSERT_NE(v.control->OpenCompletionList(), nullptr);
  // Tab accepts the entry that "se" selected and replaces the typed word, so the line ends as
  // "m.SetSpeed(speed as byte)".
  QTest::keyClick(v.control->OpenCompletionList(), Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(v.control->OpenCompletionList(), nullptr);
  EXPECT_EQ(v.control->text(v.control->lines() - 1), "m.SetSpeed(speed as byte)");
  v.Type("\nEvent m.");
  EXPECT_EQ(v.Entries(), QStringList({"Done"}));
  // Escape closes the list and inserts nothing, so the line keeps "Event m.".
  QTest::keyClick(v.control->OpenCompletionList(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(v.control->text(v.control->lines() - 1), "Event m.");
  // A capital "M." still finds peripheral m.
  v.Type("\nM.");
  EXPECT_EQ(v.Entries(), QStringList({"SetSpeed(speed as byte)", "Stop()"})) << v.control->text().toStdString();
}

TEST(Completion, TypedTextSelectsOrMarks) {
  CompletionView v;
  v.Type("peripheral m as Motor @ 0\nm.s");
  CompletionPopup* popup = v.control->OpenCompletionList();
  ASSERT_NE(popup, nullptr);
  v.Type("x");  // m.sx: nothing begins with it, the mark stays on the best partial match
  EXPECT_TRUE(popup->selectedItems().isEmpty());
  // Nothing is selected, but the current row stays on the first entry.
  EXPECT_EQ(popup->currentRow(), 0);
  QTest::keyClick(popup, Qt::Key_Backspace);
  v.Type("t");
  ASSERT_EQ(popup->selectedItems().size(), 1);
  EXPECT_EQ(popup->selectedItems()[0]->text(), "Stop()");
}

// The typed word is read from its own line alone. A byte that is no UTF-8
// on an earlier line (put in raw: no file loads so) would move every
// position in a decoded copy of the whole text, and the word with them.
TEST(Completion, TheTypedWordIsReadFromItsOwnLine) {
  CompletionView v;
  // A lone high byte that is not valid UTF-8, put ahead of the declaration.
  v.control->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "' \xE9\n");
  v.control->SetCaretPosition(static_cast<int>(v.control->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
  v.Type("peripheral m as Motor @ 0\nm.st");
  CompletionPopup* popup = v.control->OpenCompletionList();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->selectedItems().size(), 1);
  EXPECT_EQ(popup->selectedItems()[0]->text(), "Stop()");
}

TEST(Completion, DeclarationsThatOfferNothing) {
  DefFolder def;
  struct Case {
    const char* text;
    bool offered;
  } cases[] = {
      {"peripheral m as Motor @ 0\n", true},
      {"Peripheral M As MOTOR @ 1\n", true},
      {"sub main()\nperipheral m as Motor @ 0\n", false},
      {"peripheral m as Motor\n", false},
      {"peripheral m as ../Motor @ 0\n", false},
      {"peripheral m as Missing @ 0\n", false},
  };
  for (const Case& c : cases) {
    // The peripheral's methods are keyed by "m."; a declaration inside a sub, one without "@", a
    // path as module name and an unknown module give none.
    const CompletionMaps maps = ScanPeripheralDeclarations(c.text, def.cache);
    EXPECT_EQ(maps.methods.contains("m."), c.offered) << c.text;
  }
  // Names of 63 characters pass and 64 do not; a slash also fails.
  EXPECT_TRUE(IsPlainModuleName(QString(63, 'a')));
  EXPECT_FALSE(IsPlainModuleName(QString(64, 'a')));
  EXPECT_FALSE(IsPlainModuleName("a/b"));
}

TEST(Completion, ArchiveIsReadAgainOnlyWhenItChanges) {
  DefFolder def;
  // The module name is looked up without regard to case and yields the same parsed lists.
  const ModuleListCache::Lists* first = def.cache.Find("motor");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(def.cache.Find("Motor"), first);  // parsed once
  // Once the archive file is gone, the lookup finds nothing.
  QFile::remove(def.dir.path() + "/Motor.arf");
  EXPECT_EQ(def.cache.Find("motor"), nullptr);
}

TEST(Completion, EventOnlyInTheFirstColumn) {
  CompletionView v;
  v.Type("peripheral m as Motor @ 0\n");
  v.control->insert("  Event m");
  v.control->SetCaretPosition(static_cast<int>(v.control->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
  // An indented "Event" is not an event line, so the methods are offered.
  v.Type(".");
  EXPECT_EQ(v.Entries(), QStringList({"SetSpeed(speed as byte)", "Stop()"}));
}

}  // namespace
}  // namespace editor
