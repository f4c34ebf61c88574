#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "pipe_guard.h"
#include "platform/binio.h"
#include "scratch_folder.h"
#include "small_filesystem.h"

namespace {

using plat::testing::EndsWithoutWaiting;
using plat::testing::MakePipe;
using plat::testing::ReadBytes;
using plat::testing::ScratchFolder;
using plat::testing::WriteBytes;

TEST(LeReader, ReadsLittleEndianAndFailsStickyAtTheEnd) {
  const std::uint8_t data[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xAA};
  plat::LeReader r(data);
  EXPECT_EQ(0x01, r.U8());
  EXPECT_EQ(0x1234, r.U16());
  EXPECT_EQ(0x12345678u, r.U32());
  EXPECT_EQ(-2, r.I32());
  EXPECT_EQ(11u, r.Offset());
  EXPECT_EQ(0u, r.U16()) << "one byte left: a short read yields zero";
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(0u, r.U8()) << "the failure sticks although a byte remains";
  EXPECT_EQ(0u, r.Remaining());
  EXPECT_EQ(11u, r.Offset());
}

TEST(LeReader, BytesAndSkipCopyNothingWhenShort) {
  const std::uint8_t data[] = {1, 2, 3};
  plat::LeReader r(data);
  std::uint8_t out[4] = {9, 9, 9, 9};
  EXPECT_TRUE(r.Skip(1));
  EXPECT_FALSE(r.Bytes(out, 3));
  EXPECT_EQ(9, out[0]);
  EXPECT_FALSE(r.Ok());

  plat::LeReader s(data);
  EXPECT_TRUE(s.Bytes(out, 3));
  EXPECT_EQ(3, out[2]);
  EXPECT_FALSE(s.Skip(1));
}

TEST(LeWriter, WritesAndPatchesLittleEndian) {
  plat::LeWriter w;
  w.U8(0xAB);
  w.U16(0);  // patched below
  w.U32(0x11223344);
  w.I32(-1);
  w.Bytes("hi", 2);
  w.Zeros(2);
  w.PatchU16(1, 0xBEEF);
  w.PatchU32(w.Size() - 2, 0x01020304);  // would run past the end: ignored
  const std::vector<std::uint8_t> expected = {0xAB, 0xEF, 0xBE, 0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF,
                                              0xFF, 0xFF, 'h',  'i',  0,    0};
  EXPECT_EQ(expected, w.Data());
  w.PatchU32(3, 0xA0B0C0D0);
  EXPECT_EQ(0xD0, w.Data()[3]);
  EXPECT_EQ(0xA0, w.Data()[6]);
}

TEST(StreamForms, RoundTripAndShortRead) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(nullptr, f);
  EXPECT_TRUE(plat::WriteU8(f, 0x7F));
  EXPECT_TRUE(plat::WriteU16(f, 0x1234));
  EXPECT_TRUE(plat::WriteU32(f, 0xCAFEBABE));
  EXPECT_TRUE(plat::WriteU16(f, 0x5678));
  std::rewind(f);
  std::uint8_t raw[9];
  ASSERT_EQ(9u, std::fread(raw, 1, 9, f));
  const std::uint8_t expected[9] = {0x7F, 0x34, 0x12, 0xBE, 0xBA, 0xFE, 0xCA, 0x78, 0x56};
  EXPECT_EQ(0, std::memcmp(expected, raw, 9));
  std::rewind(f);
  std::uint8_t b;
  std::uint16_t h;
  std::uint32_t w;
  EXPECT_TRUE(plat::ReadU8(f, b));
  EXPECT_TRUE(plat::ReadU16(f, h));
  EXPECT_TRUE(plat::ReadU32(f, w));
  EXPECT_EQ(0x7F, b);
  EXPECT_EQ(0x1234, h);
  EXPECT_EQ(0xCAFEBABEu, w);
  EXPECT_FALSE(plat::ReadU32(f, w)) << "two bytes left";
  std::fclose(f);
}

TEST(WholeFiles, ReadFailsOnMissingFileAndFolder) {
  ScratchFolder dir;
  std::vector<std::uint8_t> bytes = {1};
  std::string text = "keep";
  EXPECT_FALSE(plat::ReadFile(dir / "missing", bytes, 100));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_FALSE(plat::ReadTextFile(dir.Path(), text, 100));
  EXPECT_EQ(EISDIR, errno);
  EXPECT_EQ("keep", text);
  WriteBytes(dir / "f", std::string("a\0b\r\n", 5));
  EXPECT_TRUE(plat::ReadTextFile(dir / "f", text, 5));
  EXPECT_EQ(std::string("a\0b\r\n", 5), text);
  EXPECT_TRUE(plat::ReadFile(dir / "f", bytes, 5));
  EXPECT_EQ(5u, bytes.size());
}

