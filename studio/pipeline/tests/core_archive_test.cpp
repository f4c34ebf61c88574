// Core archives made by the packer's writer, extracted the way a build does.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <random>

#include "core_archive.h"
#include "core_archive_writer.h"
#include "toolshared/coretransform.h"
#include "scratch_folder.h"

namespace studio {
namespace {

namespace fs = std::filesystem;

// Extraction writes into the folder named by TMP (the expectations read tmp/~Temp.a), so SetUp
// points TMP at the scratch tmp folder. TearDown puts the old value back, or unsets TMP if there
// was none, so later tests see the environment as it was.
class CoreArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tmp = std::getenv("TMP")) savedTmp_ = tmp;
    fs::create_directories(scratch_ / "prog/Lib");
    fs::create_directories(scratch_ / "tmp");
    setenv("TMP", (scratch_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    if (savedTmp_)
      setenv("TMP", savedTmp_->c_str(), 1);
    else
      unsetenv("TMP");
  }
  std::string Path(const std::string& relative) const { return scratch_ / relative; }
  // Pack returns void so that it can use ASSERT_TRUE. A failed pack ends only this helper, not the
  // test that called it, and the writer's error text is printed with the failure.
  void Pack(const std::string& relative, const std::vector<corepack::CoreArchiveEntry>& entries) const {
    std::string error;
    ASSERT_TRUE(corepack::WriteCoreArchive(Path(relative), entries, error)) << error;
  }
  // The names are sorted so the comparisons do not depend on directory order. In byte order
  // "notes.txt" comes before "~Temp.a" because '~' sorts after the letters.
  std::vector<std::string> TmpNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Path("tmp"))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  plat::testing::ScratchFolder scratch_;
  std::optional<std::string> savedTmp_;
};

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Ids -1 and 1 both give KSM1.cor. Id 3 returns the file that already exists under its own
// spelling, ksm3.COR, so the lookup ignores case. Ids 0 and 1, which have no file, get the default
// "KSMn.cor" form.
TEST_F(CoreArchive, TheBoardIdChoosesTheArchive) {
  plat::testing::WriteBytes(Path("prog/Lib/ksm3.COR"), "x");
  const QString prog = QString::fromStdString(Path("prog/"));
  EXPECT_EQ(CoreArchivePath(prog, -1).toStdString(), Path("prog/Lib/KSM1.cor"));
  EXPECT_EQ(CoreArchivePath(prog, 1).toStdString(), Path("prog/Lib/KSM1.cor"));
  EXPECT_EQ(CoreArchivePath(prog, 3).toStdString(), Path("prog/Lib/ksm3.COR"));
  EXPECT_EQ(CoreArchivePath(prog, 0).toStdString(), Path("prog/Lib/KSM0.cor"));
}

TEST_F(CoreArchive, ALargeArchiveExtractsLikeASmallOne) {
  // Bytes that do not compress, so that the stored archive passes 1 MB.
  std::mt19937 random(7);
  std::vector<std::uint8_t> big(kCoreTransferBufferSize + 300000);
  for (auto& b : big) b = static_cast<std::uint8_t>(random());
  Pack("prog/Lib/KSM2.cor", {{"~Temp.a", big}, {"notes.txt", Bytes("core")}});
  ASSERT_GT(fs::file_size(Path("prog/Lib/KSM2.cor")), kCoreTransferBufferSize);
  Pack("prog/Lib/KSM1.cor", {{"~Temp.a", Bytes("small library")}});

  QStringList extracted;
  ASSERT_TRUE(ExtractCoreArchives(CoreArchivePath(QString::fromStdString(Path("prog/")), 2), &extracted));
  EXPECT_EQ(plat::testing::ReadBytes(Path("tmp/~Temp.a")), std::string(big.begin(), big.end()));
  EXPECT_EQ(extracted, (QStringList{QString::fromStdString(Path("tmp/~Temp.a")),
                                    QString::fromStdString(Path("tmp/notes.txt"))}));
  // Extracting KSM1 afterwards replaces the large ~Temp.a with the small one, while notes.txt from
  // the first archive stays. That is why tmp then holds exactly two names.
  ASSERT_TRUE(ExtractCoreArchives(CoreArchivePath(QString::fromStdString(Path("prog/")), -1)));
  EXPECT_EQ(plat::testing::ReadBytes(Path("tmp/~Temp.a")), "small library");
  EXPECT_EQ(TmpNames(), (std::vector<std::string>{"notes.txt", "~Temp.a"}));
}

// The packer's working zip lies in the user's own temporary folder under a
// name nobody can foresee: every counted name taken first beside the archive
// (a folder others may write) stops no pack, and those names stay theirs.
TEST_F(CoreArchive, NamesTakenAheadBesideTheArchiveNeverStopAPack) {
  // All 65535 counted names, ~corepack0001.zip to ~corepackFFFF.zip, are created beforehand with
  // O_EXCL. The pack then succeeds, the Lib folder holds those 65535 files plus the archive
  // (0xFFFF + 1), and tmp holds only the extracted entry.
  for (unsigned n = 1; n <= 0xFFFF; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "~corepack%04X.zip", n);
    const int fd = ::open(Path("prog/Lib/" + std::string(name)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  Pack("prog/Lib/KSM1.cor", {{"~Temp.a", Bytes("small library")}});
  ASSERT_TRUE(ExtractCoreArchives(CoreArchivePath(QString::fromStdString(Path("prog/")), 1)));
  EXPECT_EQ(plat::testing::ReadBytes(Path("tmp/~Temp.a")), "small library");
  std::size_t beside = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Path("prog/Lib"))) ++beside;
  EXPECT_EQ(beside, 0xFFFFu + 1);
  EXPECT_EQ(TmpNames(), std::vector<std::string>{"~Temp.a"});
}

