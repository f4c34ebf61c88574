#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "pipe_guard.h"
#include "platform/binio.h"
#include "platform/write_behind.h"
#include "run_in_child.h"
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
  w.Units(u"A\u20AC");
  w.PatchU16(1, 0xBEEF);
  w.PatchU32(w.Size() - 2, 0x01020304);  // would run past the end: ignored
  const std::vector<std::uint8_t> expected = {0xAB, 0xEF, 0xBE, 0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF,
                                              0xFF, 'h',  'i',  0,    0,    'A',  0,    0xAC, 0x20};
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

const char* FlushName(plat::Flush flush) {
  switch (flush) {
    case plat::Flush::kToDisk: return "flushed";
    case plat::Flush::kNone: return "not flushed";
    case plat::Flush::kScratch: return "scratch";
  }
  return "?";
}

// The temporary siblings of the file `name` in `folder` (".<name>.<hex>.new").
std::vector<std::string> SiblingsOf(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string entryName = entry.path().filename().string();
    if (entryName.rfind("." + name + ".", 0) == 0 && entryName.ends_with(".new")) found.push_back(entry.path().string());
  }
  return found;
}

// The siblings that `count` saves of the file `name` in `folder` leave,
// named from the start, when their process is killed midway through writing.
std::vector<std::string> SiblingsOfKilledSaves(const std::string& folder, const std::string& name, int count) {
  const std::vector<std::string> before = SiblingsOf(folder, name);
  plat::testing::RunInChild run = plat::testing::StartRunInChild([&] {
    plat::UseUnnamedSiblings(false);
    const std::string half = "half";
    for (int i = 0; i < count; ++i) {
      auto* save = new plat::AtomicFile(folder + name);  // never ended: the process is killed
      if (!save->Write(std::span(reinterpret_cast<const std::uint8_t*>(half.data()), half.size()))) return std::string();
    }
    return std::string("written");
  });
  ::kill(run.pid, SIGKILL);
  ::waitpid(run.pid, nullptr, 0);
  ::close(run.release);
  std::vector<std::string> left;
  if (run.path.empty()) return left;
  for (std::string& path : SiblingsOf(folder, name))
    if (std::find(before.begin(), before.end(), path) == before.end()) left.push_back(std::move(path));
  return left;
}

// Gives the file or link at `path` the time of a write an hour ago, before this program started.
void AgeByAnHour(const std::string& path) {
  const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), hourAgo, AT_SYMLINK_NOFOLLOW)) << path;
}

// A copy of `from` at `to` that keeps its mode and times, as cp -p makes it;
// with `attributes` its extended attributes too, as cp -a does.
void CopyAsCpDoes(const std::string& from, const std::string& to, bool attributes) {
  std::filesystem::copy_file(from, to);
  if (attributes) {
    char names[4096];
    const ssize_t size = ::listxattr(from.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
      char value[256];
      const ssize_t length = ::getxattr(from.c_str(), names + at, value, sizeof value);
      ASSERT_GE(length, 0) << names + at;
      ASSERT_EQ(0, ::setxattr(to.c_str(), names + at, value, static_cast<std::size_t>(length), 0)) << names + at;
    }
  }
  struct stat st;
  ASSERT_EQ(0, ::stat(from.c_str(), &st));
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, to.c_str(), times, 0));
}

TEST(WriteFileAtomic, ReplacesContentKeepingModeAndLinks) {
  // Skipping the flush to disk, or the write-out, changes nothing else about the write.
  for (const plat::Flush flush : {plat::Flush::kToDisk, plat::Flush::kNone, plat::Flush::kScratch}) {
    SCOPED_TRACE(FlushName(flush));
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

// A link of another user in a folder anyone but this user can write is never
// followed, whatever fs.protected_symlinks says: a sticky folder of root's, a
// 0777 folder another user made, that user's own sticky or plain folder. The
// write fails, naming the link, and both the link and the file it points to
// stay as they were. The user's own link, and any link in a folder only this
// user or root can write, still leads to its file.
TEST(WriteFileAtomic, ALinkOfAnotherUserInASharedFolderIsNeverFollowed) {
  if (!plat::testing::RunningAsRoot()) GTEST_SKIP() << "giving a link to another user takes root";
  constexpr uid_t kOther = 65534;
  ScratchFolder dir;
  const std::string victim = dir / "notes.txt";
  const auto plant = [&](const std::string& link, const std::string& target, uid_t owner) {
    std::filesystem::remove(link);
    ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));
    ASSERT_EQ(0, ::lchown(link.c_str(), owner, owner));
  };
  const auto writers = [](const std::string& path) {
    std::vector<std::pair<const char*, bool>> results;
    results.emplace_back("WriteFileAtomic", plat::WriteFileAtomic(path, std::string_view("written")));
    {
      plat::AtomicFile file(path);
      std::FILE* stream = file.Stream();
      results.emplace_back("AtomicFile::Stream", stream && std::fputs("written", stream) >= 0 && file.Commit());
    }
    if (std::FILE* log = plat::OpenOutputFile(path, true)) {
      results.emplace_back("OpenOutputFile", std::fputs("written", log) >= 0);
      std::fclose(log);
    } else {
      results.emplace_back("OpenOutputFile", false);
    }
    return results;
  };
  const auto folder = [&](const std::string& name, uid_t owner, mode_t mode) {
    const std::string path = dir / name;
    std::filesystem::create_directory(path);
    EXPECT_EQ(0, ::chown(path.c_str(), owner, owner));
    EXPECT_EQ(0, ::chmod(path.c_str(), mode));
    return path;
  };
  WriteBytes(victim, "private");
  std::filesystem::create_directory(dir / "private");

  struct Refused {
    const char* what;
    uid_t folderOwner;
    mode_t folderMode;
  } refused[] = {{"root's sticky folder", 0, 01777},
                 {"0777 folder of another user", kOther, 0777},
                 {"sticky folder of another user", kOther, 01777},
                 {"plain folder of another user", kOther, 0755},
                 {"folder its group can write", 0, 0775}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    const std::string shared = folder(r.what, r.folderOwner, r.folderMode);
    plant(shared + "/ServoSweep.C", victim, kOther);
    plant(shared + "/folder", dir / "private", kOther);
    for (const std::string& path : {shared + "/ServoSweep.C", shared + "/folder/notes.txt"}) {
      SCOPED_TRACE(path);
      // The file's own link is "it"; a link on the way is named.
      const std::string link = path.ends_with(".C") ? "it" : "'" + shared + "/folder'";
      for (const auto& [writer, ok] : writers(path)) {
        EXPECT_FALSE(ok) << writer;
        EXPECT_EQ(EACCES, errno) << writer;
        EXPECT_EQ(link + " is a link of another user in a folder others can write", plat::WriteFailureReason())
            << writer;
        EXPECT_EQ("'" + path + "': " + plat::WriteFailureReason(), plat::WriteFailureText()) << writer;
      }
      EXPECT_EQ("private", ReadBytes(victim));
      EXPECT_TRUE(std::filesystem::is_symlink(shared + "/ServoSweep.C"));
      EXPECT_FALSE(std::filesystem::exists(dir / "private/notes.txt"));
    }
    EXPECT_EQ(2u, plat::testing::EntryCount(shared)) << "no sibling stays behind";
  }

  // Followed: the user's own link anywhere, another's link where only this user or root writes.
  struct Followed {
    const char* what;
    uid_t linkOwner;
    uid_t folderOwner;
    mode_t folderMode;
  } followed[] = {{"own link in another user's sticky folder", ::geteuid(), kOther, 01777},
                  {"own link in a 0777 folder", ::geteuid(), kOther, 0777},
                  {"another's link in a closed folder", kOther, 0, 0755}};
  for (const Followed& f : followed) {
    SCOPED_TRACE(f.what);
    const std::string closed = folder(f.what, f.folderOwner, f.folderMode);
    plant(closed + "/link", victim, f.linkOwner);
    for (const auto& [writer, ok] : writers(closed + "/link")) EXPECT_TRUE(ok) << writer;
    EXPECT_EQ("writtenwritten", ReadBytes(victim));
    EXPECT_TRUE(std::filesystem::is_symlink(closed + "/link"));
    WriteBytes(victim, "private");
  }
}

