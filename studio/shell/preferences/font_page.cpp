/*
 * Fills the Fonts page from the system's faces and keeps logFont_, the font being edited, in step
 * with a face list and a size list. The constructor filters the enumerated faces through
 * AcceptFace, shows them sorted, and selects the edited font through ShowEditedFont. Choosing a
 * face copies that face's enumerated description into logFont_ and refills the sizes from
 * SizesForFace, while choosing a size rewrites only the height. Programmatic selections block the
 * lists' signals, so only the user's clicks reach the handlers, and SaveSettings reads both lists
 * once more before writing and handing the font to applyFont_.
 */
#include "preferences/font_page.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "common/string_table.h"
#include "preferences/sample_frame.h"
#include "settings/profile_store.h"

namespace studio {
namespace {

constexpr unsigned kSampleText = 199;

QString Id(int id) { return QString::number(id); }

// The first row whose text begins with `prefix` (without regard to case), else 0.
int RowBeginningWith(const QListWidget* list, const QString& prefix) {
  // The first match in the list's sorted order wins; no match gives row 0, so a face the system
  // lacks still selects something when the list is not empty.
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().startsWith(prefix, Qt::CaseInsensitive)) return i;
  return 0;
}

void SelectRow(QListWidget* list, int row) {
  // Blocking signals keeps this selection from running the currentRowChanged handlers; an empty
  // list gets -1, meaning no current row.
  const QSignalBlocker quiet(list);
  list->setCurrentRow(list->count() > 0 ? row : -1);
}

}  // namespace

std::vector<EnumeratedFont> EnumerateSystemFonts() {
  std::vector<EnumeratedFont> fonts;
  // Every family becomes one entry with the same height of -16 and weight 400; only the face name,
  // character set and pitch differ.
  for (const QString& family : QFontDatabase::families()) {
    EnumeratedFont f;
    f.logFont.lfFaceName = family.left(LogFont::kFaceNameMax);
    f.logFont.lfHeight = -16;
    f.logFont.lfWeight = 400;
    // A family counts as symbol when Qt lists the Symbol writing system for it; it then gets
    // kSymbolCharSet, which AcceptFace rejects.
    const bool symbol = QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol);
    f.logFont.lfCharSet = symbol ? kSymbolCharSet : 0;
    f.logFont.lfOutPrecision = 3;   // outline font
    f.logFont.lfClipPrecision = 2;
    f.logFont.lfQuality = 1;
    // Fixed pitch with the modern family, or variable pitch with the swiss one.
    f.logFont.lfPitchAndFamily = QFontDatabase::isFixedPitch(family) ? 0x31 : 0x22;
    f.fullName = family;
    f.style = QStringLiteral("Regular");
    f.script = symbol ? QStringLiteral("Symbol") : QStringLiteral("Western");
    fonts.push_back(f);
  }
  return fonts;
}

bool AcceptFace(const EnumeratedFont& font, const QStringList& listed) {
  const QString& face = font.logFont.lfFaceName;
  // Faces starting with '@' and names already listed, compared without case, are refused, so the
  // first enumerated entry of a name is the one kept.
  if (face.startsWith(u'@') || listed.contains(face, Qt::CaseInsensitive)) return false;
  // With kVariablePitch at 2, the fixed-pitch value 0x31 gives 0x31 & 2 = 0 and passes, while 0x22
  // & 2 = 2 fails.
  return font.logFont.lfCharSet != kSymbolCharSet && (font.logFont.lfPitchAndFamily & kVariablePitch) == 0;
}

