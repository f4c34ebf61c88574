// A program folder of the test's own, and helpers that act on the editor's dialogs.
#pragma once
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <ostream>
#include <string>

#include "platform_qt/recording_prompts.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

class QWidget;

namespace motion::test {

// A fresh program folder for the editor for the life of the object; the
// resource pack and the prompts go back to their defaults afterwards.
class ProgramFolderFixture {
 public:
  ProgramFolderFixture();
  ~ProgramFolderFixture();
  QString Path(const QString& relative = {}) const;
  // The shipped kit pictures, in the BMP folder.
  void AddPictures();
  // The resource pack beside the program, installed for the run.
  void AddPack();
  // The servo manager images and their debug information, as the build made them, in Lib.
  void AddServoLib();
  void WriteFile(const QString& relative, const QByteArray& bytes);
  QByteArray ReadFile(const QString& relative) const;

  plat::qt::test::ScopedPrompts prompts;

 private:
  QTemporaryDir dir_;
};

// A user's choice of `text` in a drop-down list.
void Choose(QWidget* dialog, const QString& list, const QString& text);
// The editor's wait boxes (dialogs 145 and 153): modal while their command
// runs, but nothing a user answers.
bool IsWaitBox(const QWidget* widget);
// Runs `answer` on the next modal dialog that comes up (within 10 s) while
// the caller's own modal loop runs; wait boxes are passed over.
void AnswerNextModal(std::function<void(QWidget*)> answer);
// Saves a picture of `widget` under the shots folder.
void SaveShot(QWidget* widget, const QString& name);

// A file's bytes (empty when it cannot be read), and a file written whole.
QByteArray ReadBytes(const QString& path);
bool WriteBytes(const QString& path, const QByteArray& bytes);
// A text file such as the simulated board's log, whole.
std::string ReadText(const std::string& path);
// How often `what` stands in `text`.
int CountOf(const std::string& text, const std::string& what);

}  // namespace motion::test
