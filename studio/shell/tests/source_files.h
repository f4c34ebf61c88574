// Small BrisBASIC sources for tests that open documents.
#pragma once
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace studio::test {

inline QString MakeSource(const QTemporaryDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("PRINT 1\r\n");
  return path;
}

}  // namespace studio::test
