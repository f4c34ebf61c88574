/*
 * Edits the editor's colour settings in place. Each of ten combos is bound to one foreground or
 * background entry of the ColourModel maps, and picking a colour writes its palette index there at
 * once and repaints the two samples. Refresh copies the maps back into the combos; it runs after
 * each bulk change by SetDefaults, LoadSettings and RestoreColors, each of which rewrites every
 * entry of kTouched. SaveSettings writes the maps to a profile file. The constructor records what
 * the maps held at opening so RestoreColors can return to it.
 */
#include "preferences/colour_page.h"

#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>

#include "common/string_table.h"
#include "preferences/color_combo_box.h"
#include "preferences/sample_frame.h"
#include "settings/profile_store.h"
#include "settings/settings_table.h"

namespace studio {
namespace {

using namespace colour_item;
using Entry = CSubProfile3Dlg::Entry;

constexpr unsigned kSelectionSampleText = 200;
constexpr unsigned kStatementSampleText = 201;

// Every map entry the page changes: its ten combos, and the four keyword,
// comment, number and string backgrounds that a loaded file sets.
constexpr Entry kTouched[] = {
    {false, kText}, {false, kKeyword}, {false, kComment}, {false, kNumber}, {false, kString},
    {false, kTextSelection}, {false, kBackgroundCursorLine},
    {true, kText}, {true, kKeyword}, {true, kComment}, {true, kNumber}, {true, kString},
    {true, kTextSelection}, {true, kForegroundCursorLine},
};

// The pieces of the statement sample: text, colour entry, cell width in pixels.
struct Piece {
  const char* text;
  Entry colour;
  int width;
};
// Cells are drawn left to right in one row, each word in its item's foreground; the widths add up
// to 228 pixels, inside the 240-pixel sample frame.
constexpr Piece kStatement[] = {
    {"If ", {true, kKeyword}, 22}, {"I= ", {true, kText}, 20},     {"5 ", {true, kNumber}, 12},
    {"Then ", {true, kKeyword}, 40}, {"str=", {true, kText}, 35}, {"\"XYZ\"", {true, kString}, 49},
    {"'test", {true, kComment}, 50},
};

}  // namespace

CSubProfile3Dlg::CSubProfile3Dlg(ColourModel& colours, QWidget* parent)
    : QWidget(parent),
      colours_(colours),
      controls_{{{1012, {false, kText}}, {1005, {true, kText}}, {1006, {true, kKeyword}},
                 {1007, {true, kComment}}, {1008, {true, kNumber}}, {1010, {true, kString}},
                 {1004, {true, kTextSelection}}, {1009, {false, kTextSelection}},
                 {1014, {true, kForegroundCursorLine}}, {1015, {false, kBackgroundCursorLine}}}} {
  setObjectName(QStringLiteral("8605"));
  // All fourteen entries are recorded here, so the operator[] in RestoreColors always finds an
  // existing key.
  for (const Entry& e : kTouched) opened_[{e.foreground, e.item}] = MapEntry(e);

  LogFont sample;
  sample.lfFaceName = QStringLiteral("FixedSys");
  sample.lfHeight = -16;
  sample.lfWeight = 400;
  sample.lfCharSet = 1;
  // Both samples are drawn in this font, built by ToQFont from the LogFont fields above.
  sampleFont_ = ToQFont(sample);

  auto* layout = new QGridLayout(this);
  auto group = [this](const QString& title) {
    auto* g = new QGroupBox(title, this);
    new QGridLayout(g);
    return g;
  };
  QGroupBox* text = group(QStringLiteral("Text Colors"));
  QGroupBox* selection = group(QStringLiteral("Text Selection"));
  QGroupBox* cursor = group(QStringLiteral("Cursor Line"));
  const char* labels[] = {"Background :", "Text :", "Keyword :", "Comment :", "Number :",
                          "String :", "Foreground:", "Background :", "Foreground :", "Background :"};
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    // Controls 0 to 5 go in Text Colors, 6 and 7 in Text Selection, and 8 and 9 in Cursor Line.
    // Rows restart at 0 in each group, so control 7 lands in row 1 of Text Selection.
    QGroupBox* g = i < 6 ? text : i < 8 ? selection : cursor;
    const int row = static_cast<int>(i < 6 ? i : i < 8 ? i - 6 : i - 8);
    auto* grid = static_cast<QGridLayout*>(g->layout());
    auto* combo = new CColorComboBox(g);
    combo->setObjectName(QString::number(controls_[i].id));
    grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), g), row, 0);
    grid->addWidget(combo, row, 1);
    controls_[i].combo = combo;
    const Control& c = controls_[i];
    connect(combo, &QComboBox::currentIndexChanged, this, [this, c](int index) {
      // An index of -1 (no selection) leaves the map entry as it is.
      if (index < 0) return;
      MapEntry(c.entry) = index;
      // No sample shows the cursor line.
      if (c.entry.item == kForegroundCursorLine || c.entry.item == kBackgroundCursorLine) return;
      selectionSample_->update();
      textSample_->update();
    });
  }
  QGroupBox* samples = group(QStringLiteral("Sample"));
  selectionSample_ = new SampleFrame(1011, [this](QPainter& p, const QRect& r) { PaintSelectionSample(p, r); }, samples);
  textSample_ = new SampleFrame(1013, [this](QPainter& p, const QRect& r) { PaintTextSample(p, r); }, samples);
  selectionSample_->setFixedSize(240, 30);
  textSample_->setFixedSize(240, 30);
  static_cast<QGridLayout*>(samples->layout())->addWidget(selectionSample_, 0, 0);
  static_cast<QGridLayout*>(samples->layout())->addWidget(textSample_, 1, 0);

  layout->addWidget(text, 0, 0, 3, 1);
  layout->addWidget(selection, 0, 1);
  layout->addWidget(cursor, 1, 1);
  layout->addWidget(samples, 2, 1);
  Refresh();
}

