// The saves of the IDE and of the motion editor, run by the two-user test as
// the victim without a display: each prints what the program would show.
//   two_users_saves ide <source.brb> <target>   the IDE opens the source, Save As <target>
//   two_users_saves frame <target.ftxt|.frm>    the motion editor's PC Save of a frame
// Exit status 0 when the save wrote the file, 1 when it did not, 2 on misuse.
#include <QApplication>
#include <QMdiArea>
#include <cstdio>

#include "brb_doc.h"
#include "fake_services.h"
#include "frames/frame_file.h"
#include "source_doc_template.h"

namespace {

int SaveSourceAs(const QString& source, const QString& target) {
  editor::testing::FakeServices fake;
  QMdiArea area;
  editor::SourceDocTemplate docs(fake.services, &area);
  editor::CbrbDoc* doc = docs.OpenDocumentFile(source);
  if (!doc) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(source));
    return 2;
  }
  fake.prompts.saveNames << target;
  doc->OnFileSaveAs();
  for (const auto& shown : fake.prompts.messages) std::printf("%s\n", qPrintable(shown.text));
  return doc->PathName() == target ? 0 : 1;
}

int SaveFrame(const QString& target) {
  motion::FrameModel model;
  model.rows[0][0] = {1, 1700, motion::kModeTime, 0, 250};
  const motion::FrameFileStatus status = motion::WriteFrameFile(target, model);
  if (status == motion::FrameFileStatus::kOk) return 0;
  std::printf("%s\n", qPrintable(motion::FrameFileMessage(status, target)));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() == 4 && args[1] == "ide") return SaveSourceAs(args[2], args[3]);
  if (args.size() == 3 && args[1] == "frame") return SaveFrame(args[2]);
  std::fputs("usage: two_users_saves ide <source.brb> <target> | frame <target>\n", stderr);
  return 2;
}