// A log written as it goes is opened only when it is this user's own plain
// file with one name: another user's file (even one open to all), a second
// name of a file (a hard link to the user's private notes), a pipe or a
// folder at the name are refused with a message naming the path, and nothing
// is truncated, appended or waited on.
TEST(OpenOutputFile, RefusesFilesOthersCouldHavePlanted) {
  ScratchFolder dir;
  const std::string notes = dir / "notes.txt";
  struct Case {
    const char* what;
    bool needsRoot;
    std::function<void(const std::string&)> plant;
    const char* why;
  } cases[] = {
      {"another user's file", true,
       [](const std::string& path) {
         WriteBytes(path, "theirs");
         ::chmod(path.c_str(), 0666);
         ASSERT_EQ(0, ::chown(path.c_str(), 65534, 65534));
       },
       "belongs to another user"},
      {"a second name of the user's notes", false,
       [&](const std::string& path) { ASSERT_EQ(0, ::link(notes.c_str(), path.c_str())); }, "has more than one link"},
      {"a pipe", false, [](const std::string& path) { ASSERT_EQ(0, ::mkfifo(path.c_str(), 0666)); },
       "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !plat::testing::RunningAsRoot()) {
      std::printf("skipped: %s takes root to make\n", c.what);
      continue;
    }
    WriteBytes(notes, "private notes");
    const std::string log = dir / (std::string(c.what) + ".log");
    c.plant(log);
    std::string before;
    if (std::filesystem::is_regular_file(log)) before = ReadBytes(log);
    for (const bool append : {false, true}) {
      // Refused before it is opened: a pipe without a reader is never waited on.
      std::FILE* f = plat::OpenOutputFile(log, append);
      EXPECT_EQ(nullptr, f) << "append " << append;
      if (f) std::fclose(f);
      EXPECT_EQ(std::string("it ") + c.why, plat::WriteFailureReason());
    }
    EXPECT_EQ("private notes", ReadBytes(notes));
    if (!before.empty()) {
      EXPECT_EQ(before, ReadBytes(log));
    }
  }
  // The user's own log with its one name is emptied, or appended to.
  const std::string own = dir / "own.log";
  WriteBytes(own, "earlier run\n");
  for (const bool append : {true, false}) {
    std::FILE* f = plat::OpenOutputFile(own, append);
    ASSERT_NE(nullptr, f) << std::strerror(errno);
    std::fputs("this run\n", f);
    std::fclose(f);
  }
  EXPECT_EQ("this run\n", ReadBytes(own));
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

// Whatever another program put at the name while the file was being written:
// a file or a link there is replaced, a folder stays and fails the save, and
// a name that went away is simply taken. No sibling is left either way.
TEST(WriteFileAtomic, WhatAppearsAtTheNameDuringTheWriteDecidesTheCommit) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> put;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"the old file", [](const std::string&) {}, true},
      {"another file", [](const std::string& at) {
         std::filesystem::remove(at);
         WriteBytes(at, "planted");
       }, true},
      {"nothing", [](const std::string& at) { std::filesystem::remove(at); }, true},
      {"a link", [](const std::string& at) {
         std::filesystem::remove(at);
         std::filesystem::create_symlink("elsewhere", at);
       }, true},
      {"a folder", [](const std::string& at) {
         std::filesystem::remove(at);
         std::filesystem::create_directory(at);
       }, false},
  };
  for (const plat::Flush flush : {plat::Flush::kNone, plat::Flush::kScratch})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + FlushName(flush));
      ScratchFolder dir;
      const std::string file = dir / "out.bin";
      WriteBytes(file, "old contents");
      WriteBytes(dir / "elsewhere", "untouched");
      {
        plat::AtomicFile out(file);
        ASSERT_TRUE(out.Ok());
        const std::string text = "new";
        ASSERT_TRUE(out.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
        c.put(file);
        EXPECT_EQ(c.saved, out.Commit(flush));
        if (!c.saved) EXPECT_EQ(EISDIR, errno);
      }
      if (c.saved) {
        EXPECT_FALSE(std::filesystem::is_symlink(file));
        EXPECT_EQ("new", ReadBytes(file));
      } else {
        EXPECT_TRUE(std::filesystem::is_directory(file));
      }
      EXPECT_EQ("untouched", ReadBytes(dir / "elsewhere"));
      EXPECT_EQ(2u, plat::testing::EntryCount(dir.Path())) << "no temporary sibling may stay";
    }
}

