// A file manager's part in a drop, for desktop tests: a small window that,
// when pressed, drags the files named on its command line to wherever the
// pointer goes (an XDND source), and says on its output what became of it:
// "dragging" once the drag runs, "action N" each time the window under the
// pointer answers with another action (0: refused), "dropped N" at the end.
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

void Say(const char* what, int action = -1) {
  if (action < 0) std::printf("%s\n", what);
  else std::printf("%s %d\n", what, action);
  std::fflush(stdout);
}

class DragSource : public QWidget {
 public:
  explicit DragSource(QList<QUrl> files) : files_(std::move(files)) {
    setWindowTitle(QStringLiteral("Drag Source"));
    resize(160, 120);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls(files_);
    drag->setMimeData(data);
    connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) { Say("action", action); });
    Say("dragging");
    Say("dropped", drag->exec(Qt::CopyAction));
    // The window that took the drop reads the files' names from here after
    // the drop: the program stays until it is ended, out of the next drag's way.
    hide();
  }

 private:
  QList<QUrl> files_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QList<QUrl> files;
  for (int i = 1; i < argc; ++i) files << QUrl::fromLocalFile(QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath());
  DragSource source(files);
  source.show();
  return QApplication::exec();
}
