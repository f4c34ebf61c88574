// The function list pane: the subs, functions and events of the active
// source, one row per declaring line; a click puts the caret on that line.
#pragma once
#include <QByteArrayView>
#include <QListWidget>
#include <QToolBar>
#include <functional>

namespace editor {

class CbrbView;

struct FunctionListEntry {
  QString text;  // the line without its leading blanks
  int line = 0;  // counted from 0
};

// The declaring lines of a document's text; only ".brb" documents (or
// untitled ones) have any.
QList<FunctionListEntry> ScanFunctionLines(const QString& path, const QStringList& lines);
// The same for a whole text in UTF-8, lines ending in line feeds.
QList<FunctionListEntry> ScanFunctionText(const QString& path, QByteArrayView text);

class CFunctionListView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRefreshCommand = 32818;
  static constexpr int kMaxLineRead = 1023;

  // `activeView` gives the view of the active window, or null.
  explicit CFunctionListView(std::function<CbrbView*()> activeView, QWidget* parent = nullptr);

  // Rebuilds the rows from the active view's document; empty in print preview.
  void Refresh();
  void Clear();
  QListWidget* List() const { return list_; }
  QAction* RefreshAction() const { return refresh_; }

 private:
  void OnSelectEntry(QListWidgetItem* item);

  std::function<CbrbView*()> activeView_;
  QToolBar* toolBar_;
  QAction* refresh_;
  QListWidget* list_;
  QList<FunctionListEntry> entries_;
};

}  // namespace editor
