// INI behaviour beyond the golden files: the string forms, odd files, and
// writes that cannot happen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "ordinary_user.h"
#include "pipe_guard.h"
#include "platform/binio.h"
#include "platform/ini.h"
#include "scratch_folder.h"

namespace {

using plat::testing::ReadBytes;
using plat::testing::ScratchFolder;
using plat::testing::WriteBytes;
namespace ini = plat::ini;
using namespace std::string_literals;

TEST(Ini, StringFormsOnMissingFileGiveDefaults) {
  ScratchFolder dir;
  const std::string file = dir / "none.ini";
  EXPECT_EQ("dflt", ini::ReadString(file, "S", "K", "dflt \t "));
  EXPECT_EQ(0xFFFFFFFEu, ini::ReadInt(file, "S", "K", -2));
  EXPECT_TRUE(ini::ListSections(file).empty());
  EXPECT_TRUE(ini::ListKeys(file, "S").empty());
  EXPECT_FALSE(std::filesystem::exists(file)) << "reads must not create the file";
}

// A whole section in one read: each key once, with the value its own read gives.
TEST(Ini, ASectionReadsAsItsKeysWouldOneByOne) {
  ScratchFolder dir;
  const std::string file = dir / "list.ini";
  WriteBytes(file, "[A]\r\nx=1\r\n[Items]\r\n0 = 'first' \r\nKey=two\r\n; note\r\nKEY=again\r\n"
                   "=nameless\r\n1=\r\n[items]\r\n2=later\r\n");
  using Values = std::vector<std::pair<std::string, std::string>>;
  const Values values = ini::ReadSection(file, " items ");
  EXPECT_EQ(values, (Values{{"0", "first"}, {"Key", "two"}, {"1", ""}}));
  for (const auto& [key, value] : values) EXPECT_EQ(ini::ReadString(file, "Items", key, "-"), value) << key;
  EXPECT_TRUE(ini::ReadSection(file, "None").empty());
  EXPECT_TRUE(ini::ReadSection(dir / "none.ini", "Items").empty());
}

// A snapshot answers from the file as it was read: the look-ups of a reader
// that takes many keys agree with each other, and the file is read once.
TEST(Ini, ASnapshotAnswersFromTheFileAsItWasRead) {
  ScratchFolder dir;
  const std::string file = dir / "list.ini";
  WriteBytes(file, "[ID]\r\nsig = 'FRAMES' \r\nrepeat=0x10\r\n[Items]\r\n0=a\r\nkey=b\r\n");
  const ini::Snapshot snapshot(file);
  WriteBytes(file, "[ID]\r\nsig=other\r\n");
  EXPECT_EQ(snapshot.ReadString("id", "SIG", "-"), "FRAMES");
  EXPECT_EQ(snapshot.ReadString("ID", "none", "dflt \t"), "dflt");
  EXPECT_EQ(snapshot.ReadInt("ID", "Repeat", 7), 16u);
  EXPECT_EQ(snapshot.ReadInt("ID", "none", -2), 0xFFFFFFFEu);
  using Values = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(snapshot.ReadSection("items"), (Values{{"0", "a"}, {"key", "b"}}));
  const ini::Snapshot missing(dir / "none.ini");
  EXPECT_EQ(missing.ReadString("ID", "sig", "-"), "-");
  EXPECT_TRUE(missing.ReadSection("Items").empty());
}

// Files no tidy writer produces: each read gives a sensible answer, and a write
// afterwards changes only its own line.
TEST(Ini, OddLinesAreReadAndKept) {
  struct Case {
    const char* what;
    std::string content;
    const char* section;
    const char* key;
    std::string expected;  // from ReadString with default "-"
  };
  const Case cases[] = {
      {"zero bytes and junk before the first section", "\0\xFF\x01junk\r\n[S]\r\nk=1\r\n"s,
       "S", "k", "1"},
      {"a zero byte inside a value", "[S]\r\nk=a\0b\r\n"s, "S", "k", "a\0b"s},
      {"a lone bracket and a lone '='", "[\r\n=\r\n[S]\r\n=\r\nk=2", "S", "k", "2"},
      {"a header without a name", "[]\r\nk=3\r\n[S]\r\nk=4\r\n", "S", "k", "4"},
      {"keys before any section are nobody's", "k=5\r\n[S]\r\n", "S", "k", "-"},
      {"a value holding '=' and ']'", "[S]\r\nk = a=b] \r\n", "S", "k", "a=b]"},
      {"a 100000-byte value", "[S]\r\nk=" + std::string(100000, 'v'), "S", "k", std::string(100000, 'v')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    const std::string file = dir / "odd.ini";
    WriteBytes(file, c.content);
    EXPECT_EQ(c.expected, ini::ReadString(file, c.section, c.key, "-"));
    ASSERT_TRUE(ini::WriteString(file, "New", "n", "1"));
    const std::string after = ReadBytes(file);
    ASSERT_GE(after.size(), c.content.size());
    EXPECT_EQ(c.content, after.substr(0, c.content.size()));
    EXPECT_EQ("1", ini::ReadString(file, "New", "n"));
  }
}

// A write changes, adds or removes only its own line; everything else keeps its bytes.
TEST(Ini, EditsTouchOnlyTheirLines) {
  struct Case {
    const char* what;
    std::string before;
    std::function<bool(const std::string&)> edit;
    std::string after;
  };
  const auto write = [](const char* s, const char* k, const char* v) {
    return [=](const std::string& f) { return ini::WriteString(f, s, k, v); };
  };
  const Case cases[] = {
      {"update in an LF file keeps LF", "[S]\nk = old \nz=1\n", write("S", "k", "new"), "[S]\nk=new\nz=1\n"},
      {"new key after a last line without end", "[S]\r\nk=1", write("S", "j", "2"), "[S]\r\nk=1\r\nj=2\r\n"},
      {"new key after a comment, before blank lines", "[S]\r\nk=1\r\n; note\r\n\r\n[T]\r\n",
       write("S", "j", "2"), "[S]\r\nk=1\r\n; note\r\nj=2\r\n\r\n[T]\r\n"},
      {"new key in an empty section", "[S]\r\n\r\n[T]\r\n", write("S", "j", "2"), "[S]\r\nj=2\r\n\r\n[T]\r\n"},
      {"new key in a CR-only file", "[S]\rk=1\r", write("S", "j", "2"), "[S]\rk=1\rj=2\r\n"},
      {"new section after a byte-order mark alone", "\xEF\xBB\xBF", write("S", "k", "v"),
       "\xEF\xBB\xBF[S]\r\nk=v\r\n"},
      {"delete a last key without line end", "[S]\r\nj=0\r\nk=1",
       [](const std::string& f) { return ini::DeleteKey(f, "S", "k"); }, "[S]\r\nj=0\r\n"},
      {"delete the last section, comments and all", "[A]\r\na=1\r\n[S]\r\n;c\r\nk=1",
       [](const std::string& f) { return ini::DeleteSection(f, " s "); }, "[A]\r\na=1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    const std::string file = dir / "edit.ini";
    WriteBytes(file, c.before);
    EXPECT_TRUE(c.edit(file));
    EXPECT_EQ(c.after, ReadBytes(file));
  }
}

// Names and values that would make or hide lines of their own are refused.
TEST(Ini, WritesThatWouldBreakTheFileAreRefused) {
  ScratchFolder dir;
  const std::string file = dir / "set.ini";
  const std::string before = "[S]\r\nk=1\r\n";
  WriteBytes(file, before);
  EXPECT_FALSE(ini::WriteString(file, "", "k", "v"));
  EXPECT_FALSE(ini::WriteString(file, "S", " \t", "v"));
  EXPECT_FALSE(ini::WriteString(file, "S", "k", "v\r\n[Other]"));
  EXPECT_FALSE(ini::WriteString(file, "S\nT", "k", "v"));
  EXPECT_FALSE(ini::WriteString(file, "S", "k\rj", "v"));
  EXPECT_FALSE(ini::DeleteKey(file, "S", ""));
  EXPECT_FALSE(ini::DeleteSection(file, ""));
  EXPECT_EQ(before, ReadBytes(file));
}

// A batch gives the bytes its writes give one by one; a refused entry stores nothing; from an
// empty start the old file's other keys are gone.
TEST(Ini, BatchedWritesMatchSingleWrites) {
  ScratchFolder dir;
  const std::string before = "; kept\r\n[S]\r\nk=1\r\n\r\n[T]\r\nold=x\r\n";
  const ini::Entry entries[] = {{"S", "k", "2"}, {"S", "n", " 3"}, {"U", "a", "b"}, {"S", "k", "4"}};
  WriteBytes(dir / "one.ini", before);
  WriteBytes(dir / "batch.ini", before);
  for (const ini::Entry& e : entries) ASSERT_TRUE(ini::WriteString(dir / "one.ini", e.section, e.key, e.value));
  ASSERT_TRUE(ini::WriteStrings(dir / "batch.ini", entries));
  EXPECT_EQ(ReadBytes(dir / "one.ini"), ReadBytes(dir / "batch.ini"));

  const ini::Entry refused[] = {{"S", "k", "5"}, {"S", "", "v"}};
  const std::string batched = ReadBytes(dir / "batch.ini");
  EXPECT_FALSE(ini::WriteStrings(dir / "batch.ini", refused));
  EXPECT_EQ(batched, ReadBytes(dir / "batch.ini"));

  ASSERT_TRUE(ini::WriteStrings(dir / "batch.ini", std::span(entries, 2), ini::Start::kEmpty));
  EXPECT_EQ("[S]\r\nk=2\r\nn=3\r\n", ReadBytes(dir / "batch.ini"));

  // A value padded to its width keeps its blanks when asked to; a read still trims them.
  const ini::Entry padded[] = {{"S", "n", "  3", true}, {"S", "k", "  4"}};
  ASSERT_TRUE(ini::WriteStrings(dir / "batch.ini", padded));
  EXPECT_EQ("[S]\r\nk=4\r\nn=  3\r\n", ReadBytes(dir / "batch.ini"));
  EXPECT_EQ(ini::ReadString(dir / "batch.ini", "S", "n"), "3");
}

// Where the file cannot be written the call says so and the old file stays whole.
TEST(Ini, FailedWritesReturnFalseAndKeepTheFile) {
  ScratchFolder dir;
  EXPECT_FALSE(ini::WriteString(dir / "missing/set.ini", "S", "k", "v"));
  EXPECT_FALSE(ini::DeleteKey(dir / "missing/set.ini", "S", "k"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

  WriteBytes(dir / "plain", "x");
  EXPECT_FALSE(ini::WriteString(dir / "plain/set.ini", "S", "k", "v"));

  std::filesystem::create_directory(dir / "folder.ini");
  EXPECT_FALSE(ini::WriteString(dir / "folder.ini", "S", "k", "v"));
  EXPECT_FALSE(ini::DeleteSection(dir / "folder.ini", "S"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));
  EXPECT_EQ(2u, plat::testing::EntryCount(dir.Path())) << "a temporary file was left behind";
}

// A whole replacement needs nothing of the old file and reads none of it: a
// file too large or not allowed to read is replaced, while an edit of it is
// refused and keeps it.
TEST(Ini, AWholeReplacementReadsNothingOfTheOldFile) {
  plat::testing::AsOrdinaryUser([] {
    struct Case {
      const char* what;
      std::string before;
      mode_t mode;
    };
    const Case cases[] = {
        {"far larger than any INI text", "[S]\r\nk=1\r\n" + std::string(17 << 20, '\n'), 0644},
        {"unreadable", "[S]\r\nk=1\r\n", 0200},
    };
    const ini::Entry entries[] = {{"S", "k", "2"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      ScratchFolder dir;
      const std::string file = dir / "list.ini";
      WriteBytes(file, c.before);
      ::chmod(file.c_str(), c.mode);
      EXPECT_FALSE(ini::WriteStrings(file, entries));
      EXPECT_EQ("it cannot be read to change it", plat::WriteFailureReason());
      EXPECT_TRUE(ini::WriteStrings(file, entries, ini::Start::kEmpty));
      ::chmod(file.c_str(), 0644);
      EXPECT_EQ("[S]\r\nk=2\r\n", ReadBytes(file));
      EXPECT_EQ(1u, plat::testing::EntryCount(dir.Path()));
    }
  });
}

// A named pipe in place of the file is neither waited on nor replaced.
TEST(Ini, ANamedPipeReadsAsMissingAndIsNotWritten) {
  ScratchFolder dir;
  const std::string pipe = dir / "pipe.ini";
  ASSERT_TRUE(plat::testing::MakePipe(pipe));
  std::string value;
  bool wrote = true;
  ASSERT_TRUE(plat::testing::EndsWithoutWaiting(pipe, [&] {
    value = ini::ReadString(pipe, "S", "k", "fallback");
    wrote = ini::WriteString(pipe, "S", "k", "v");
  }));
  EXPECT_EQ("fallback", value);
  EXPECT_FALSE(wrote);
  struct stat st {};
  ASSERT_EQ(0, ::lstat(pipe.c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The reason a failed write gives names the file it was about, never one an
// earlier write failed on: an unreadable file and a value the file cannot hold
// fail before the writer is reached.
TEST(Ini, AFailedWriteSaysWhichFileItWasAbout) {
  ScratchFolder dir;
  const std::string pipe = dir / "pipe.ini", plain = dir / "plain.ini";
  ASSERT_TRUE(plat::testing::MakePipe(pipe));
  ASSERT_FALSE(ini::WriteString(dir / "missing/x.ini", "S", "k", "v"));
  ASSERT_NE(std::string::npos, plat::WriteFailureText().find("missing"));
  // The reason is kept per thread: read where the write ran.
  std::string why;
  ASSERT_TRUE(plat::testing::EndsWithoutWaiting(pipe, [&] {
    ASSERT_FALSE(ini::WriteString(dir / "missing/x.ini", "S", "k", "v"));
    EXPECT_FALSE(ini::WriteString(pipe, "S", "k", "v"));
    why = plat::WriteFailureText();
  }));
  EXPECT_EQ(0u, why.rfind("'" + pipe + "'", 0)) << why;
  EXPECT_FALSE(ini::WriteString(plain, "S", "k", "two\nlines"));
  EXPECT_EQ(0u, plat::WriteFailureText().rfind("'" + plain + "'", 0)) << plat::WriteFailureText();
  EXPECT_EQ("it cannot hold a blank name, or a name or value of more than one line", plat::WriteFailureReason());
}

TEST(Ini, PermissionsThatForbidTheWriteAreHonoured) {
  plat::testing::AsOrdinaryUser([] {
    const std::string before = "[S]\r\nk=1\r\n";
    struct Case {
      const char* what;
      mode_t fileMode;
      mode_t folderMode;
    };
    const Case cases[] = {
        {"read-only file", 0444, 0755},
        {"unreadable file is not taken for an empty one", 0200, 0755},
        {"folder without write permission", 0644, 0555},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      ScratchFolder dir;
      const std::string file = dir / "set.ini";
      WriteBytes(file, before);
      ::chmod(file.c_str(), c.fileMode);
      ::chmod(dir.Path().c_str(), c.folderMode);
      EXPECT_FALSE(ini::WriteString(file, "S", "j", "2"));
      EXPECT_FALSE(ini::DeleteKey(file, "S", "k"));
      ::chmod(dir.Path().c_str(), 0755);
      ::chmod(file.c_str(), 0644);
      EXPECT_EQ(before, ReadBytes(file));
      EXPECT_EQ(1u, plat::testing::EntryCount(dir.Path()));
    }
  });
}

}  // namespace
