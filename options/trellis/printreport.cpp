#include "printreport.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "report.h"

namespace trellis {
namespace {

// Tabs to the next multiple of eight columns, as a fixed-pitch printout shows them.
QString ExpandTabs(const std::string& text) {
  QString out;
  for (char c : text) {
    if (c == '\t') {
      do out += QLatin1Char(' ');
      while (out.size() % 8 != 0);
    } else {
      out += QLatin1Char(c);
    }
  }
  return out;
}

}  // namespace

void PrintReportTo(const options::OptionModel& model, QPrinter& printer) {
  printer.setDocName(QStringLiteral("Trellis"));
  QPainter painter;
  if (!painter.begin(&printer)) return;
  QFont font(QStringLiteral("Courier New"), 10);
  font.setStyleHint(QFont::TypeWriter);
  painter.setFont(font);
  const QFontMetrics metrics(font, &printer);
  const int step = metrics.height() + metrics.leading();
  // Half an inch from the left, as the twips origin of -500 places it.
  const int left = printer.resolution() / 2;
  const auto pages = options::ReportPages(model);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) printer.newPage();
    int y = metrics.ascent();
    for (const std::string& line : pages[p]) {
      painter.drawText(left, y, ExpandTabs(line));
      y += step;
    }
  }
  painter.end();
}

void PrintReport(const options::OptionModel& model) {
  QPrinter printer;
  QPrintDialog dialog(&printer);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintReportTo(model, printer);
}

}  // namespace trellis
