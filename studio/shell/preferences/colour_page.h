// The Colors page of the preferences: the palette colours of the editor's
// text items, edited straight in the colour maps, with two painted samples.
#pragma once
#include <QWidget>
#include <array>
#include <map>
#include <utility>

#include "settings/colour_model.h"

namespace studio {

class CColorComboBox;
class SampleFrame;

class CSubProfile3Dlg : public QWidget {
  Q_OBJECT
 public:
  CSubProfile3Dlg(ColourModel& colours, QWidget* parent = nullptr);

  // False when a value could not be written.
  bool SaveSettings(const QString& file = {});
  void LoadSettings(const QString& file);
  void SetDefaults();
  // Puts back the colours the maps held when the page opened.
  void RestoreColors();

  // The combo of a control number, for tests.
  CColorComboBox* Combo(int id) const;

  // An edited map entry: background or foreground of an item.
  struct Entry {
    bool foreground;
    unsigned item;
  };

 private:
  struct Control {
    int id;
    Entry entry;
    CColorComboBox* combo = nullptr;
  };

  std::int32_t& MapEntry(const Entry& e);
  QColor SampleColour(const Entry& e);
  void Refresh();
  void PaintSelectionSample(QPainter& painter, const QRect& rect);
  void PaintTextSample(QPainter& painter, const QRect& rect);

  ColourModel& colours_;
  std::array<Control, 10> controls_;
  std::map<std::pair<bool, unsigned>, std::int32_t> opened_;
  QFont sampleFont_;
  SampleFrame* selectionSample_;
  SampleFrame* textSample_;
};

}  // namespace studio