// StoreThroughTransform stores the raw bytes through the byte transform, so the archive decodes to
// something that is not a zip and extraction fails. KSM4.cor does not exist and fails too. Neither
// failure leaves anything in tmp.
TEST_F(CoreArchive, FailuresLeaveNoPlainCopy) {
  std::string error;
  ASSERT_TRUE(corepack::StoreThroughTransform(Path("prog/Lib/KSM1.cor"), Bytes("not a zip at all"), error));
  EXPECT_FALSE(ExtractCoreArchives(QString::fromStdString(Path("prog/Lib/KSM1.cor"))));
  EXPECT_FALSE(ExtractCoreArchives(QString::fromStdString(Path("prog/Lib/KSM4.cor"))));
  EXPECT_TRUE(TmpNames().empty());
}

// Parent climbs, absolute paths, nested climbs, backslash climbs and drive prefixes are all
// refused. The good ~Temp.a packed ahead of them is still found in tmp, and no "escaped" file
// appears in the scratch root, which is where "../escaped" from tmp would land.
TEST_F(CoreArchive, EntriesThatClimbOutOfTheFolderAreRefused) {
  for (const char* name : {"../escaped", "/abs/escaped", "a/../../escaped", "..\\escaped", "C:escaped"}) {
    Pack("prog/Lib/KSM1.cor", {{"~Temp.a", Bytes("library")}, {name, Bytes("evil")}});
    EXPECT_FALSE(ExtractCoreArchives(QString::fromStdString(Path("prog/Lib/KSM1.cor")))) << name;
    EXPECT_FALSE(fs::exists(Path("escaped"))) << name;
    EXPECT_EQ(TmpNames(), (std::vector<std::string>{"~Temp.a"})) << name;
  }
}

// tmp/~Temp.a is a symbolic link to victim before extraction. The extract fails instead of
// following the link, and victim keeps its bytes.
TEST_F(CoreArchive, AnExtractedEntryNeverWritesThroughALink) {
  Pack("prog/Lib/KSM1.cor", {{"~Temp.a", Bytes("library")}});
  plat::testing::WriteBytes(Path("victim"), "keep");
  fs::create_symlink(Path("victim"), Path("tmp/~Temp.a"));
  EXPECT_FALSE(ExtractCoreArchives(QString::fromStdString(Path("prog/Lib/KSM1.cor"))));
  EXPECT_EQ(plat::testing::ReadBytes(Path("victim")), "keep");
}

// Stored names of 1,024 bytes and more are read whole: one made of short
// folders is extracted under its full name, one that no file system takes fails.
TEST_F(CoreArchive, LongEntryNamesAreReadWhole) {
  // Each "folder/" is 7 bytes, and the loop stops at 215 of them (1505 bytes). With "~Temp.a" the
  // stored name is 1512 bytes, yet each part is short enough to create.
  std::string deep;
  while (deep.size() < 1500) deep += "folder/";
  deep += "~Temp.a";
  Pack("prog/Lib/KSM1.cor", {{deep, Bytes("deep library")}});
  QStringList extracted;
  ASSERT_TRUE(ExtractCoreArchives(QString::fromStdString(Path("prog/Lib/KSM1.cor")), &extracted));
  EXPECT_EQ(extracted, QStringList{QString::fromStdString(Path("tmp/") + deep)});
  EXPECT_EQ(plat::testing::ReadBytes(Path("tmp/") + deep), "deep library");

  // A single 1024-byte name is one path part longer than file systems accept, so this extract
  // fails.
  Pack("prog/Lib/KSM1.cor", {{std::string(1024, 'N'), Bytes("library")}});
  EXPECT_FALSE(ExtractCoreArchives(QString::fromStdString(Path("prog/Lib/KSM1.cor"))));
}

// An archive with no entries counts as a success, but it reports nothing extracted and writes
// nothing to tmp.
TEST_F(CoreArchive, AnArchiveWithoutEntriesExtractsNothing) {
  Pack("prog/Lib/KSM1.cor", {});
  QStringList extracted;
  EXPECT_TRUE(ExtractCoreArchives(QString::fromStdString(Path("prog/Lib/KSM1.cor")), &extracted));
  EXPECT_TRUE(extracted.isEmpty());
  EXPECT_TRUE(TmpNames().empty());
}

// Over all 256 values PlainCoreByte undoes StoredCoreByte. The 'P' check shows the transform
// changes at least that byte, so it is not the identity.
TEST(CoreTransform, EveryByteComesBack) {
  for (int b = 0; b < 256; ++b) {
    const auto plain = static_cast<std::uint8_t>(b);
    EXPECT_EQ(toolshared::PlainCoreByte(toolshared::StoredCoreByte(plain)), plain);
  }
  EXPECT_NE(toolshared::StoredCoreByte('P'), 'P');
}

}  // namespace
}  // namespace studio
