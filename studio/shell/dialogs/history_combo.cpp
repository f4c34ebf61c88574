/*
 * Keeps the entries of an editable combo box in the profile store under numbered keys, plus one
 * key for the current text. LoadHistory records the section and prefix that SaveHistory, AddToTop
 * and ClearHistory use afterwards. Until then, AddToTop only appends, and the other two store
 * nothing. Enter is turned into the Entered signal, whether keyPressEvent or the edit field's
 * filter catches it, and is not passed on.
 */
#include "dialogs/history_combo.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "settings/profile_store.h"

namespace studio {
namespace {
QString TrimSpaces(const QString& text) {
  qsizetype start = 0, end = text.size();
  while (start < end && text[start] == u' ') ++start;
  while (end > start && text[end - 1] == u' ') --end;
  return text.mid(start, end - start);
}

bool IsEnter(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}
}  // namespace

CHistoryComboEx::CHistoryComboEx(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // NoInsert stops the box from adding typed text by itself, leaving AddToTop to decide the order.
  setInsertPolicy(QComboBox::NoInsert);
  // The edit field hands its focus to the box, so typed keys reach the box
  // first, which passes them on to the field without its event filters. A key
  // sent to the field itself comes through the filter instead.
  lineEdit()->installEventFilter(this);
}

bool CHistoryComboEx::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && IsEnter(event)) {
    emit Entered();
    return true;
  }
  return QComboBox::eventFilter(watched, event);
}

void CHistoryComboEx::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event)) {
    event->accept();
    emit Entered();
    return;
  }
  QComboBox::keyPressEvent(event);
}

QString CHistoryComboEx::CurrentTextName() const {
  if (!currentNameOverride_.isEmpty()) return currentNameOverride_;
  // The current text is stored under the prefix itself: "Find" for entries "Find0", "Find1" and so
  // on. With no prefix it is stored under "Last".
  return prefix_.isEmpty() ? QStringLiteral("Last") : prefix_;
}

QString CHistoryComboEx::LoadHistory(const QString& prefix, const QString& section) {
  // An early return leaves the earlier section and prefix in place.
  if (section.isEmpty() || prefix.isEmpty()) return QString();
  section_ = section;
  prefix_ = prefix;
  currentNameOverride_.clear();
  saveCurrentText_ = true;
  const CProfileStore store;
  // Keys are read from 0 upward until the first empty one, so a gap ends the history.
  for (int n = 0;; ++n) {
    const QString entry = store.GetString(section_, prefix_ + QString::number(n));
    if (entry.isEmpty()) break;
    // Without keepOrder_, each entry goes to the top, which reverses the stored order: Find0 ends
    // up last.
    insertItem(keepOrder_ ? n : 0, entry);
  }
  const QString current = store.GetString(section_, CurrentTextName());
  if (!current.isEmpty()) {
    // A stored current text that is not in the list still shows in the edit field.
    const int found = findText(current, Qt::MatchFixedString);
    if (found >= 0) setCurrentIndex(found);
    else if (isEditable()) setEditText(current);
  }
  return current;
}

void CHistoryComboEx::SaveHistory() {
  if (section_.isEmpty()) return;
  const QString typed = currentText().trimmed();
  // Saving first moves the typed text to the top, so stored entry 0 is always the one used last.
  if (!typed.isEmpty()) AddToTop(typed);
  const CProfileStore store;
  // Because the test is i <= limit_, limit_ + 1 entries are written: with the default of 10, keys
  // 0 through 10.
  for (int i = 0; i < count() && i <= limit_; ++i) store.WriteString(section_, prefix_ + QString::number(i), itemText(i));
  if (saveCurrentText_) store.WriteString(section_, CurrentTextName(), currentText());
}

int CHistoryComboEx::AddToTop(const QString& item) {
  if (section_.isEmpty() || prefix_.isEmpty()) {
    addItem(item);
    return count() - 1;
  }
  // Only spaces are trimmed here, while SaveHistory's trimmed() also strips tabs and newlines.
  const QString text = TrimSpaces(item);
  insertItem(0, text);
  // The loop starts at 1 to skip the new text at 0. Only the first older duplicate, compared
  // ignoring case, is removed.
  for (int i = 1; i < count(); ++i) {
    if (itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
      removeItem(i);
      break;
    }
  }
  setCurrentIndex(0);
  return 0;
}

void CHistoryComboEx::ClearHistory(bool deleteStored) {
  clear();
  if (!deleteStored || section_.isEmpty()) return;
  const CProfileStore store;
  // Writes nullopt to keys 0 through limit_ and to the current-text key. Keys above limit_ are not
  // touched.
  for (int i = 0; i <= limit_; ++i) store.WriteString(section_, prefix_ + QString::number(i), std::nullopt);
  store.WriteString(section_, CurrentTextName(), std::nullopt);
}

}  // namespace studio
