// The library file as written and read: the empty layout, module offsets after
// adds and deletes, the sizes, and the word-offset directory of older files.
#include <gtest/gtest.h>

#include <random>

#include "library_fixture.h"
#include "objlib/library_format.h"

namespace objlib::testing {
namespace {

// Every record from the start of the file up to the first point where no whole record is scanned.
std::vector<RecordView> Records(const Bytes& file) {
  std::vector<RecordView> records;
  RecordView r;
  for (std::size_t at = 0; ScanRecord(file, at, r) == RecordScan::kRecord; at += r.size) records.push_back(r);
  return records;
}

// A new library is three records in a row (header, module names, dictionary) with nothing after
// the dictionary.
TEST_F(LibraryTest, NewLibraryHoldsHeaderAndEmptyDirectory) {
  const std::string lib = Path("empty.lib");
  ASSERT_TRUE(manager_.Create(lib));
  const Bytes file = Read(lib);
  const std::vector<RecordView> records = Records(file);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].type, kLibHedRecord);
  EXPECT_EQ(records[1].type, kLibNamRecord);
  EXPECT_EQ(records[2].type, kLibDicRecord);
  // The empty names and dictionary bodies each hold a single zero byte.
  EXPECT_EQ(Bytes(records[1].body.begin(), records[1].body.end()), Bytes{0});
  EXPECT_EQ(Bytes(records[2].body.begin(), records[2].body.end()), Bytes{0});
  EXPECT_EQ(records[2].offset + records[2].size, file.size());
  for (const RecordView& r : records) EXPECT_TRUE(r.sumOk);

  const LibraryDirectory& dir = manager_.Directory();
  EXPECT_EQ(dir.moduleCount, 0);
  // With no modules, the names record follows the header at once; it is five bytes framed, which
  // puts the dictionary five bytes later.
  EXPECT_EQ(dir.namesOffset, records[0].size);
  EXPECT_EQ(dir.dictionaryOffset, dir.namesOffset + 5);
  EXPECT_EQ(dir.storedPath, lib);
  // The title follows the stored path in the header.
  const std::string header(records[0].body.begin(), records[0].body.end());
  EXPECT_NE(header.find(std::string(kLibraryTitle)), std::string::npos);
}

TEST_F(LibraryTest, DeletingTheFirstModuleMovesTheSecondUpAndExtractsUnchanged) {
  // alpha is added first, so beta sits second, and beta's entry holds only its own public.
  const std::string lib = LibraryWith({{"alpha.obj", {"_alpha", "_shared_a"}}, {"beta.obj", {"_beta"}}});
  const Bytes beta = Read(Path("beta.obj"));
  ASSERT_EQ(manager_.Directory().modules.size(), 2u);
  EXPECT_EQ(manager_.Directory().modules[1].publics, std::vector<std::string>{"_beta"});

  // The module name matches without regard to case: ALPHA.OBJ deletes alpha.obj.
  ASSERT_TRUE(manager_.Delete(lib, "ALPHA.OBJ"));
  ASSERT_EQ(manager_.ReadDirectory(lib), DirectoryResult::kLoaded);
  const LibraryDirectory& dir = manager_.Directory();
  ASSERT_EQ(dir.modules.size(), 1u);
  EXPECT_EQ(dir.moduleCount, 1);
  EXPECT_EQ(dir.modules[0].name, "beta.obj");
  const Bytes file = Read(lib);
  const std::vector<RecordView> records = Records(file);
  // After the delete, beta starts right after the header and the names record right after beta, so
  // beta's module takes exactly as many bytes as beta.obj.
  EXPECT_EQ(dir.modules[0].offset, records[0].size);
  EXPECT_EQ(dir.namesOffset, dir.modules[0].offset + beta.size());
  EXPECT_TRUE(LeftOver().empty()) << LeftOver().front();

  // beta.obj is removed first because an extract never overwrites a file; the extracted copy must
  // equal the object as it was added.
  fs::remove(Path("beta.obj"));
  ASSERT_TRUE(manager_.Extract(lib, "beta.obj"));
  EXPECT_EQ(Read(Path("beta.obj")), beta);
  EXPECT_TRUE(TakeShown().empty());
}

TEST_F(LibraryTest, ModuleSizesCountAlignmentAndClass) {
  const std::string lib = Path("sizes.lib");
  ASSERT_TRUE(manager_.Create(lib));
  // A code section of 10 words aligned to 16 units; the data section of 4 bytes has no alignment.
  ASSERT_TRUE(manager_.Add(lib, SaveObject("sized.obj", FixtureObject("sized", {}, 20, 3)), "sized.obj"));
  const ModuleEntry& m = manager_.Directory().modules.at(0);
  // 20 bytes at a width of 2 give 10 words, and alignment code 3 adds up to 15, so maxRom is 25;
  // the 4-byte data section has code 1, which adds no slack to RAM.
  EXPECT_EQ(m.minRom, 10u);
  EXPECT_EQ(m.maxRom, 25u);
  EXPECT_EQ(m.minRam, 4);
  EXPECT_EQ(m.maxRam, 4);
  // Reading the file again must give the same sizes, so they are stored in the library and not
  // only held by the manager.
  ASSERT_EQ(manager_.ReadDirectory(lib), DirectoryResult::kLoaded);
  EXPECT_EQ(manager_.Directory().modules.at(0).maxRom, 25u);
}

