// Files dropped on the IDE open as documents wherever they land: on the
// frame, its tool bars and panes (docked or floating), and on a document's
// text. The drop is taken before the widget under the pointer sees it, so
// an editor does not insert the files' names and a list does not refuse them.
#pragma once
#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

namespace studio {

class FileDrops : public QObject {
 public:
  // Watches every drop of the application for `frame`'s windows; `open` gets the files.
  FileDrops(QWidget& frame, std::function<void(const QStringList&)> open);
  ~FileDrops() override;

  // The local files a drag carries; empty when it carries none.
  static QStringList LocalFiles(const QMimeData* data);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool OnFrame(const QWidget* widget) const;
  QWidget& frame_;
  std::function<void(const QStringList&)> open_;
};

}  // namespace studio