// What is no regular file, or is larger than the caller takes, is refused at
// once, through every form of the reader, and nothing is read from it.
TEST(WholeFiles, OnlyRegularFilesWithinTheLimitAreRead) {
  ScratchFolder dir;
  ASSERT_TRUE(MakePipe(dir / "pipe"));
  ASSERT_EQ(0, ::symlink("/dev/null", (dir / "null").c_str()));
  WriteBytes(dir / "six", "123456");
  struct Case {
    const char* name;
    std::size_t limit;
    int error;
  } cases[] = {{"pipe", 100, EINVAL}, {"null", 100, EINVAL}, {"six", 5, EFBIG}, {"six", 0, EFBIG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" limit ") + std::to_string(c.limit));
    const std::string path = dir / c.name;
    std::vector<std::uint8_t> bytes = {7};
    std::string text = "keep";
    int errors[4] = {};
    bool results[4] = {true, true, true, true};
    ASSERT_TRUE(EndsWithoutWaiting(dir / "pipe", [&] {
      results[0] = plat::ReadFile(path, bytes, c.limit);
      errors[0] = errno;
      results[1] = plat::ReadTextFile(path, text, c.limit);
      errors[1] = errno;
      std::FILE* f = plat::OpenFileToRead(path, c.limit);
      errors[2] = errno;
      results[2] = f != nullptr;
      if (f) std::fclose(f);
      results[3] = plat::FileFitsToRead(path, c.limit);
      errors[3] = errno;
    }));
    for (int i = 0; i < 4; ++i) {
      EXPECT_FALSE(results[i]) << "form " << i;
      EXPECT_EQ(c.error, errors[i]) << "form " << i;
    }
    EXPECT_EQ(std::vector<std::uint8_t>{7}, bytes);
    EXPECT_EQ("keep", text);
  }
  std::FILE* f = plat::OpenFileToRead(dir / "six", 6);
  ASSERT_NE(nullptr, f);
  char got[8] = {};
  EXPECT_EQ(6u, std::fread(got, 1, sizeof got, f));
  EXPECT_STREQ("123456", got);
  std::fclose(f);
  EXPECT_TRUE(plat::FileFitsToRead(dir / "six", 6));
}

