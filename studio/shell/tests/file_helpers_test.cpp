/*
 * Tests the shell's path, file and text helpers against real files in temporary folders. It covers
 * splitting paths into parts, file existence, size, read-only state and deletion, and a
 * folder-writability check that must create nothing. It also covers narrowing wide text to bytes
 * and a text file class that appends and reads back. Each test makes its own QTemporaryDir, so its
 * files are removed when it ends.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "qstring_printer.h"
#include <sys/stat.h>

#include "common/file_helpers.h"
#include "created_names.h"
#include "common/text_convert.h"
#include "common/text_file.h"

namespace studio {
namespace {

// ASSERT_TRUE in a void helper only returns from the helper; the calling test keeps running and is
// marked failed.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(PathComponent, TakesTheTextBetweenSeparators) {
  struct Case {
    int n;
    const char* path;
    bool found;
    const char* text;
  } cases[] = {
      {0, "a/b/c", true, "a"},       {1, "a/b/c", true, "b"},      {2, "a/b/c", true, "c"},
      {3, "a/b/c", false, "keep"},   {1, "x\\y\\z", true, "y"},    {0, "/usr/lib", true, ""},
      {2, "/usr/lib", true, "lib"},  {1, "dir/", true, ""},        {0, "", true, ""},
  };
  for (const Case& c : cases) {
    QString out = QStringLiteral("keep");
    // out starts as "keep", so a miss is seen to leave it untouched: component 3 of "a/b/c"
    // returns false. A leading separator gives an empty component 0, "dir/" gives an empty
    // component 1, and an empty path yields an empty component 0 that still counts as found.
    EXPECT_EQ(GetPathComponent(c.n, QString::fromUtf8(c.path), out), c.found) << c.path << " " << c.n;
    EXPECT_EQ(out, QString::fromUtf8(c.text)) << c.path << " " << c.n;
  }
}

TEST(SplitPath, SplitsAtTheLastSeparator) {
  QString folder = QStringLiteral("old"), name = QStringLiteral("old");
  // An empty path leaves both outputs as they were.
  SplitPath(QString(), folder, name);
  EXPECT_EQ(folder, "old");
  EXPECT_EQ(name, "old");
  SplitPath(QStringLiteral("bare.brb"), folder, name);
  EXPECT_EQ(folder, "");
  EXPECT_EQ(name, "bare.brb");
  SplitPath(QStringLiteral("/home/u/prog.brb"), folder, name);
  // The folder part keeps its trailing separator.
  EXPECT_EQ(folder, "/home/u/");
  EXPECT_EQ(name, "prog.brb");

  QString drive, title, ext;
  SplitPathParts(QStringLiteral("/src/my.prog.brb"), drive, folder, title, ext);
  EXPECT_EQ(drive, "");
  EXPECT_EQ(folder, "/src/");
  // The extension starts at the last dot, so the title keeps the earlier one: "my.prog" and
  // ".brb".
  EXPECT_EQ(title, "my.prog");
  EXPECT_EQ(ext, ".brb");
  SplitPathParts(QStringLiteral("/a.b/noext"), drive, folder, title, ext);
  // A dot inside a folder name is not taken as the file's extension.
  EXPECT_EQ(title, "noext");
  EXPECT_EQ(ext, "");
}

TEST(FileTests, ExistenceSizeAndReadOnly) {
  QTemporaryDir dir;
  const QString file = dir.filePath("f.txt");
  WriteFile(file, "12345");
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(dir.path()));  // a folder is no file
  EXPECT_FALSE(FileExists(dir.filePath("missing")));
  EXPECT_EQ(GetFileSize64(file), 5);
  // A missing file reports size 0 instead of an error.
  EXPECT_EQ(GetFileSize64(dir.filePath("missing")), 0);

  EXPECT_FALSE(IsReadOnlyFile(file));
  ::chmod(file.toUtf8().constData(), 0444);
  // After chmod 0444 the file counts as read-only; a missing file does not.
  EXPECT_TRUE(IsReadOnlyFile(file));
  EXPECT_FALSE(IsReadOnlyFile(dir.filePath("missing")));

  EXPECT_TRUE(DeleteFileQuiet(file));
  // The second delete returns false because the file is already gone.
  EXPECT_FALSE(DeleteFileQuiet(file));
}

TEST(CanWriteFolder, AsksWithoutCreatingAFile) {
  QTemporaryDir dir;
  // A user's file named like the old probe must survive the check untouched.
  WriteFile(dir.filePath("$$"), "user data");
  // Nothing is made in the folder, so no names planted there can make the answer false.
  EXPECT_EQ(plat::testing::CreatedNames(dir.path().toStdString(), [&] { EXPECT_TRUE(CanWriteFolder(dir.path())); }),
            std::vector<std::string>{});
  // Only the planted file remains, so the check left nothing behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"$$"});
  QFile kept(dir.filePath("$$"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "user data");

  EXPECT_FALSE(CanWriteFolder(dir.filePath("no-such-folder")));
  // Both a missing folder and a plain file answer false.
  EXPECT_FALSE(CanWriteFolder(dir.filePath("$$")));
}

TEST(TextConvert, NarrowsWholeTexts) {
  EXPECT_EQ(WideToBytes(QStringLiteral("AB\u00e9\u0141"), 10), QByteArray("AB\xe9\x41"));
  // The count caps the output, so 3 keeps "ABC" of "ABCDEF".
  EXPECT_EQ(WideToBytes(QStringLiteral("ABCDEF"), 3), QByteArray("ABC"));
  EXPECT_EQ(WideToOem(QStringLiteral("\u00e9")), QByteArray("\xc3\xa9"));
  const QString longText(20000, u'x');
  // Plain ASCII narrows to one byte per character, so 20000 characters give 20000 bytes.
  EXPECT_EQ(WideToOem(longText).size(), 20000);
}

TEST(TextFile, OpensReadsAndAppends) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing.txt");
  CTextFile f;
  EXPECT_FALSE(f.Open(missing, CTextFile::kRead | CTextFile::kBinary));
  const QString empty = dir.filePath("empty.txt");
  WriteFile(empty, "");
  // An existing but empty file also fails to open for reading.
  EXPECT_FALSE(f.Open(empty, CTextFile::kRead));

  ASSERT_TRUE(f.Open(missing, CTextFile::kAppend));  // append creates it
  const QString big(9000, u'z');                     // longer than the old conversion buffer
  f.WriteString(big);
  f.WriteString(QStringLiteral("end"));
  f.Close();
  // WriteString adds no separator or newline: 9000 + 3 = 9003 bytes.
  EXPECT_EQ(GetFileSize64(missing), 9003);

  ASSERT_TRUE(f.Open(missing, CTextFile::kRead | CTextFile::kBinary));
  const QByteArray data = f.Read();  // several 2,048-byte pieces
  // 9003 bytes are four full 2048-byte pieces (8192) plus 811, all joined into one array.
  EXPECT_EQ(data.size(), 9003);
  EXPECT_TRUE(data.endsWith("zzend"));
}

}  // namespace
}  // namespace studio
