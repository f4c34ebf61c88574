// Small BrisBASIC sources and files for tests that open documents.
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

// Writes `bytes` as the whole file at `path`; returns the path.
inline QString WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  return WriteFile(dir.filePath(name), bytes);
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

}  // namespace studio::test