QStringList SizesForFace(const QString& face) {
  // Names match whole and without case; only the "WST_" check looks at a prefix.
  auto is = [&face](const char* name) { return face.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
  if (is("Fixedsys")) return {QStringLiteral("12")};
  if (is("Terminal")) return {"4", "6", "9", "12", "14", "15"};
  if (is("Courier")) return {"10", "12", "15"};
  if (face.left(4).compare(QLatin1String("WST_"), Qt::CaseInsensitive) == 0) return {"9", "18"};
  // Every other face gets these sixteen sizes, in ascending order.
  return {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"};
}

CSubProfile2Dlg::CSubProfile2Dlg(const LogFont& editorFont, std::function<void(const LogFont&)> applyFont,
                                 const std::vector<EnumeratedFont>& fonts, int pixelsPerInch, QWidget* parent)
    : QWidget(parent), logFont_(editorFont), applyFont_(std::move(applyFont)), pixelsPerInch_(pixelsPerInch) {
  setObjectName(Id(141));
  auto* layout = new QGridLayout(this);
  auto* faceLabel = new QLabel(QStringLiteral("&Font:"), this);
  faceLabel->setObjectName(Id(1088));
  auto* sizeLabel = new QLabel(QStringLiteral("&Size:"), this);
  sizeLabel->setObjectName(Id(1090));
  faces_ = new QListWidget(this);
  faces_->setObjectName(Id(1136));
  sizes_ = new QListWidget(this);
  sizes_->setObjectName(Id(1138));
  sizes_->setMaximumWidth(80);
  faceLabel->setBuddy(faces_);
  sizeLabel->setBuddy(sizes_);
  auto* group = new QGroupBox(QStringLiteral("Sample"), this);
  group->setObjectName(Id(1073));
  auto* groupLayout = new QVBoxLayout(group);
  sample_ = new SampleFrame(1011, [this](QPainter& p, const QRect& r) { PaintSample(p, r); }, group);
  sample_->setFrameShape(QFrame::NoFrame);
  sample_->setMinimumHeight(60);
  groupLayout->addWidget(sample_);
  layout->addWidget(faceLabel, 0, 0);
  layout->addWidget(sizeLabel, 0, 1);
  layout->addWidget(faces_, 1, 0);
  layout->addWidget(sizes_, 1, 1);
  layout->addWidget(group, 2, 0, 1, 2);

  // listed grows as faces pass, so AcceptFace drops later repeats; fonts_ keeps enumeration order
  // while the display is sorted, which is why SelectFaceFromList looks faces up by name.
  QStringList listed;
  for (const EnumeratedFont& f : fonts) {
    if (!AcceptFace(f, listed)) continue;
    listed << f.logFont.lfFaceName;
    fonts_.push_back(f);
  }
  std::sort(listed.begin(), listed.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  faces_->addItems(listed);

  // Runs before the handlers are connected and with signals blocked, so filling the lists does not
  // trigger a face or size change.
  ShowEditedFont();

  connect(faces_, &QListWidget::currentRowChanged, this, [this] {
    // Another face keeps the size chosen, where the face offers it.
    const std::int32_t points = -PointSizeOfHeight(logFont_.lfHeight, pixelsPerInch_);
    SelectFaceFromList();
    ShowSizesOfListedFace(points);
    ApplySelectedSize();
  });
  connect(sizes_, &QListWidget::currentRowChanged, this, [this] {
    ApplySelectedSize();
    sample_->update();
  });
}

void CSubProfile2Dlg::FillSizeList(const QString& face) {
  const QSignalBlocker quiet(sizes_);
  // With signals blocked, the clear and refill raise no currentRowChanged, which would otherwise
  // apply a size in the middle of the update.
  sizes_->clear();
  sizes_->addItems(SizesForFace(face));
}

void CSubProfile2Dlg::SelectFaceFromList() {
  if (!faces_->currentItem()) return;
  const QString face = faces_->currentItem()->text();
  // A listed name with no fonts_ entry leaves logFont_ unchanged; a face that is found replaces
  // every field, size included, until ApplySelectedSize runs.
  for (const EnumeratedFont& f : fonts_) {
    if (f.logFont.lfFaceName.compare(face, Qt::CaseInsensitive) == 0) {
      logFont_ = f.logFont;
      return;
    }
  }
}

void CSubProfile2Dlg::ApplySelectedSize() {
  if (!sizes_->currentItem()) return;
  // The list's text is a point count; HeightOfPointSize turns it into a height for pixelsPerInch_,
  // and the width is reset to 0 along with it.
  logFont_.lfHeight = HeightOfPointSize(sizes_->currentItem()->text().toInt(), pixelsPerInch_);
  logFont_.lfWidth = 0;
}

void CSubProfile2Dlg::ShowEditedFont() {
  SelectRow(faces_, RowBeginningWith(faces_, logFont_.lfFaceName));
  // Taken before any replacement below, which would otherwise reset the height.
  const std::int32_t points = -PointSizeOfHeight(logFont_.lfHeight, pixelsPerInch_);
  // A face the system lacks shows as the list's first: the sample and the sizes are that face's.
  if (faces_->currentItem() && faces_->currentItem()->text().compare(logFont_.lfFaceName, Qt::CaseInsensitive) != 0) {
    // For a missing face the listed face's description is taken, but the stored height is put back
    // so the old size can still be selected.
    const std::int32_t height = logFont_.lfHeight;
    SelectFaceFromList();
    logFont_.lfHeight = height;
  }
  ShowSizesOfListedFace(points);
}

void CSubProfile2Dlg::ShowSizesOfListedFace(std::int32_t points) {
  // With no face selected, as with an empty list, the edited font's own name picks the sizes.
  FillSizeList(faces_->currentItem() ? faces_->currentItem()->text() : logFont_.lfFaceName);
  const auto found = sizes_->findItems(QString::number(points), Qt::MatchExactly);
  // A size the face does not offer selects row 0, the face's first and smallest size.
  SelectRow(sizes_, found.isEmpty() ? 0 : sizes_->row(found.first()));
  sample_->update();
}

void CSubProfile2Dlg::PaintSample(QPainter& painter, const QRect& rect) {
  painter.setFont(ToQFont(logFont_, pixelsPerInch_));
  // Draws a string-table text, centred on one line, in the font being edited.
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, LoadString(kSampleText));
}

bool CSubProfile2Dlg::SaveSettings(const QString& file) {
  // Both lists are read again here, so whatever they show is what gets written, even if no handler
  // ran.
  SelectFaceFromList();
  ApplySelectedSize();
  const bool ok = CProfileStore().WriteFont(1, logFont_, file);
  // Runs whether or not the write succeeded, and also when saving to a settings file, so the open
  // editors take the font either way.
  if (applyFont_) applyFont_(logFont_);
  return ok;
}

void CSubProfile2Dlg::SetDefaults() {
  logFont_ = LogFont{};
  // If FixedSys is not in the face list, ShowEditedFont selects the first listed face and keeps
  // this height.
  logFont_.lfFaceName = QStringLiteral("FixedSys");
  logFont_.lfHeight = -16;
  logFont_.lfWeight = 400;
  logFont_.lfCharSet = 1;
  ShowEditedFont();
}

void CSubProfile2Dlg::LoadSettings(const QString& file) {
  // The loaded size is shown too, so that saving again writes back what was loaded.
  logFont_ = CProfileStore().GetFont(1, file);
  // Only the page changes here; nothing is stored or applied until SaveSettings.
  ShowEditedFont();
}

}  // namespace studio
