// The completion list that opens below the caret after "<peripheral>." is typed.
#pragma once
#include <QListWidget>

#include "completion_lists.h"

namespace editor {

class CCustomEditCtrl;

class CompletionPopup : public QListWidget {
  Q_OBJECT
 public:
  static constexpr int kVisibleItems = 10;

  // The entries are sorted by name; the anchor is where the typed word begins.
  CompletionPopup(CCustomEditCtrl& control, const QList<CompletionRecord>& records, int anchor);
  // Shows the list below the caret's line (above it when there is no room) and selects the typed item.
  void Open();
  // Selects the first entry that begins with the typed word, or marks the best partial match.
  void SelectTypedItem();
  // Replaces the typed word by the selected entry.
  void InsertSelectedItem();
  int Anchor() const { return anchor_; }
  // A key of the editor while the list is open. The keyboard stays with the
  // editor (the list grabs nothing), so no key is lost as the list closes.
  void HandleKey(QKeyEvent* e);
  // True while the list hands a key on to the editor.
  bool PassingKey() const { return passingKey_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override { HandleKey(e); }

 private:
  QString TypedWord(int* end) const;
  void PassToEditor(QKeyEvent* e);
  bool CaretStillInWord() const;

  CCustomEditCtrl& control_;
  int anchor_;
  int line_;
  bool passingKey_ = false;
};

}  // namespace editor
