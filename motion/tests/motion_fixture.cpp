/*
 * Implements the test helpers: ProgramFolderFixture points the editor's program folder at a
 * temporary directory for its lifetime and copies pictures, the resource pack or servo manager
 * images into it from paths fixed at build time. The free functions drive drop-down lists, answer
 * modal dialogs from a polling timer, save screenshots and read or write whole files.
 */
#include "motion_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QTimer>
#include <memory>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/motion_paths.h"
#include "common/resource_pack.h"

namespace motion::test {

ProgramFolderFixture::ProgramFolderFixture() { SetProgramFolder(dir_.path()); }

// The body runs before the members are destroyed, so the pack and the program folder are reset
// while the temporary directory still exists.
ProgramFolderFixture::~ProgramFolderFixture() {
  RemoveResourcePack();
  SetProgramFolder({});
}

QString ProgramFolderFixture::Path(const QString& relative) const { return dir_.filePath(relative); }

void ProgramFolderFixture::AddPictures() {
  QDir().mkpath(Path("BMP"));
  const QDir source(QString::fromUtf8(MOTION_DATA) + QStringLiteral("/BMP"));
  for (const QString& name : source.entryList({"*.bmp"}, QDir::Files))
    QFile::copy(source.filePath(name), Path("BMP/" + name));
}

void ProgramFolderFixture::AddPack() {
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(MOTION_PACK), Path("KinemoraIII.rcc")));
}

void ProgramFolderFixture::AddServoLib() {
  QDir().mkpath(Path("Lib"));
  const QDir source(QString::fromUtf8(STAGE_DIR) + QStringLiteral("/Lib"));
  const QStringList names = source.entryList({"ServoUI*", "ServoStop*", "debug.tmp"}, QDir::Files);
  ASSERT_FALSE(names.isEmpty()) << "no servo manager images in " << STAGE_DIR << "/Lib";
  for (const QString& name : names) QFile::copy(source.filePath(name), Path("Lib/" + name));
}

void ProgramFolderFixture::WriteFile(const QString& relative, const QByteArray& bytes) {
  QFile f(Path(relative));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray ProgramFolderFixture::ReadFile(const QString& relative) const {
  QFile f(Path(relative));
  // A missing file and an empty one both give an empty array.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void Choose(QWidget* dialog, const QString& list, const QString& text) {
  auto* box = dialog->findChild<QComboBox*>(list);
  ASSERT_NE(box, nullptr) << list.toStdString();
  // A list that is greyed out takes no choice from a user.
  ASSERT_TRUE(box->isEnabled()) << list.toStdString() << " is disabled";
  const int at = box->findText(text, Qt::MatchExactly);
  ASSERT_GE(at, 0) << text.toStdString() << " not in " << list.toStdString();
  box->setCurrentIndex(at);
  // setCurrentIndex does not emit activated, which Qt raises only for a user's pick, so it is
  // emitted here to reach the dialog's handlers.
  emit box->activated(at);
}

bool IsWaitBox(const QWidget* widget) {
  return widget && (widget->objectName() == QLatin1String("145") || widget->objectName() == QLatin1String("153"));
}

void AnswerNextModal(std::function<void(QWidget*)> answer) {
  // With no parent, the timer outlives this call while the caller's modal loop runs; it frees
  // itself by deleteLater, since it stops inside its own slot.
  auto* timer = new QTimer;
  // Every tick shares this deadline, so the 10 s run from this call.
  auto deadline = std::make_shared<QDeadlineTimer>(10000);
  QObject::connect(timer, &QTimer::timeout, [timer, deadline, answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && !IsWaitBox(modal)) {
      timer->stop();
      timer->deleteLater();
      answer(modal);
    } else if (deadline->hasExpired()) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal dialog came up";
    }
  });
  timer->start(2);
}

void SaveShot(QWidget* widget, const QString& name) {
  QDir().mkpath(QString::fromUtf8(MOTION_SHOTS));
  EXPECT_TRUE(widget->grab().save(QString::fromUtf8(MOTION_SHOTS) + QStringLiteral("/") + name));
}

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

std::string ReadText(const std::string& path) {
  return ReadBytes(QString::fromStdString(path)).toStdString();
}

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  // Matches are counted without overlap, each search starting past the last match: "aaaa" with
  // "aa" finds 0, then 2, then nothing, which gives 2.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

}  // namespace motion::test