// What `work` returns when run in a child process as the user `uid` with the
// umask 022; "child failed" when it could not become that user.
std::string RunAsUser(uid_t uid, const std::function<std::string()>& work) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(1);
    ::umask(022);
    const std::string said = work();
    const bool told = ::write(pipeFds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    ::_exit(told ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string said;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "child failed";
}

// Another user's file at the name, even one open to all in a folder anybody
// may write, is refused with the reason, never replaced by a file that takes
// its mode (and with it the planter's hold on what was written). The user's
// own file keeps its mode; a new one gets the umask's.
TEST(WriteFileAtomic, AnotherUsersFileAtTheNameIsRefused) {
  if (!plat::testing::RunningAsRoot()) GTEST_SKIP() << "a file of another user takes root to make";
  constexpr uid_t kPlanter = 65534, kUser = 65533;
  struct Case {
    const char* what;
    uid_t folderOwner;
    mode_t folderMode;
  } cases[] = {{"the planter's 0777 folder", kPlanter, 0777}, {"a sticky folder", 0, 01777}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    ASSERT_EQ(0, ::chmod(dir.Path().c_str(), 0755));
    const std::string folder = dir / "shared";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(0, ::chown(folder.c_str(), c.folderOwner, c.folderOwner));
    ASSERT_EQ(0, ::chmod(folder.c_str(), c.folderMode));
    const std::string planted = folder + "/prog.MTP";
    WriteBytes(planted, "");
    ASSERT_EQ(0, ::chown(planted.c_str(), kPlanter, kPlanter));
    ASSERT_EQ(0, ::chmod(planted.c_str(), 0666));

    const std::string said = RunAsUser(kUser, [&] {
      std::string out;
      for (const plat::Flush flush : {plat::Flush::kToDisk, plat::Flush::kNone, plat::Flush::kScratch})
        out += plat::WriteFileAtomic(planted, std::string_view("image"), flush) ? "saved;"
                                                                               : plat::WriteFailureReason() + ";";
      plat::AtomicFile piece(planted);
      out += piece.Ok() ? "opened;" : plat::WriteFailureReason() + ";";
      out += plat::WriteFileAtomic(folder + "/prog.map", std::string_view("map")) ? "new saved" : "new failed";
      return out;
    });
    EXPECT_EQ("it belongs to another user;it belongs to another user;it belongs to another user;"
              "it belongs to another user;new saved",
              said);
    struct stat st;
    ASSERT_EQ(0, ::lstat(planted.c_str(), &st));
    EXPECT_EQ(kPlanter, st.st_uid);
    EXPECT_EQ("", ReadBytes(planted));
    ASSERT_EQ(0, ::lstat((folder + "/prog.map").c_str(), &st));
    EXPECT_EQ(kUser, st.st_uid);
    EXPECT_EQ(0644u, st.st_mode & 07777);
    EXPECT_EQ(2u, plat::testing::EntryCount(folder)) << "no sibling may stay";
  }
}

// The old file is never removed by a name of its own: the new one is renamed
// over it, so that the file system writes the new data out before the old
// file is gone and a crash soon after leaves one of the two whole.
TEST(WriteFileAtomic, TheNewFileIsRenamedOverTheOld) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed sibling" : "named sibling");
    plat::UseUnnamedSiblings(unnamed);
    ScratchFolder dir;
    const std::string file = dir / "prog.C";
    WriteBytes(file, "old");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.Path().c_str(), IN_DELETE | IN_MOVED_TO), 0);
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("new"), plat::Flush::kNone));
    alignas(inotify_event) char buffer[4096];
    std::vector<std::string> events;
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        events.push_back(std::string(event->mask & IN_DELETE ? "deleted " : "moved to ") + event->name);
        at += sizeof(inotify_event) + event->len;
      }
    ::close(watch);
    EXPECT_EQ(std::vector<std::string>{"moved to prog.C"}, events);
    EXPECT_EQ("new", ReadBytes(file));
  }
  plat::UseUnnamedSiblings(true);
}

// Whether every byte of the file at `path` still waits for blocks on the disk
// (a file system that allocates them only as it writes the data out, as ext4
// does); nothing where the file system does not tell.
std::optional<bool> AwaitsWriteOut(const std::string& path) {
  constexpr unsigned kExtents = 16;
  alignas(fiemap) char request[sizeof(fiemap) + kExtents * sizeof(fiemap_extent)] = {};
  auto* map = reinterpret_cast<fiemap*>(request);
  map->fm_length = FIEMAP_MAX_OFFSET;
  map->fm_extent_count = kExtents;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const bool told = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0;
  ::close(fd);
  if (!told || map->fm_mapped_extents == 0) return std::nullopt;
  for (unsigned i = 0; i < map->fm_mapped_extents; ++i)
    if (!(map->fm_extents[i].fe_flags & FIEMAP_EXTENT_DELALLOC)) return false;
  return true;
}

// A scratch file takes the old file's place without being sent to the disk,
// where a rename over the old file has the file system write it out at once.
TEST(WriteFileAtomic, AScratchFileIsLeftForTheSystemToWriteOut) {
  plat::UseUnnamedSiblings(false);
  const std::string text(std::size_t{1} << 20, 'x');
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  // The sibling after the write and the file after the commit, each still waiting to be written out.
  const auto save = [&](plat::Flush flush) -> std::pair<std::optional<bool>, std::optional<bool>> {
    ScratchFolder dir;
    const std::string file = dir / "ListObject3.tmp";
    WriteBytes(file, "old");
    plat::AtomicFile out(file);
    if (!out.Write(bytes)) return {};
    std::string sibling;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      if (entry.path().filename() != "ListObject3.tmp") sibling = entry.path();
    const std::optional<bool> written = AwaitsWriteOut(sibling);
    if (!out.Commit(flush)) return {};
    EXPECT_EQ(text, ReadBytes(file));
    EXPECT_EQ(1u, plat::testing::EntryCount(dir.Path())) << "no sibling may stay";
    return {written, AwaitsWriteOut(file)};
  };
  const auto renamed = save(plat::Flush::kNone);
  const auto scratch = save(plat::Flush::kScratch);
  plat::UseUnnamedSiblings(true);
  if (renamed.first != true || renamed.second != false || scratch.first != true)
    GTEST_SKIP() << "this file system writes a file out at once, or not at a rename either";
  EXPECT_EQ(true, scratch.second);
}

