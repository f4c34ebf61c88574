// The Fonts page of the preferences: the editor's fixed-pitch face, its size
// and a sample.
#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "settings/log_font.h"

class QListWidget;

namespace studio {

class SampleFrame;

// One enumerated face: its description and names.
struct EnumeratedFont {
  LogFont logFont;
  QString fullName;
  QString style;
  QString script;
};

inline constexpr std::uint8_t kSymbolCharSet = 2;
inline constexpr std::uint8_t kVariablePitch = 2;

// The faces of the system's font database.
std::vector<EnumeratedFont> EnumerateSystemFonts();
// Whether an enumerated face goes into a face list that holds `listed`:
// no at-sign faces, no repeats, no symbol sets, fixed pitch only.
bool AcceptFace(const EnumeratedFont& font, const QStringList& listed);
// The sizes offered for a face.
QStringList SizesForFace(const QString& face);

class CSubProfile2Dlg : public QWidget {
  Q_OBJECT
 public:
  // `applyFont` hands a saved font to the frame and its open editors.
  CSubProfile2Dlg(const LogFont& editorFont, std::function<void(const LogFont&)> applyFont,
                  const std::vector<EnumeratedFont>& fonts, int pixelsPerInch, QWidget* parent = nullptr);

  // False when a value could not be written.
  bool SaveSettings(const QString& file = {});
  void LoadSettings(const QString& file);
  void SetDefaults();

  const LogFont& Font() const { return logFont_; }
  QListWidget* FaceList() const { return faces_; }
  QListWidget* SizeList() const { return sizes_; }

 private:
  void FillSizeList(const QString& face);
  void SelectFaceFromList();
  void ApplySelectedSize();
  // Shows the face and the size of the font being edited (the first size when its own is not listed).
  void ShowEditedFont();
  // The sizes of the face selected in the list, `points` selected (the first when not offered).
  void ShowSizesOfListedFace(std::int32_t points);
  void PaintSample(QPainter& painter, const QRect& rect);

  LogFont logFont_;
  std::function<void(const LogFont&)> applyFont_;
  std::vector<EnumeratedFont> fonts_;
  int pixelsPerInch_;
  QListWidget* faces_;
  QListWidget* sizes_;
  SampleFrame* sample_;
};

}  // namespace studio