CColorComboBox* CSubProfile3Dlg::Combo(int id) const {
  for (const Control& c : controls_)
    if (c.id == id) return c.combo;
  return nullptr;
}

std::int32_t& CSubProfile3Dlg::MapEntry(const Entry& e) {
  // Indexes the fg or bg map by item number; the returned reference lets callers read and assign
  // the entry in place.
  return (e.foreground ? colours_.fg : colours_.bg)[static_cast<std::int32_t>(e.item)];
}

// The map holds a palette index; PaletteColour turns it into the colour that is painted.
QColor CSubProfile3Dlg::SampleColour(const Entry& e) { return ToQColor(colours_.PaletteColour(MapEntry(e))); }

void CSubProfile3Dlg::Refresh() {
  for (const Control& c : controls_) {
    // Blocked so that setting a combo from the map does not run the lambda above, which would
    // write the index straight back and repaint both samples once per combo.
    const QSignalBlocker quiet(c.combo);
    const std::int32_t index = MapEntry(c.entry);
    // An index outside the palette shows no selection.
    c.combo->setCurrentIndex(index >= 0 && index < c.combo->count() ? index : -1);
  }
  selectionSample_->update();
  textSample_->update();
}

void CSubProfile3Dlg::PaintSelectionSample(QPainter& painter, const QRect& rect) {
  painter.fillRect(rect, SampleColour({false, kTextSelection}));
  painter.setFont(sampleFont_);
  painter.setPen(SampleColour({true, kTextSelection}));
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, LoadString(kSelectionSampleText));
}

void CSubProfile3Dlg::PaintTextSample(QPainter& painter, const QRect& rect) {
  const QColor background = SampleColour({false, kText});
  painter.fillRect(rect, background);
  painter.setFont(sampleFont_);
  // The line height comes from the bounding box of sample text 201 in the sample font, so all
  // cells share one height.
  const int lineHeight = painter.fontMetrics().boundingRect(LoadString(kStatementSampleText)).height();
  int x = rect.left();
  for (const Piece& p : kStatement) {
    // A cell never cuts its own text: the sample font may be wider than the widths were made for.
    const int width = std::max(p.width, painter.fontMetrics().horizontalAdvance(QString::fromUtf8(p.text)));
    // If "If " measures 27 pixels, its cell is 27 wide and the next cell starts 27 to the right;
    // if it measures 18, the cell stays 22.
    const QRect cell(x, rect.top(), width, lineHeight);
    painter.save();
    // The clip also stops at the frame, so a cell past the right edge of the sample is cut off
    // there; save and restore keep one cell's clip and pen from reaching the next.
    painter.setClipRect(cell.intersected(rect));
    painter.fillRect(cell, background);
    painter.setPen(SampleColour(p.colour));
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromUtf8(p.text));
    painter.restore();
    x += width;
  }
}

bool CSubProfile3Dlg::SaveSettings(const QString& file) {
  const CProfileStore store;
  // Using &= keeps writing after a failure; ok only reports that at least one write failed.
  bool ok = true;
  // Every text item's background is the text background.
  const std::int32_t textBackground = MapEntry({false, kText});
  for (unsigned item : {kText, kKeyword, kComment, kNumber, kString}) ok &= store.WriteBgColor(item, textBackground, file);
  ok &= store.WriteBgColor(kBackgroundCursorLine, MapEntry({false, kBackgroundCursorLine}), file);
  ok &= store.WriteBgColor(kTextSelection, MapEntry({false, kTextSelection}), file);
  for (unsigned item : {kText, kKeyword, kComment, kNumber, kString, kForegroundCursorLine, kTextSelection})
    ok &= store.WriteFgColor(item, MapEntry({true, item}), file);
  return ok;
}

void CSubProfile3Dlg::SetDefaults() {
  for (const Entry& e : kTouched) MapEntry(e) = DefaultColourIndex(e.foreground, e.item);
  Refresh();
}

void CSubProfile3Dlg::LoadSettings(const QString& file) {
  const CProfileStore store;
  for (const Entry& e : kTouched) {
    const QString section = QString::fromUtf8(e.foreground ? settings::kFgColor : settings::kBgColor);
    // The key is the string numbered by the item. A missing key yields -1, which takes the item's
    // default, and a stored -1 does the same.
    std::int32_t value = store.GetInt(section, LoadString(e.item), -1, file);
    if (value == -1) value = DefaultColourIndex(e.foreground, e.item);
    MapEntry(e) = value;
  }
  Refresh();
}

void CSubProfile3Dlg::RestoreColors() {
  // Only the fourteen kTouched entries go back; other entries of the maps keep their current
  // values.
  for (const Entry& e : kTouched) MapEntry(e) = opened_[{e.foreground, e.item}];
  Refresh();
}

}  // namespace studio
