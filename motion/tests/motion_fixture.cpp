#include "motion_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/motion_paths.h"
#include "common/resource_pack.h"

namespace motion::test {

ProgramFolderFixture::ProgramFolderFixture() { SetProgramFolder(dir_.path()); }

ProgramFolderFixture::~ProgramFolderFixture() {
  RemoveResourcePack();
  SetProgramFolder({});
}

QString ProgramFolderFixture::Path(const QString& relative) const { return dir_.filePath(relative); }

void ProgramFolderFixture::AddPictures() {
  QDir().mkpath(Path("BMP"));
  const QDir source(QStringLiteral(MOTION_DATA "/BMP"));
  for (const QString& name : source.entryList({"*.bmp"}, QDir::Files))
    QFile::copy(source.filePath(name), Path("BMP/" + name));
}

void ProgramFolderFixture::AddPack() {
  ASSERT_TRUE(QFile::copy(QStringLiteral(MOTION_PACK), Path("KinemoraIII.rcc")));
}

void ProgramFolderFixture::WriteFile(const QString& relative, const QByteArray& bytes) {
  QFile f(Path(relative));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray ProgramFolderFixture::ReadFile(const QString& relative) const {
  QFile f(Path(relative));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void Choose(QWidget* dialog, const QString& list, const QString& text) {
  auto* box = dialog->findChild<QComboBox*>(list);
  ASSERT_NE(box, nullptr) << list.toStdString();
  const int at = box->findText(text, Qt::MatchExactly);
  ASSERT_GE(at, 0) << text.toStdString() << " not in " << list.toStdString();
  box->setCurrentIndex(at);
  emit box->activated(at);
}

void SaveShot(QWidget* widget, const QString& name) {
  QDir().mkpath(QStringLiteral(MOTION_SHOTS));
  EXPECT_TRUE(widget->grab().save(QStringLiteral(MOTION_SHOTS "/") + name));
}

}  // namespace motion::test
