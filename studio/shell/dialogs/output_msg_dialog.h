// COutputMsgDlg: the list of output lines inside the output pane. A double
// click on a compiler error line asks for its source line to be opened.
#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QListWidget;

namespace studio {

struct SourceLine {
  QString path;
  int line = 0;
};

// The path and line of a compiler error line ("Error <path> <line> : text");
// a path of `knownSources` that the line names is read whole.
std::optional<SourceLine> ParseToolErrorLine(const QString& text, const QStringList& knownSources = {});

class COutputMsgDlg : public QWidget {
  Q_OBJECT
 public:
  explicit COutputMsgDlg(QWidget* parent = nullptr);
  QListWidget* List() const { return list_; }

  // The error lines of the last tool run, the sources of that build, and
  // whether a path is one of them; supplied by the main frame.
  std::function<QStringList()> toolErrorLines;
  std::function<QStringList()> buildSources;
  std::function<bool(const QString&)> isBuildSource;

  void OnDblClkMessage();

 signals:
  void OpenSourceLine(const QString& path, int line);

 private:
  QListWidget* list_;
};

}  // namespace studio