// A save's mark takes no block of its own, on the sibling or on the file it
// replaces: where the file system keeps a small attribute in the inode (ext4)
// a larger one takes a block, and freeing that block, as the mark comes off
// or the replaced file goes, waits for the disk where the disk is told of
// freed blocks - a few milliseconds added to each tool's every save.
// At each step of a save, every file of the folder holds what its few bytes
// need, and no more.
std::string stepFolder;
blkcnt_t plainBlocks = 0;
std::vector<std::string> largerThanPlain;
void CheckBlocksAtStep(const char* step) {
  for (const auto& entry : std::filesystem::directory_iterator(stepFolder)) {
    struct stat st;
    if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_blocks > plainBlocks)
      largerThanPlain.push_back(std::string(step) + ": " + entry.path().filename().string() + " holds " +
                                std::to_string(st.st_blocks) + " blocks");
  }
}

TEST(WriteFileAtomic, AMarkTakesNoBlockOfItsOwn) {
  ScratchFolder plain;
  WriteBytes(plain / "plain", "saved");
  struct stat st;
  ASSERT_EQ(0, ::stat((plain / "plain").c_str(), &st));
  plainBlocks = st.st_blocks;
  if (::setxattr((plain / "plain").c_str(), "user.brisvane.probe", "x", 1, 0) != 0 ||
      ::stat((plain / "plain").c_str(), &st) != 0 || st.st_blocks != plainBlocks)
    GTEST_SKIP() << "this file system keeps no attribute in the inode";
  for (const bool unnamed : {true, false})
    for (const plat::Flush flush : {plat::Flush::kToDisk, plat::Flush::kScratch}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + (flush == plat::Flush::kScratch ? ", scratch" : ""));
      plat::UseUnnamedSiblings(unnamed);
      ScratchFolder dir;
      // A long name, as the tools' outputs have: the mark names its sibling.
      const std::string file = dir / "a_program_with_a_long_name_of_its_own.lst";
      WriteBytes(file, "old");
      stepFolder = dir.Path();
      largerThanPlain.clear();
      plat::OnSaveSteps(CheckBlocksAtStep);
      const bool saved = plat::WriteFileAtomic(file, std::string_view("saved"), flush);
      plat::OnSaveSteps(nullptr);
      ASSERT_TRUE(saved);
      EXPECT_EQ("saved", ReadBytes(file));
      EXPECT_TRUE(largerThanPlain.empty()) << largerThanPlain.front();
    }
  plat::UseUnnamedSiblings(true);
}

// Runs the test's body as the file system keeps marks, then as on one that
// keeps no extended attributes, with notes in a record folder of the test's.
class SiblingMarks : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (const char* cache = std::getenv("XDG_CACHE_HOME")) savedCache_ = cache;
    ::setenv("XDG_CACHE_HOME", cache_.Path().c_str(), 1);
    plat::UseSiblingMarks(GetParam());
  }
  void TearDown() override {
    plat::UseSiblingMarks(true);
    if (savedCache_) ::setenv("XDG_CACHE_HOME", savedCache_->c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
  }
  ScratchFolder cache_;
  std::optional<std::string> savedCache_;
};
INSTANTIATE_TEST_SUITE_P(FileSystems, SiblingMarks, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "MarksAsTheFileSystemKeeps" : "NoAttributes";
                         });

// Two programs save into one folder: the one that started later takes the
// sibling of the other's save, written before it started, for one a killed
// save left, unless the running save holds it locked.
TEST_P(SiblingMarks, ASweepNeverTakesTheSiblingOfARunningSave) {
  ScratchFolder dir;
  const std::string file = dir / "prog.lst";
  WriteBytes(file, "old");
  const std::vector<std::string> killed = SiblingsOfKilledSaves(dir.Path(), "prog.lst", 1);
  ASSERT_EQ(1u, killed.size());
  plat::UseUnnamedSiblings(false);
  {
    plat::AtomicFile running(file);
    ASSERT_TRUE(running.Ok());
    const std::string text = "the running save's";
    ASSERT_TRUE(running.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    std::vector<std::string> siblings = SiblingsOf(dir.Path(), "prog.lst");
    std::erase(siblings, killed[0]);
    ASSERT_EQ(1u, siblings.size());
    // Both written, as far as their times tell, before any program now running started.
    AgeByAnHour(siblings[0]);
    AgeByAnHour(killed[0]);
    plat::ForgetListedFolders();
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("another save's")));
    EXPECT_TRUE(std::filesystem::exists(siblings[0]));
    EXPECT_FALSE(std::filesystem::exists(killed[0])) << "the sweep ran, and the lock alone kept the running one";
    EXPECT_TRUE(running.Commit(plat::Flush::kNone)) << std::strerror(errno);
    EXPECT_EQ(text, ReadBytes(file));
  }
  EXPECT_EQ(1u, plat::testing::EntryCount(dir.Path()));
  plat::UseUnnamedSiblings(true);
}

// A file system that reports a failed write only at the sibling's close
// fails the save, and the old file (or none) stays at the name, whatever the
// sibling and the flush.
TEST(WriteFileAtomic, AWriteFailureToldAtTheCloseLeavesTheOldFile) {
  for (const bool unnamed : {true, false})
    for (const bool existed : {true, false})
      for (const plat::Flush flush : {plat::Flush::kNone, plat::Flush::kToDisk, plat::Flush::kScratch}) {
        SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + " sibling, " + (existed ? "old file" : "no file") +
                     ", " + FlushName(flush));
        plat::UseUnnamedSiblings(unnamed);
        ScratchFolder dir;
        const std::string file = dir / "prog.C";
        if (existed) WriteBytes(file, "old");
        plat::FailSiblingClosesWith(EIO);
        const bool saved = plat::WriteFileAtomic(file, std::string_view("new"), flush);
        const int error = errno;
        plat::FailSiblingClosesWith(0);
        EXPECT_FALSE(saved);
        EXPECT_EQ(EIO, error);
        EXPECT_EQ(std::strerror(EIO), plat::WriteFailureReason());
        EXPECT_EQ(existed ? "old" : "", ReadBytes(file));
        EXPECT_EQ(existed ? 1u : 0u, plat::testing::EntryCount(dir.Path())) << "no sibling may stay";
      }
  plat::UseUnnamedSiblings(true);
}

