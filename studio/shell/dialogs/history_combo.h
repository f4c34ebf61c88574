// CHistoryComboEx: an editable combo box whose entries are a history kept in
// the user's settings (entries prefix0, prefix1, ... and the current text).
#pragma once
#include <QComboBox>

namespace studio {

class CHistoryComboEx : public QComboBox {
  Q_OBJECT
 public:
  explicit CHistoryComboEx(QWidget* parent = nullptr);

  // Loads the stored history; returns the stored current text.
  QString LoadHistory(const QString& prefix, const QString& section);
  void SaveHistory();
  // Puts a text at the top, dropping an older entry equal to it; returns its index.
  int AddToTop(const QString& item);
  void ClearHistory(bool deleteStored);

  void SetLimit(int limit) { limit_ = limit; }
  void SetKeepOrder(bool keep) { keepOrder_ = keep; }

 signals:
  // Enter was pressed in the edit field.
  void Entered();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString CurrentTextName() const;

  QString section_;
  QString prefix_;
  QString currentNameOverride_;
  bool saveCurrentText_ = true;
  int limit_ = 10;
  bool keepOrder_ = false;
};

}  // namespace studio
