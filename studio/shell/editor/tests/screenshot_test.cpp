#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "brb_doc.h"
#include "brb_view.h"
#include "custom_edit_ctrl.h"
#include "fake_services.h"
#include "source_doc_template.h"
#include "source_lexer.h"

namespace editor {
namespace {

// Pixels near a colour (text is drawn anti-aliased).
int CountPixels(const QImage& image, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (std::abs(p.red() - colour.red()) < 60 && std::abs(p.green() - colour.green()) < 60 &&
          std::abs(p.blue() - colour.blue()) < 60) {
        ++count;
      }
    }
  }
  return count;
}

// An example program as the user sees it: line numbers, outline margin,
// strings and comments in their colours. EDITOR_SCREENSHOT names a PNG file
// to keep the picture.
TEST(ExampleProgram, ShowsItsColoursLineNumbersAndOutline) {
  testing::FakeServices fake;
  fake.settings.Set("Preference", "Line Count", 1);
  QMdiArea area;
  area.setViewMode(QMdiArea::TabbedView);
  area.resize(760, 480);
  SourceDocTemplate docs(fake.services, &area);
  CbrbDoc* doc = docs.OpenDocumentFile(QString(EDITOR_FIXTURES) + "/sweep.brb");
  ASSERT_TRUE(doc);
  area.show();
  area.subWindowList().first()->showMaximized();
  CCustomEditCtrl* c = doc->Views().first()->EditControl();
  EXPECT_TRUE(c->LineNumbersShown());
  EXPECT_TRUE(c->OutliningEnabled());
  c->foldLine(9);  // the If ... End If block

  const QImage image = area.grab().toImage();
  if (const QByteArray out = qgetenv("EDITOR_SCREENSHOT"); !out.isEmpty()) image.save(QString::fromLocal8Bit(out));
  EXPECT_GT(CountPixels(image, QColor(255, 0, 255)), 20);  // strings
  EXPECT_GT(CountPixels(image, QColor(0, 128, 0)), 20);    // comments
  EXPECT_GT(CountPixels(image, c->lexer()->color(SourceLexer::kKeywordStyle)), 20);
  EXPECT_GT(CountPixels(image, c->lexer()->color(SourceLexer::kNumberStyle)), 20);
  EXPECT_NE(c->lexer()->color(SourceLexer::kKeywordStyle), c->lexer()->color(SourceLexer::kPlainStyle));
  EXPECT_FALSE(c->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 10UL));
}

}  // namespace
}  // namespace editor