// A file handed over in pieces (more of them than one system call takes, some
// empty) holds them one after another; a disk that fills in the middle of
// them leaves the old file whole.
TEST(WriteFileAtomic, PiecesAreWrittenOneAfterAnother) {
  std::string whole;
  std::vector<std::string> texts;
  for (int i = 0; i < 2500; ++i) texts.push_back(std::string(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26)));
  std::vector<std::span<const std::uint8_t>> pieces;
  for (const std::string& text : texts) {
    pieces.emplace_back(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    whole += text;
  }
  ScratchFolder dir;
  const std::string file = dir / "pieces.bin";
  WriteBytes(file, "old");
  {
    plat::AtomicFile out(file);
    ASSERT_TRUE(out.Write(pieces));
    ASSERT_TRUE(out.Commit(plat::Flush::kNone));
  }
  EXPECT_EQ(whole, ReadBytes(file));
  {
    // A field written before its value was known is filled in place; the file does not grow.
    plat::AtomicFile out(file);
    const std::uint8_t head[] = {'?', '?', 'c', 'd'};
    const std::uint8_t known[] = {'a', 'b'};
    ASSERT_TRUE(out.Write(std::span<const std::uint8_t>(head)));
    ASSERT_TRUE(out.WriteAt(0, std::span<const std::uint8_t>(known)));
    ASSERT_TRUE(out.Commit(plat::Flush::kNone));
  }
  EXPECT_EQ("abcd", ReadBytes(file));
  ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view(whole)));

  plat::FailAtomicWritesAfter(whole.size() / 2);
  {
    plat::AtomicFile out(file);
    EXPECT_FALSE(out.Write(pieces));
    EXPECT_EQ(ENOSPC, errno);
    EXPECT_FALSE(out.Commit(plat::Flush::kNone));
  }
  plat::FailAtomicWritesAfter(std::nullopt);
  EXPECT_EQ(whole, ReadBytes(file));
  EXPECT_EQ(1u, plat::testing::EntryCount(dir.Path()));
}

// Runs handed to a file written behind arrive in order; a file it cannot
// create is told as the writers tell it; one dropped unfinished leaves the
// old file, and no sibling, behind.
TEST(WriteBehind, RunsArriveInOrderAndFailuresAreTold) {
  ScratchFolder dir;
  const std::string file = dir / "behind.bin";
  WriteBytes(file, "old");
  std::string whole;
  {
    plat::WriteBehind behind(file);
    for (int i = 0; i < 300; ++i) {
      auto text = std::make_shared<const std::string>(std::string(static_cast<std::size_t>(i % 50), static_cast<char>('a' + i % 26)) + "|");
      whole += *text + *text;
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
      behind.Hand(text, {bytes, bytes});
    }
    std::string why;
    std::unique_ptr<plat::AtomicFile> done = behind.Finish(why);
    ASSERT_NE(nullptr, done);
    EXPECT_EQ("", why);
    ASSERT_TRUE(done->Commit(plat::Flush::kNone));
  }
  EXPECT_EQ(whole, ReadBytes(file));
  {
    plat::WriteBehind dropped(file);
    auto text = std::make_shared<const std::string>("new");
    dropped.Hand(text, {std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size())});
  }
  EXPECT_EQ(whole, ReadBytes(file));
  EXPECT_EQ(1u, plat::testing::EntryCount(dir.Path()));

  plat::WriteBehind nowhere(dir / "no/such/file");
  std::string why;
  EXPECT_EQ(nullptr, nowhere.Finish(why));
  EXPECT_EQ("No such file or directory", why);
}

// The last run is told ahead of the finish, so that the thread writes it
// meanwhile; a run handed after that cannot be in the file, and none is given.
TEST(WriteBehind, ARunHandedAfterTheLastLeavesTheOldFile) {
  ScratchFolder dir;
  const std::string file = dir / "behind.bin";
  WriteBytes(file, "old");
  const auto hand = [](plat::WriteBehind& behind, const char* text) {
    auto kept = std::make_shared<const std::string>(text);
    behind.Hand(kept, {std::span(reinterpret_cast<const std::uint8_t*>(kept->data()), kept->size())});
  };
  std::string why;
  {
    plat::WriteBehind behind(file);
    hand(behind, "first|");
    behind.HandedAll();
    hand(behind, "late|");
    EXPECT_EQ(nullptr, behind.Finish(why));
  }
  EXPECT_EQ("old", ReadBytes(file));
  EXPECT_EQ(1u, plat::testing::EntryCount(dir.Path()));
  plat::WriteBehind behind(file);
  hand(behind, "first|");
  hand(behind, "last|");
  behind.HandedAll();
  const std::unique_ptr<plat::AtomicFile> done = behind.Finish(why);
  ASSERT_NE(nullptr, done);
  ASSERT_TRUE(done->Commit(plat::Flush::kNone));
  EXPECT_EQ("first|last|", ReadBytes(file));
}

// The bytes of a run are freed by the thread that handed them over, never by
// the writing thread, which would take the allocator's lock from under it.
TEST(WriteBehind, WrittenRunsAreFreedByTheThreadThatHandedThem) {
  ScratchFolder dir;
  // Notes the thread that ends it.
  struct Owner {
    Owner(std::vector<std::thread::id>& e, std::mutex& m) : ends(&e), mutex(&m), text(1000, 'r') {}
    Owner(const Owner&) = delete;
    std::vector<std::thread::id>* ends;
    std::mutex* mutex;
    std::string text;
    ~Owner() {
      const std::lock_guard lock(*mutex);
      ends->push_back(std::this_thread::get_id());
    }
  };
  std::vector<std::thread::id> ends;
  std::mutex mutex;
  constexpr int kRuns = 200;
  {
    plat::WriteBehind behind(dir / "behind.bin");
    for (int i = 0; i < kRuns; ++i) {
      auto owner = std::make_shared<Owner>(ends, mutex);
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(owner->text.data()),
                                                owner->text.size());
      behind.Hand(std::move(owner), {bytes});
    }
    std::string why;
    ASSERT_NE(nullptr, behind.Finish(why));
  }
  const std::lock_guard lock(mutex);
  ASSERT_EQ(ends.size(), static_cast<std::size_t>(kRuns));
  EXPECT_EQ(std::count(ends.begin(), ends.end(), std::this_thread::get_id()), kRuns);
}

