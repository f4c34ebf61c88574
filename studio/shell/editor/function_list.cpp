/*
 * Lists the declaring lines of the active source, meaning lines that begin, after spaces or tabs,
 * with "sub", "function" or "event" in any case. Clicking a row moves the active view's caret to
 * that line. Refresh asks the activeView_ callback for the view on every call rather than holding
 * one. It scans the edit control's bytes in place, keeps the result in entries_, and stores each
 * entry's zero-based line in its row's UserRole data, which OnSelectEntry reads back.
 */
#include "function_list.h"

#include <QStyle>
#include <cstring>
#include <QVBoxLayout>

#include "brb_doc.h"
#include "brb_view.h"
#include "custom_edit_ctrl.h"

namespace editor {

namespace {

// The text after the last dot counts as the extension; with no dot the whole path does. So
// "main.BRB" and the empty path give true, while "a.bas" and "dir.v2/main" (extension "v2/main")
// give false.
bool ListsFunctions(const QString& path) {
  const int dot = static_cast<int>(path.lastIndexOf(QLatin1Char('.')));
  QString extension = dot < 0 ? path : path.mid(dot + 1);
  if (extension.isEmpty()) extension = QStringLiteral("brb");
  return extension.compare(QLatin1String("brb"), Qt::CaseInsensitive) == 0;
}

// The entry text of a declaring line, or an empty text.
QString DeclaringText(const QString& line) {
  // Cut to kMaxLineRead (1023) characters first, so a very long line costs no more than that.
  QString text = line.left(CFunctionListView::kMaxLineRead);
  while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
  int from = 0;
  while (from < text.size() && (text[from] == QLatin1Char(' ') || text[from] == QLatin1Char('\t'))) ++from;
  text = text.mid(from);
  // Only the first letters are tested, ignoring case: "SUB Main" and "Subtotal = 1" both give an
  // entry.
  if (text.startsWith(QLatin1String("sub"), Qt::CaseInsensitive) ||
      text.startsWith(QLatin1String("function"), Qt::CaseInsensitive) ||
      text.startsWith(QLatin1String("event"), Qt::CaseInsensitive)) {
    return text;
  }
  return {};
}

}  // namespace

QList<FunctionListEntry> ScanFunctionLines(const QString& path, const QStringList& lines) {
  QList<FunctionListEntry> entries;
  if (!ListsFunctions(path)) return entries;
  for (int i = 0; i < lines.size(); ++i) {
    // The index in `lines` is the entry's line number.
    if (QString text = DeclaringText(lines[i]); !text.isEmpty()) entries.append({text, i});
  }
  return entries;
}

QList<FunctionListEntry> ScanFunctionText(const QString& path, QByteArrayView text) {
  QList<FunctionListEntry> entries;
  if (!ListsFunctions(path)) return entries;
  qsizetype start = 0;
  for (int line = 0; start <= text.size(); ++line) {
    qsizetype end = text.indexOf('\n', start);
    if (end < 0) end = text.size();
    qsizetype first = start;
    while (first < end && (text[first] == ' ' || text[first] == '\t')) ++first;
    // Only a line whose first letter can begin one of the words is read as text.
    const char c = first < end ? text[first] : '\0';
    // Only a first byte of s, f or e in either case, or any byte of 0x80 or above, leads to the
    // UTF-8 decode; every other line is passed over without building a QString.
    if (c != '\0' && (std::strchr("sSfFeE", c) || static_cast<unsigned char>(c) >= 0x80)) {
      // The slice starts at `start`, not `first`, because DeclaringText strips the leading blanks
      // itself.
      const QString entry = DeclaringText(QString::fromUtf8(text.sliced(start, end - start)));
      if (!entry.isEmpty()) entries.append({entry, line});
    }
    // Steps past the line feed; after the last line `start` exceeds the size and the loop ends.
    start = end + 1;
  }
  return entries;
}

CFunctionListView::CFunctionListView(std::function<CbrbView*()> activeView, QWidget* parent)
    : QWidget(parent), activeView_(std::move(activeView)), toolBar_(new QToolBar(this)), list_(new QListWidget(this)) {
  setObjectName(QStringLiteral("CFunctionListView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setMovable(false);
  // The action is named by kRefreshCommand's number as text ("32818"), and the list is named
  // "1001"; both are found by those names.
  refresh_ = toolBar_->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Refresh Function List"));
  refresh_->setObjectName(QString::number(kRefreshCommand));
  refresh_->setToolTip(QStringLiteral("Refresh Function List"));
  refresh_->setStatusTip(QStringLiteral("Refresh function list"));
  connect(refresh_, &QAction::triggered, this, &CFunctionListView::Refresh);
  list_->setObjectName(QStringLiteral("1001"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // A single click already moves the caret, and a double-click runs the same handler again for the
  // same line.
  connect(list_, &QListWidget::itemClicked, this, &CFunctionListView::OnSelectEntry);
  connect(list_, &QListWidget::itemDoubleClicked, this, &CFunctionListView::OnSelectEntry);
  layout->addWidget(toolBar_);
  layout->addWidget(list_);
}

void CFunctionListView::Clear() {
  entries_.clear();
  list_->clear();
}

void CFunctionListView::Refresh() {
  CbrbView* view = activeView_ ? activeView_() : nullptr;
  // Cleared before the view check, so with no view or in print preview the list ends up empty.
  entries_.clear();
  if (view && !view->PrintPreviewActive()) {
    // A view without a document is scanned with an empty path, which ListsFunctions treats as a
    // .brb source.
    const QString path = view->Document() ? view->Document()->PathName() : QString();
    if (CCustomEditCtrl* control = view->EditControl()) {
      // The control's own bytes, read in place: no copy of a long text.
      entries_ = ScanFunctionText(path, control->TextInPlace());
    } else {
      // An empty line list always yields no entries.
      entries_ = ScanFunctionLines(path, {});
    }
  }
  list_->clear();
  for (const FunctionListEntry& entry : entries_) {
    // Constructed with list_ as parent, the item adds itself to the list, which owns it and
    // deletes it on clear.
    auto* item = new QListWidgetItem(entry.text, list_);
    item->setData(Qt::UserRole, entry.line);
    item->setToolTip(entry.text);
  }
}

void CFunctionListView::OnSelectEntry(QListWidgetItem* item) {
  // The view is fetched again at the click, so the row's line is applied to whichever view is
  // active now.
  CbrbView* view = activeView_ ? activeView_() : nullptr;
  if (!view || !item) return;
  const int line = item->data(Qt::UserRole).toInt();
  if (CCustomEditCtrl* control = view->EditControl()) {
    // Entry lines count from 0 and one is added for GoToLine, so the first line of the text is
    // passed as 1.
    view->GoToLine(line + 1);
    control->setFocus();
  }
  // Repaints the view even when it has no edit control.
  view->update();
}

}  // namespace editor
