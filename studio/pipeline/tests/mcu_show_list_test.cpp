#include "mcu_show_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace studio {
namespace {

std::string Read(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll().toStdString();
}

TEST(McuShowList, EmptyListIsTenBytesAndFindsNothing) {
  QTemporaryDir dir;
  CMCUShowList list;
  EXPECT_TRUE(list.FindInfo(QStringLiteral("VK58G21")).isEmpty());
  ASSERT_TRUE(list.SaveToFile(dir.path()));
  EXPECT_EQ(Read(dir.filePath(QStringLiteral("MCUSL.LT"))), std::string("\x01\0\0\0\0\0\0\0\0\0", 10));
}

// Two entries: each written once as its own record, then again in the object
// list, the first with its class record and the second by class reference.
TEST(McuShowList, EntriesInArchiveForm) {
  CMCUShowList list;
  auto a = std::make_unique<CMCUShowInfo>();
  a->name = QStringLiteral("ab");
  a->text = QStringLiteral("T");
  a->texts = {QStringLiteral("x")};
  list.Entries().push_back(std::move(a));
  list.Entries().push_back(std::make_unique<CMCUShowInfo>());
  EXPECT_EQ(list.FindInfo(QStringLiteral("AB")), QStringLiteral("T"));

  const std::string first =
      std::string("\x01\0\0\0" "\x01\0\0\0" "\x01\0" "\xFF\xFE\xFF\x01x\0" "\xFF\xFE\xFF\x02" "a\0b\0" "\xFF\xFE\xFF\x01T\0", 30);
  const std::string second = std::string("\x01\0\0\0" "\x01\0\0\0" "\0\0" "\xFF\xFE\xFF\0" "\xFF\xFE\xFF\0", 18);
  const std::string expected = std::string("\x01\0\0\0\x02\0\0\0", 8) + first + second + std::string("\x02\0", 2) +
                               std::string("\xFF\xFF\x01\0\x0C\0", 6) + "CMCUShowInfo" + first +
                               std::string("\x01\x80", 2) + second;
  EXPECT_EQ(list.Serialize(), expected);

  list.RemoveAllInfo();
  EXPECT_TRUE(list.FindInfo(QStringLiteral("ab")).isEmpty());
  list.Entries().clear();
}

// A program folder that cannot take the file: the save reports it and the
// list's end (the frame's exit) goes on.
TEST(McuShowList, UnwritableFolderFailsQuietly) {
  QTemporaryDir dir;
  const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
  QFile f(notAFolder);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  CMCUShowList list;
  EXPECT_FALSE(list.SaveToFile(notAFolder));
  EXPECT_FALSE(list.SaveToFile(dir.filePath(QStringLiteral("missing/folder"))));
}

// Another user's link at the file's name in a folder others can write is
// refused; the file it leads to stays as it was.
TEST(McuShowList, AnotherUsersLinkIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user takes root";
  QTemporaryDir dir;
  const std::string notes = dir.filePath(QStringLiteral("notes.txt")).toStdString();
  {
    QFile f(QString::fromStdString(notes));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("private notes");
  }
  const std::string link = dir.filePath(QStringLiteral("MCUSL.LT")).toStdString();
  ASSERT_EQ(0, ::symlink(notes.c_str(), link.c_str()));
  ASSERT_EQ(0, ::lchown(link.c_str(), 65534, 65534));
  ASSERT_EQ(0, ::chmod(dir.path().toLocal8Bit().constData(), 01777));
  CMCUShowList list;
  EXPECT_FALSE(list.SaveToFile(dir.path()));
  EXPECT_EQ(Read(QString::fromStdString(notes)), "private notes");
}

}  // namespace
}  // namespace studio