TEST(WriteFileAtomic, ReplacesContentKeepingModeAndLinks) {
  // Skipping the flush to disk changes nothing else about the write.
  for (const plat::Flush flush : {plat::Flush::kToDisk, plat::Flush::kNone}) {
    SCOPED_TRACE(flush == plat::Flush::kNone ? "without flush" : "with flush");
    ScratchFolder dir;
    const std::string file = dir / "data.bin";
    WriteBytes(file, "old contents");
    ::chmod(file.c_str(), 0640);
    std::filesystem::create_symlink("data.bin", dir / "link");

    ASSERT_TRUE(plat::WriteFileAtomic(dir / "link", std::string_view("new"), flush));
    EXPECT_EQ("new", ReadBytes(file));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
    struct stat st;
    ASSERT_EQ(0, ::stat(file.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ(2u, plat::testing::EntryCount(dir.Path())) << "no temporary sibling may stay";

    const std::uint8_t bytes[] = {0, 1, 2};
    ASSERT_TRUE(plat::WriteFileAtomic(dir / "fresh.bin", std::span<const std::uint8_t>(bytes), flush));
    EXPECT_EQ(std::string("\0\1\2", 3), ReadBytes(dir / "fresh.bin"));
  }
}

TEST(WriteFileAtomic, FailsCleanlyWhereNothingCanBeWritten) {
  ScratchFolder dir;
  EXPECT_FALSE(plat::WriteFileAtomic(dir / "no/such/file", std::string_view("x")));
  std::filesystem::create_directory(dir / "sub");
  EXPECT_FALSE(plat::WriteFileAtomic(dir / "sub", std::string_view("x")));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
  EXPECT_EQ(1u, plat::testing::EntryCount(dir.Path()));
  if (plat::testing::RunningAsRoot()) return;  // permission bits do not bind root
  WriteBytes(dir / "ro", "keep");
  ::chmod((dir / "ro").c_str(), 0444);
  EXPECT_FALSE(plat::WriteFileAtomic(dir / "ro", std::string_view("x")));
  EXPECT_EQ("keep", ReadBytes(dir / "ro"));
}

TEST(WriteFileAtomic, AFullDiskLeavesTheOldFileWhole) {
  const std::string old(30000, 'o');
  const std::string larger(40000, 'n');
  {
    SCOPED_TRACE("write seam");
    ScratchFolder dir;
    WriteBytes(dir / "src", old);
    plat::FailAtomicWritesAfter(1000);
    EXPECT_FALSE(plat::WriteFileAtomic(dir / "src", std::string_view(larger)));
    EXPECT_EQ(ENOSPC, errno);
    plat::FailAtomicWritesAfter(std::nullopt);
    EXPECT_EQ(old, ReadBytes(dir / "src"));
    EXPECT_EQ(1u, plat::testing::EntryCount(dir.Path()));
    EXPECT_TRUE(plat::WriteFileAtomic(dir / "src", std::string_view(larger)));
  }
  plat::testing::SmallFileSystem disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
  SCOPED_TRACE("64 KB file system");
  WriteBytes(disk / "src", old);
  disk.FillLeaving(16 * 1024);
  EXPECT_FALSE(plat::WriteFileAtomic(disk / "src", std::string_view(larger)));
  EXPECT_EQ(old, ReadBytes(disk / "src"));
  EXPECT_EQ(2u, plat::testing::EntryCount(disk.Path())) << "only the file and the filler";
}

// The temporary siblings of the file `name` in `folder` (".<name>.<n>.new").
std::vector<std::string> SiblingsOf(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string entryName = entry.path().filename().string();
    if (entryName.rfind("." + name + ".", 0) == 0 && entryName.ends_with(".new")) found.push_back(entry.path().string());
  }
  return found;
}

TEST(AtomicFile, TheSiblingIsClosedToOthersUntilItTakesTheFilesPlace) {
  const mode_t oldMask = ::umask(022);
  struct Case {
    const char* what;
    std::optional<mode_t> mode;  // of the file before the save; none: a new file
    mode_t expected;             // of the file after it
  };
  const Case cases[] = {{"new file", std::nullopt, 0644}, {"private", 0600, 0600},
                        {"group-readable", 0640, 0640}, {"readable by all", 0644, 0644}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    const std::string file = dir / "secret.brb";
    if (c.mode) {
      WriteBytes(file, "old text");
      ASSERT_EQ(0, ::chmod(file.c_str(), *c.mode));
    }
    plat::AtomicFile save(file);
    ASSERT_TRUE(save.Ok());
    const auto expectClosed = [&] {
      const auto siblings = SiblingsOf(dir.Path(), "secret.brb");
      ASSERT_EQ(1u, siblings.size());
      struct stat st;
      ASSERT_EQ(0, ::lstat(siblings[0].c_str(), &st));
      EXPECT_EQ(0u, st.st_mode & 077) << std::oct << (st.st_mode & 07777);
    };
    expectClosed();  // before the first byte
    const std::string text = "new text of the whole file";
    ASSERT_TRUE(save.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    expectClosed();
    ASSERT_TRUE(save.Commit());
    struct stat st;
    ASSERT_EQ(0, ::stat(file.c_str(), &st));
    EXPECT_EQ(c.expected, st.st_mode & 07777);
    EXPECT_EQ(text, ReadBytes(file));
    EXPECT_TRUE(SiblingsOf(dir.Path(), "secret.brb").empty());
  }
  ::umask(oldMask);
}

TEST(WriteFileAtomic, SiblingsLeftByAKilledSaveGoAwayAndNeverBlockASave) {
  ScratchFolder dir;
  const std::string file = dir / "big.brb";
  WriteBytes(file, "old");
  // Every name a save may take is held by a sibling of a save killed an hour ago.
  const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  const auto sibling = [&](int n) { return dir / (".big.brb." + std::to_string(n) + ".new"); };
  for (int n = 1; n <= 1000; ++n) {
    WriteBytes(sibling(n), "half");
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, sibling(n).c_str(), hourAgo, 0));
  }
  // What is not a stale sibling of this file stays: a save running now, a
  // link, another file's sibling, a name of another form.
  WriteBytes(sibling(5), "a save running now");
  std::filesystem::remove(sibling(7));
  std::filesystem::create_symlink(dir / "elsewhere", sibling(7));
  const std::vector<std::string> kept = {sibling(5), sibling(7), dir / ".other.brb.1.new", dir / ".big.brb.x.new",
                                         dir / ".big.brb.1.new.bak"};
  for (std::size_t i = 2; i < kept.size(); ++i) {
    WriteBytes(kept[i], "kept");
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, kept[i].c_str(), hourAgo, 0));
  }

  ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("new")));
  EXPECT_EQ("new", ReadBytes(file));
  for (int n = 1; n <= 1000; ++n)
    if (n != 5 && n != 7) EXPECT_FALSE(std::filesystem::exists(sibling(n))) << n;
  for (const std::string& path : kept) EXPECT_TRUE(std::filesystem::is_symlink(path) || std::filesystem::exists(path)) << path;
  EXPECT_EQ(1u + kept.size(), plat::testing::EntryCount(dir.Path()));

  // Another user's sibling is theirs to clear, never ours.
  if (!plat::testing::RunningAsRoot()) return;
  const std::string theirs = sibling(1);
  WriteBytes(theirs, "theirs");
  ASSERT_EQ(0, ::chown(theirs.c_str(), 65534, 65534));
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, theirs.c_str(), hourAgo, 0));
  ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("newer")));
  EXPECT_EQ("newer", ReadBytes(file));
  EXPECT_EQ("theirs", ReadBytes(theirs));
}

}  // namespace