// Where no thread can be started (a limit on processes), each run is written
// as it is handed over, to the same file, and failures are told the same way.
TEST(WriteBehind, WithoutAThreadRunsAreWrittenAsTheyAreHanded) {
  if (!plat::testing::RunningAsRoot()) GTEST_SKIP() << "a limit on processes does not bind root: it takes another user";
  ScratchFolder dir;
  ASSERT_EQ(0, ::chmod(dir.Path().c_str(), 0777));
  const std::string file = dir / "behind.bin";
  const std::string said = RunAsUser(65533, [&] {
    const rlimit one{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &one) != 0) return std::string("no limit");
    try {
      std::thread([] {}).join();
      return std::string("a thread started");
    } catch (const std::system_error&) {
    }
    // A large file of this user's is there to be replaced: its end, too, comes without a thread.
    if (!plat::WriteFileAtomic(file, std::string(std::size_t{1} << 20, 'o'), plat::Flush::kNone))
      return std::string("no old file");
    std::string whole;
    plat::WriteBehind behind(file);
    for (int i = 0; i < 3; ++i) {
      auto text = std::make_shared<const std::string>("run " + std::to_string(i) + "|");
      whole += *text;
      behind.Hand(text, {std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size())});
    }
    std::string why;
    const std::unique_ptr<plat::AtomicFile> done = behind.Finish(why);
    if (!done || !done->Commit(plat::Flush::kNone)) return "not saved: " + why;
    if (ReadBytes(file) != whole) return "saved " + ReadBytes(file);
    // A run after the last is not written here either.
    plat::WriteBehind late(dir / "late.bin");
    auto text = std::make_shared<const std::string>("late");
    late.HandedAll();
    late.Hand(text, {std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size())});
    if (late.Finish(why)) return std::string("a run after the last was written");
    plat::WriteBehind nowhere(dir / "no/such/file");
    nowhere.Hand(nullptr, {});
    return nowhere.Finish(why) ? std::string("saved nowhere") : why;
  });
  EXPECT_EQ("No such file or directory", said);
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
    EXPECT_EQ("the disk is full", plat::WriteFailureReason());
    EXPECT_EQ("'" + dir / "src" + "': the disk is full", plat::WriteFailureText());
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
  EXPECT_EQ("the disk is full", plat::WriteFailureReason());
  EXPECT_EQ(old, ReadBytes(disk / "src"));
  EXPECT_EQ(2u, plat::testing::EntryCount(disk.Path())) << "only the file and the filler";
}

// Whether the file system of `folder` makes files without a name (O_TMPFILE).
bool MakesUnnamedFiles(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Runs the test's body with siblings named from the start, then as the file system allows.
class SiblingForms : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { plat::UseUnnamedSiblings(GetParam()); }
  void TearDown() override { plat::UseUnnamedSiblings(true); }
  bool Unnamed(const std::string& folder) const { return GetParam() && MakesUnnamedFiles(folder); }
};
INSTANTIATE_TEST_SUITE_P(Siblings, SiblingForms, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Unnamed" : "Named"; });

TEST_P(SiblingForms, TheSiblingIsClosedToOthersUntilItTakesTheFilesPlace) {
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
      // A sibling without a name cannot be opened by anybody.
      ASSERT_EQ(Unnamed(dir.Path()) ? 0u : 1u, siblings.size());
      if (siblings.empty()) return;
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

// Nobody can foresee the name of a sibling, so nobody can take it first: a
// thousand names of the form of earlier versions, planted by another user as
// links the clean-up never touches, leave a save untouched.
TEST_P(SiblingForms, NamesPlantedAheadNeverStopASave) {
  ScratchFolder dir;
  const std::string file = dir / "shared.brb";
  WriteBytes(file, "old");
  for (int n = 1; n <= 1000; ++n)
    ASSERT_EQ(0, ::symlink((dir / "elsewhere").c_str(), (dir / (".shared.brb." + std::to_string(n) + ".new")).c_str()));
  ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("new"))) << std::strerror(errno);
  EXPECT_EQ("new", ReadBytes(file));
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
  EXPECT_EQ(1001u, plat::testing::EntryCount(dir.Path()));

  // The names of two saves in a row have nothing in common a planter could use.
  std::vector<std::string> names;
  for (int save = 0; save < 2; ++save) {
    plat::AtomicFile writer(dir / "fresh.brb");
    ASSERT_TRUE(writer.Ok());
    ASSERT_TRUE(writer.Write(std::span<const std::uint8_t>()));
    const auto siblings = SiblingsOf(dir.Path(), "fresh.brb");
    if (Unnamed(dir.Path())) {
      EXPECT_TRUE(siblings.empty());
      continue;
    }
    ASSERT_EQ(1u, siblings.size());
    names.push_back(std::filesystem::path(siblings[0]).filename().string());
    ASSERT_TRUE(writer.Commit());
  }
  if (names.size() == 2) {
    EXPECT_NE(names[0], names[1]);
    for (const std::string& name : names) {
      const std::size_t prefix = std::string(".fresh.brb.").size();
      const std::string counter = name.substr(prefix, name.size() - prefix - std::string(".new").size());
      EXPECT_EQ(16u, counter.size()) << name;
    }
  }
}

// Any name the file system takes saves, however near its limit: a sibling
// whose name would pass the limit takes a shorter one, and what a killed save
// of such a file left still goes at its next save. A name past the limit is
// refused, saying so.
TEST_P(SiblingForms, AnyNameTheFileSystemTakesSaves) {
  ScratchFolder dir;
  plat::ForgetListedFolders();
  const std::size_t most = static_cast<std::size_t>(::pathconf(dir.Path().c_str(), _PC_NAME_MAX));
  ASSERT_GE(most, 255u);
  std::string accented;  // two bytes a letter, one byte short of the limit: the cut must not split a letter
  while (accented.size() + 2 < most) accented += "\xc3\xa9";
  const std::vector<std::string> names = {std::string(233, 'a'), std::string(234, 'b'), std::string(most, 'c'),
                                          accented + "d"};
  const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    const std::string file = dir / name;
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("first"))) << std::strerror(errno);
    // What a save killed an hour ago left, under the sibling name a save of this name takes.
    plat::testing::RunInChild killed = plat::testing::StartRunInChild([&] {
      plat::UseUnnamedSiblings(false);
      auto* save = new plat::AtomicFile(file);  // never ended: the process is killed
      return save->Ok() ? std::string("open") : std::string();
    });
    ::kill(killed.pid, SIGKILL);
    ::waitpid(killed.pid, nullptr, 0);
    ::close(killed.release);
    ASSERT_FALSE(killed.path.empty());
    std::string stale;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      if (entry.path().filename().string().ends_with(".new")) stale = entry.path().string();
    ASSERT_FALSE(stale.empty());
    ASSERT_LE(std::filesystem::path(stale).filename().string().size(), most);
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, stale.c_str(), hourAgo, 0));
    plat::ForgetListedFolders();

    plat::AtomicFile save(file);
    std::FILE* stream = save.Stream();
    ASSERT_NE(nullptr, stream) << std::strerror(errno);
    std::fputs("second", stream);
    ASSERT_TRUE(save.Commit()) << std::strerror(errno);
    EXPECT_EQ("second", ReadBytes(file));
    EXPECT_FALSE(std::filesystem::exists(stale)) << "the killed save's sibling stays";
    EXPECT_EQ(1u, plat::testing::EntryCount(dir.Path()));
    std::filesystem::remove(file);
  }
  const std::string tooLong = dir / std::string(most + 1, 'e');
  EXPECT_FALSE(plat::WriteFileAtomic(tooLong, std::string_view("x")));
  EXPECT_EQ(ENAMETOOLONG, errno);
  EXPECT_EQ("the name is too long", plat::WriteFailureReason());
  EXPECT_EQ(0u, plat::testing::EntryCount(dir.Path()));
}