TEST_F(LibraryTest, WordOffsetDirectoryIsReadAndRewrittenWithDwords) {
  const std::string lib = LibraryWith({{"one.obj", {"_one"}}});
  // Rewrite the module names in the older form: offsets and ROM sizes as words.
  LibraryDirectory dir = manager_.Directory();
  Bytes file = Read(lib);
  // Cuts the file at the names record, dropping it and the dictionary, and then appends the
  // word-form names record in their place.
  file.resize(dir.namesOffset);
  toolshared::RecordBody names;
  for (const ModuleEntry& m : dir.modules)
    names.Name(m.name).Word(static_cast<std::uint16_t>(m.offset)).Word(static_cast<std::uint16_t>(m.minRom))
        .Word(static_cast<std::uint16_t>(m.maxRom)).Word(m.minRam).Word(m.maxRam);
  ASSERT_TRUE(toolshared::AppendToolRecord(file, kLibNamWordRecord, names));
  // The dictionary moves to wherever the new names record ends, and the header, encoded again with
  // that offset, is copied over the first bytes of the file.
  dir.dictionaryOffset = static_cast<std::uint32_t>(file.size());
  const Bytes dictionary = EncodeDictionary(dir).value();
  file.insert(file.end(), dictionary.begin(), dictionary.end());
  const Bytes header = EncodeHeader(dir).value();
  std::copy(header.begin(), header.end(), file.begin());
  Write(lib, file);

  ASSERT_EQ(manager_.ReadDirectory(lib), DirectoryResult::kLoaded);
  EXPECT_EQ(manager_.Directory().modules.at(0).name, "one.obj");
  EXPECT_EQ(manager_.Directory().modules.at(0).publics, std::vector<std::string>{"_one"});
  // An add after reading the older form writes the names back as kLibNamRecord, which is checked
  // at the names offset the manager now holds.
  ASSERT_TRUE(manager_.Add(lib, SaveObject("two.obj", FixtureObject("two", {"_two"})), "two.obj"));
  const Bytes after = Read(lib);
  RecordView names2;
  ASSERT_EQ(ScanRecord(after, manager_.Directory().namesOffset, names2), RecordScan::kRecord);
  EXPECT_EQ(names2.type, kLibNamRecord);
  ASSERT_EQ(manager_.ReadDirectory(lib), DirectoryResult::kLoaded);
  EXPECT_EQ(manager_.Directory().modules.size(), 2u);
}

// The directory's fault names what cannot be stored exactly when an encoder
// refuses: generated directories on both sides of each record's limit.
TEST(DirectoryFaultTest, SpeaksExactlyWhenAnEncoderRefuses) {
  // A fixed seed keeps the 300 generated directories the same on every run.
  std::mt19937 random(9161);
  int stored = 0, refused = 0;
  for (int round = 0; round < 300; ++round) {
    LibraryDirectory dir;
    const int modules = std::uniform_int_distribution<int>(0, 260)(random);
    // Every third round gives each module a name of 248 to 250 characters and no publics, pressing
    // on the names record; other rounds give 0 to 12 publics of 255 or 256 characters each,
    // pressing on the dictionary.
    const bool bigNames = round % 3 == 0;
    for (int m = 0; m < modules; ++m) {
      ModuleEntry entry;
      entry.name = "m" + std::to_string(m) + std::string(bigNames ? 246 : 4, 'n');
      const int publics = bigNames ? 0 : std::uniform_int_distribution<int>(0, 12)(random);
      for (int p = 0; p < publics; ++p) entry.publics.push_back("_" + std::to_string(p) + std::string(253, 'p'));
      dir.modules.push_back(std::move(entry));
    }
    // In rounds 1, 51, 101 and so on, when a module exists, the last one gets a 256-character
    // name, one more than a length byte can say.
    if (round % 50 == 1 && !dir.modules.empty()) dir.modules.back().name.assign(256, 'x');
    const std::string fault = DirectoryFault(dir);
    // The fault must be empty exactly when all three encoders succeed; a failing round prints its
    // module count and fault.
    const bool encodes = EncodeNames(dir) && EncodeDictionary(dir) && EncodeHeader(dir);
    EXPECT_EQ(fault.empty(), encodes) << modules << " modules: " << fault;
    ++(encodes ? stored : refused);
  }
  // Each outcome must occur more than 30 times, so the generated cases land on both sides of the
  // limits.
  EXPECT_GT(stored, 30);
  EXPECT_GT(refused, 30);
}

}  // namespace
}  // namespace objlib::testing