// A save removes the siblings that killed saves of its file left, and only
// what a save marked as its sibling: a user's file of a sibling's name, as
// old as it may be, stays, as do copies of a sibling (cp -p keeps its time,
// cp -a its attributes too), a file a save made renamed to a sibling's name,
// names of the forms of earlier versions, a link, another file's sibling, and
// a sibling written since this program started. So it is where the file
// system keeps no extended attributes (vfat, some network mounts): there a
// note in the user's record folder names each sibling a save made.
TEST_P(SiblingMarks, OnlySiblingsKilledSavesLeftAreSwept) {
  ScratchFolder dir;
  plat::ForgetListedFolders();  // the folder may have the inode number of one listed before
  const std::string file = dir / "big.brb";
  WriteBytes(file, "old");
  const std::vector<std::string> killed = SiblingsOfKilledSaves(dir.Path(), "big.brb", 3);
  ASSERT_EQ(3u, killed.size());
  for (const std::string& path : killed) AgeByAnHour(path);
  const std::vector<std::string> otherFiles = SiblingsOfKilledSaves(dir.Path(), "other.brb", 1);
  ASSERT_EQ(1u, otherFiles.size());
  AgeByAnHour(otherFiles[0]);

  struct Kept {
    const char* what;
    std::string name;
    std::function<void(const std::string&)> make;
  };
  const auto usersFile = [](const std::string& path) { WriteBytes(path, "the user's"); };
  const std::vector<Kept> kept = {
      {"the user's file", ".big.brb.1a.new", usersFile},
      {"the user's file of a save's name form", ".big.brb.3f9a0c1d2e4b5a69.new", usersFile},
      {"a copy of a sibling, as cp -p makes it", ".big.brb.00000000000000c1.new",
       [&](const std::string& path) { CopyAsCpDoes(killed[0], path, false); }},
      {"a copy of a sibling, as cp -a makes it", ".big.brb.00000000000000c2.new",
       [&](const std::string& path) { CopyAsCpDoes(killed[0], path, true); }},
      {"a file a save made, renamed", ".big.brb.00000000000000c3.new",
       [&](const std::string& path) {
         for (const bool unnamed : {true, false}) {
           plat::UseUnnamedSiblings(unnamed);
           ASSERT_TRUE(plat::WriteFileAtomic(dir / "saved.brb", std::string_view("saved")));
         }
         plat::UseUnnamedSiblings(true);
         std::filesystem::rename(dir / "saved.brb", path);
       }},
      {"a link", ".big.brb.00000000000000c4.new",
       [&](const std::string& path) { std::filesystem::create_symlink(dir / "elsewhere", path); }},
  };
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.what);
    k.make(dir / k.name);
    AgeByAnHour(dir / k.name);
  }
  // Names of the form of earlier versions, which numbered siblings: no save marked them.
  const auto earlier = [&](int n) { return dir / (".big.brb." + std::to_string(n) + ".new"); };
  for (int n = 1; n <= 1000; ++n) {
    WriteBytes(earlier(n), "half");
    AgeByAnHour(earlier(n));
  }
  const std::vector<std::string> fresh = SiblingsOfKilledSaves(dir.Path(), "big.brb", 1);
  ASSERT_EQ(1u, fresh.size());

  plat::ForgetListedFolders();  // the save of "saved.brb" listed the folder before all was there
  ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("new")));
  EXPECT_EQ("new", ReadBytes(file));
  for (const std::string& path : killed) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const Kept& k : kept) EXPECT_TRUE(std::filesystem::is_symlink(dir / k.name) || std::filesystem::exists(dir / k.name)) << k.what;
  EXPECT_EQ("the user's", ReadBytes(dir / kept[0].name));
  EXPECT_EQ("saved", ReadBytes(dir / kept[4].name));
  for (int n = 1; n <= 1000; ++n) EXPECT_TRUE(std::filesystem::exists(earlier(n))) << n;
  EXPECT_TRUE(std::filesystem::exists(otherFiles[0]));
  EXPECT_TRUE(std::filesystem::exists(fresh[0]));

  // A sibling an earlier version marked still goes: its mark named no name,
  // or the name whole, where this one names the name's digest.
  const std::vector<std::pair<const char*, std::function<std::string(std::string_view key, const std::string& name)>>>
      earlierMarks = {
          {"no name", [](std::string_view key, const std::string&) { return std::string(key); }},
          {"the whole name", [](std::string_view key, const std::string& name) { return std::string(key) + ' ' + name; }},
      };
  for (const auto& [form, earlierMark] : GetParam() ? earlierMarks : decltype(earlierMarks){}) {
    SCOPED_TRACE(form);
    const std::vector<std::string> earlierSave = SiblingsOfKilledSaves(dir.Path(), "big.brb", 1);
    ASSERT_EQ(1u, earlierSave.size());
    char mark[512];
    const ssize_t size = ::getxattr(earlierSave[0].c_str(), "user.brisvane.save-sibling", mark, sizeof mark);
    ASSERT_GT(size, 0);
    const std::string_view ours(mark, static_cast<std::size_t>(size));
    const std::string theirs =
        earlierMark(ours.substr(0, ours.rfind(' ')), std::filesystem::path(earlierSave[0]).filename().string());
    ASSERT_EQ(0, ::setxattr(earlierSave[0].c_str(), "user.brisvane.save-sibling", theirs.data(), theirs.size(), 0));
    // Nor did they note it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cache_.Path()))
      if (entry.path().parent_path().filename() == "siblings") std::filesystem::remove(entry.path());
    AgeByAnHour(earlierSave[0]);
    plat::ForgetListedFolders();
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("new")));
    EXPECT_FALSE(std::filesystem::exists(earlierSave[0]));
  }

  // Another user's sibling is theirs to clear, never ours.
  if (!plat::testing::RunningAsRoot()) return;
  plat::ForgetListedFolders();
  const std::vector<std::string> theirs = SiblingsOfKilledSaves(dir.Path(), "big.brb", 1);
  ASSERT_EQ(1u, theirs.size());
  ASSERT_EQ(0, ::chown(theirs[0].c_str(), 65534, 65534));
  AgeByAnHour(theirs[0]);
  ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("newer")));
  EXPECT_EQ("newer", ReadBytes(file));
  EXPECT_EQ("half", ReadBytes(theirs[0]));
}

// A save killed at any step leaves nothing, or a sibling its mark or note
// names, which the file's next save removes; whatever a kill leaves at the
// file's own name is the user's, kept under any sibling's name they give it.
// Each sibling form, with marks and with notes, flushed and as a scratch file.
std::vector<std::string> stepsSeen;
const char* stepToKillAt = nullptr;
void NoteStep(const char* step) { stepsSeen.emplace_back(step); }
void KillAtStep(const char* step) {
  if (std::strcmp(step, stepToKillAt) == 0) ::raise(SIGKILL);
}

class KilledSaves : public ::testing::TestWithParam<std::tuple<bool, bool, plat::Flush>> {
 protected:
  void SetUp() override {
    ::setenv("XDG_CACHE_HOME", cache_.Path().c_str(), 1);
    plat::UseUnnamedSiblings(std::get<0>(GetParam()));
    plat::UseSiblingMarks(std::get<1>(GetParam()));
  }
  void TearDown() override {
    plat::OnSaveSteps(nullptr);
    plat::UseUnnamedSiblings(true);
    plat::UseSiblingMarks(true);
    if (saved_) ::setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
  }
  ScratchFolder cache_;
  std::optional<std::string> saved_ =
      std::getenv("XDG_CACHE_HOME") ? std::optional<std::string>(std::getenv("XDG_CACHE_HOME")) : std::nullopt;
};
INSTANTIATE_TEST_SUITE_P(
    Forms, KilledSaves,
    ::testing::Combine(::testing::Bool(), ::testing::Bool(), ::testing::Values(plat::Flush::kToDisk, plat::Flush::kScratch)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) ? "Unnamed" : "Named") + (std::get<1>(info.param) ? "Marks" : "Notes") +
             (std::get<2>(info.param) == plat::Flush::kScratch ? "Scratch" : "Flushed");
    });

TEST_P(KilledSaves, AnyStepLeavesNothingTheNextSaveKeeps) {
  const plat::Flush flush = std::get<2>(GetParam());
  ScratchFolder dir;
  const std::string file = dir / "out.lib";
  WriteBytes(file, "old");
  stepsSeen.clear();
  plat::OnSaveSteps(NoteStep);
  ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("saved"), flush));
  plat::OnSaveSteps(nullptr);
  ASSERT_GE(stepsSeen.size(), 3u);
  const std::vector<std::string> steps = stepsSeen;
  for (const std::string& step : steps) {
    SCOPED_TRACE(step);
    stepToKillAt = step.c_str();
    const pid_t pid = ::fork();
    if (pid == 0) {
      plat::OnSaveSteps(KillAtStep);
      plat::WriteFileAtomic(file, std::string_view("killed"), flush);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status)) << "the step was not reached";
    const std::string atTheName = ReadBytes(file);
    EXPECT_TRUE(atTheName == "saved" || atTheName == "killed") << atTheName;
    // The user renames what the name holds to a sibling's name; all was written before this program started.
    const std::string usersFile = dir / ".out.lib.00000000000000c9.new";
    ASSERT_EQ(0, ::rename(file.c_str(), usersFile.c_str()));
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) AgeByAnHour(entry.path().string());
    plat::ForgetListedFolders();
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("saved"), flush));
    EXPECT_EQ(atTheName, ReadBytes(usersFile)) << "the user's file of a sibling's name stays";
    std::vector<std::string> left = SiblingsOf(dir.Path(), "out.lib");
    std::erase(left, usersFile);
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_EQ(2u, plat::testing::EntryCount(dir.Path()));
    ASSERT_EQ(0, ::unlink(usersFile.c_str()));
  }
}

// The clean-up lists a folder once per process: the thousandth save in a
// large folder costs what the second does. Siblings a killed save left in a
// folder already listed are still removed at their file's next save.
TEST(WriteFileAtomic, EachFolderIsListedForStaleSiblingsOncePerProcess) {
  ScratchFolder one, two;
  plat::ForgetListedFolders();
  const std::vector<std::string> left = SiblingsOfKilledSaves(one.Path(), "later.brb", 1);
  ASSERT_EQ(1u, left.size());
  const std::string later = left[0];
  AgeByAnHour(later);

  std::filesystem::create_directory(one / "sub");
  const std::size_t before = plat::SiblingFolderListings();
  for (int save = 0; save < 50; ++save) {
    ASSERT_TRUE(plat::WriteFileAtomic(one / ("file" + std::to_string(save % 5)), std::string_view("text")));
    ASSERT_TRUE(plat::WriteFileAtomic(one / "sub/../file9", std::string_view("text"))) << "the same folder by another path";
  }
  EXPECT_EQ(before + 1, plat::SiblingFolderListings());
  EXPECT_TRUE(std::filesystem::exists(later)) << "not yet saved";
  ASSERT_TRUE(plat::WriteFileAtomic(one / "later.brb", std::string_view("text")));
  EXPECT_FALSE(std::filesystem::exists(later));
  EXPECT_EQ(before + 1, plat::SiblingFolderListings());
  ASSERT_TRUE(plat::WriteFileAtomic(two / "file", std::string_view("text")));
  EXPECT_EQ(before + 2, plat::SiblingFolderListings());
}

}  // namespace
