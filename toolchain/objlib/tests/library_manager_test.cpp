// The manager's refusals and messages: every refused add leaves the library as
// it was and removes the temporary copy; extracts never overwrite a file.
#include <gtest/gtest.h>

#include "library_fixture.h"
#include "objlib/library_texts.h"

namespace objlib::testing {
namespace {

using Shown = std::vector<std::string>;

// U0017 for the object the case saved ("<obj>"), with what is wrong with it.
std::string Bad(const std::string& why) { return std::string(text::kBadObject) + " (<obj>: " + why + ")"; }

TEST_F(LibraryTest, NameCheck) {
  struct Case {
    std::string path;
    std::optional<std::string> result;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"*.LIB", std::nullopt},
      {"/x/core", "/x/core.LIB"},
      {"/x.d/core", "/x.d/core.LIB"},
      {"/x/core.a", "/x/core.a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(manager_.CheckName(c.path), c.result);
    EXPECT_EQ(TakeShown(), c.result ? Shown{} : Shown{text::kNoName});
  }
}

struct RefusedAdd {
  const char* what;
  std::string file;  // the module name asked for
  std::function<toolshared::ObjectModuleWriter()> object;
  Shown shown;
};

class RefusedAddTest : public LibraryTest, public ::testing::WithParamInterface<RefusedAdd> {};

TEST_P(RefusedAddTest, LeavesLibraryUnchanged) {
  const std::string lib = LibraryWith({{"base.obj", {"_one", "_two"}}});
  const Bytes before = Read(lib);
  TakeShown();
  const std::string object = SaveObject("new.obj", GetParam().object());
  EXPECT_FALSE(manager_.Add(lib, object, GetParam().file));
  // A bad object's message names the object file: "<obj>" stands for its path.
  Shown shown = GetParam().shown;
  for (std::string& line : shown)
    if (const std::size_t at = line.find("<obj>"); at != std::string::npos) line.replace(at, 5, object);
  EXPECT_EQ(TakeShown(), shown);
  EXPECT_EQ(Read(lib), before);
  EXPECT_TRUE(LeftOver().empty()) << LeftOver().front();
}

toolshared::ObjectModuleWriter WithRecords(std::function<void(toolshared::ObjectModuleWriter&)> body) {
  toolshared::ObjectModuleWriter w;
  w.Theadr("odd");
  body(w);
  return w.ModEnd();
}

INSTANTIATE_TEST_SUITE_P(
    Objects, RefusedAddTest,
    ::testing::Values(
        RefusedAdd{"publics already in the library", "new.obj",
                   [] { return FixtureObject("new", {"_one", "_new", "_two"}); },
                   {"Error[U0026] : Public Name (_one) is in a library module (base.obj)",
                    "Error[U0026] : Public Name (_two) is in a library module (base.obj)"}},
        RefusedAdd{"a module name differing only in case", "BASE.OBJ", [] { return FixtureObject("x", {"_x"}); },
                   {text::kSameName}},
        RefusedAdd{"a name without extension that becomes an existing one", "Base",
                   [] { return FixtureObject("x", {"_x"}); }, {text::kSameName}},
        RefusedAdd{"a chip record with long ROM addresses", "new.obj",
                   [] {
                     return WithRecords([](auto& w) { w.McuInfo(TwoByteChip(), true); });
                   },
                   {Bad("record 83H at byte 8 is of a type no library module holds")}},
        RefusedAdd{"a section before the chip record", "new.obj",
                   [] {
                     return WithRecords([](auto& w) {
                       w.LNames({"CODE", "c"}).SegDef({toolshared::SegmentAttributes(1, 0), 0, 2, 2, 1});
                       w.McuInfo(TwoByteChip());
                     });
                   },
                   {Bad("record 98H at byte 19 defines a section before the chip record")}},
        RefusedAdd{"a record type no object holds", "new.obj",
                   [] { return WithRecords([](auto& w) { w.Record(0x55, toolshared::RecordBody().Byte(1)); }); },
                   {Bad("record 55H at byte 8 is of a type no library module holds")}},
        RefusedAdd{"a checksum error", "new.obj",
                   [] {
                     return WithRecords([](auto& w) { w.RecordWithBadSum(0x88, toolshared::RecordBody().Byte(0).Byte(2)); });
                   },
                   {std::string(text::kBadSum) + " (<obj>)"}},
        RefusedAdd{"a public name running past its record", "new.obj",
                   [] {
                     return WithRecords([](auto& w) {
                       w.Record(0x90, toolshared::RecordBody().Index(1).Byte(40).Byte('a'));
                     });
                   },
                   {Bad("record 90H at byte 8 holds a public name that runs past its end")}},
        RefusedAdd{"an object without MODEND", "new.obj",
                   [] {
                     toolshared::ObjectModuleWriter w;
                     w.Theadr("cut");
                     return w;
                   },
                   {Bad("the file ends before its MODEND record")}}),
    [](const ::testing::TestParamInfo<RefusedAdd>& info) { return "Case" + std::to_string(info.index); });

// The object writer and the library manager hold one limit on an object
// record's length: what the writer frames is added, and a longer record,
// framed as the length field allows, is refused naming the object and the
// record the way the writer names it.
TEST_F(LibraryTest, AnObjectRecordIsAddedExactlyWhenTheWriterFramesIt) {
  constexpr std::size_t kLongest = toolshared::kMaxObjectRecordLength;
  for (const std::size_t length : {kLongest - 1, kLongest, kLongest + 1, std::size_t{0xFFFF}}) {
    SCOPED_TRACE(length);
    fs::remove(Path("test.lib"));
    const std::string lib = LibraryWith({});
    TakeShown();
    const toolshared::RecordBody body = toolshared::RecordBody().Bytes(Bytes(length - 1, 0));
    const toolshared::ObjectModuleWriter written = WithRecords([&](auto& w) { w.Record(0xA2, body); });
    const std::string object = Path("long.obj");
    if (written.Whole()) {
      SaveObject("long.obj", written);
      EXPECT_TRUE(manager_.Add(lib, object, "long.obj"));
      EXPECT_EQ(TakeShown(), Shown{});
      continue;
    }
    Bytes bytes = WithRecords([](auto&) {}).Bytes();  // THEADR (8 bytes) and MODEND
    Bytes record;
    ASSERT_TRUE(toolshared::AppendToolRecord(record, 0xA2, body));
    bytes.insert(bytes.begin() + 8, record.begin(), record.end());
    Write(object, bytes);
    EXPECT_FALSE(manager_.Add(lib, object, "long.obj"));
    EXPECT_EQ(TakeShown(), Shown{std::string(text::kBadObject) + " (" + object + ": " + written.Fault() + " (at byte 8))"});
    EXPECT_NE(written.Fault().find("record A2H "), std::string::npos) << written.Fault();
  }
}

// A library is written whole or not at all: an add whose module names or
// public-name dictionary would outgrow its record, or whose module name is
// longer than a length byte can say, is refused with U0022, which says which,
// and the library stays as it was, however many modules came before.
TEST_F(LibraryTest, AnAddTheDirectoryCannotHoldIsRefusedAndTheLibraryKept) {
  // A public or module name of `length` characters, told apart by `n`.
  const auto longName = [](std::size_t n, std::size_t length) {
    std::string name = "_" + std::to_string(n);
    return name + std::string(length - name.size(), 'p');
  };
  struct Case {
    const char* what;
    std::size_t publics;     // per module, each 255 characters
    std::size_t nameLength;  // of each module's name
    std::size_t lastName;    // the name length asked for by the add that is refused
    std::size_t fit;         // modules the library takes before it
    std::string why;         // what the refusal says after the library's path
  };
  const Case cases[] = {
      // 11 publics take 2,817 bytes of the dictionary: 23 modules fit its 65,534.
      {"a dictionary past its record", 11, 8, 8, 23,
       "the library's directory is full: the public names of its 24 modules take 67608 bytes, and one directory "
       "record holds at most 65534"},
      // A module of a 255-character name takes 272 bytes of the names record.
      {"module names past their record", 0, 255, 255, 240,
       "the library's directory is full: the names of its 241 modules take 65552 bytes, and one directory record "
       "holds at most 65534"},
      {"a module name past its length byte", 0, 8, 256, 0,
       "module name _0" + std::string(30, 'p') +
           "... is 256 characters long, and the directory holds names of at most 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string lib = Path("full.lib");
    fs::remove(lib);
    ASSERT_TRUE(manager_.Create(lib));
    std::size_t added = 0;
    for (; added <= c.fit; ++added) {
      std::vector<std::string> publics;
      for (std::size_t p = 0; p < c.publics; ++p) publics.push_back(longName(added * 100 + p, 255));
      const std::string object = SaveObject("m.obj", FixtureObject("m", publics));
      const std::size_t nameLength = added == c.fit ? c.lastName : c.nameLength;
      const Bytes before = Read(lib);
      TakeShown();
      if (manager_.Add(lib, object, longName(added, nameLength - 4) + ".obj")) continue;
      EXPECT_EQ(TakeShown(), Shown{std::string(text::kCannotWrite) + " (" + lib + ": " + c.why + ")"});
      EXPECT_EQ(Read(lib), before);
      break;
    }
    EXPECT_EQ(added, c.fit);
    ASSERT_EQ(manager_.ReadDirectory(lib), DirectoryResult::kLoaded);
    EXPECT_EQ(manager_.Directory().modules.size(), c.fit);
    EXPECT_TRUE(LeftOver().empty()) << LeftOver().front();
  }
}

// A checksum error names the file whose record is wrong, and a library that
// cannot be created names the library, as the messages about opening do.
TEST_F(LibraryTest, ChecksumAndCreateMessagesNameTheFile) {
  const std::string lib = LibraryWith({{"bad.obj", {"_bad"}}, {"good.obj", {"_good"}}});
  const auto spoilSum = [](Bytes& bytes, std::size_t at) { bytes[at + 2 + bytes[at + 1]] ^= 1; };
  const std::string badObject = Path("bad.obj");
  Bytes object = Read(badObject);
  spoilSum(object, 0);  // its THEADR
  Write(badObject, object);
  Bytes library = Read(lib);
  spoilSum(library, manager_.Directory().modules[0].offset);  // the first module's THEADR
  Write(lib, library);
  const std::string other = SaveObject("other.obj", FixtureObject("other", {"_other"}));
  const std::string copy = Path("copy.lib");
  Bytes header = library;
  header[3] ^= 1;
  Write(copy, header);
  const std::string badSum = text::kBadSum;
  struct Case {
    const char* what;
    std::function<bool()> operation;
    Shown shown;
  };
  const Case cases[] = {
      {"an object added", [&] { return manager_.Add(Path("new.lib"), badObject, "x.obj"); },
       {badSum + " (" + badObject + ")"}},
      {"the library header", [&] { return manager_.ReadDirectory(copy) == DirectoryResult::kLoaded; },
       {badSum + " (" + copy + ")"}},
      {"a module extracted", [&] { return manager_.Extract(lib, "bad.obj"); }, {badSum + " (" + lib + ")"}},
      {"a module kept by a delete", [&] { return manager_.Delete(lib, "good.obj"); }, {badSum + " (" + lib + ")"}},
      {"a module kept by an add", [&] { return manager_.Add(lib, other, "other.obj"); },
       {badSum + " (" + lib + ")", text::kIncorrect}},
      {"a library in a missing folder", [&] { return manager_.Create(Path("none/new.lib")); },
       {std::string(text::kCannotCreate) + " (" + Path("none/new.lib") + ")"}},
  };
  ASSERT_TRUE(manager_.Create(Path("new.lib")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TakeShown();
    EXPECT_FALSE(c.operation());
    EXPECT_EQ(TakeShown(), c.shown);
  }
}

TEST_F(LibraryTest, AddOfAMissingObjectNamesIt) {
  const std::string lib = LibraryWith({});
  EXPECT_FALSE(manager_.Add(lib, Path("none.obj"), "none.obj"));
  EXPECT_EQ(TakeShown(), Shown{std::string(text::kCannotOpenObject) + " (" + Path("none.obj") + ")"});
  EXPECT_TRUE(LeftOver().empty()) << LeftOver().front();
}

TEST_F(LibraryTest, ExtractAndDeleteRefusals) {
  const std::string lib = LibraryWith({{"keep.obj", {"_keep"}}});
  TakeShown();
  EXPECT_FALSE(manager_.Extract(lib, "gone.obj"));
  EXPECT_FALSE(manager_.Delete(lib, "gone.obj"));
  EXPECT_EQ(TakeShown(), (Shown{text::kNoModule, text::kNoModule}));

  // keep.obj still lies in the folder: it is not overwritten.
  Write(Path("keep.obj"), {1, 2, 3});
  EXPECT_FALSE(manager_.Extract(lib, "keep.obj"));
  EXPECT_EQ(TakeShown(), Shown{std::string(text::kCannotCreateObject) + "\n"});
  EXPECT_EQ(Read(Path("keep.obj")), (Bytes{1, 2, 3}));
}

TEST_F(LibraryTest, ModuleNameIsNeverAPath) {
  const std::string lib = LibraryWith({});
  fs::create_directories(dir_ / "sub");
  ASSERT_TRUE(manager_.Add(lib, SaveObject("x.obj", FixtureObject("x", {"_x"})), "../escape.obj"));
  manager_.SetWorkFolder((dir_ / "sub").string());
  EXPECT_FALSE(manager_.Extract(lib, "../escape.obj"));
  EXPECT_FALSE(fs::exists(Path("escape.obj")));
}

TEST_F(LibraryTest, DirectoryReadResults) {
  const std::string lib = LibraryWith({{"m.obj", {"_m"}}});
  const Bytes sound = Read(lib);
  RecordView header;
  ASSERT_EQ(ScanRecord(sound, 0, header), RecordScan::kRecord);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    DirectoryResult result;
    std::string shown;  // the start of the one message shown
  };
  const Case cases[] = {
      {"sound", [](Bytes&) {}, DirectoryResult::kLoaded, ""},
      {"not a library", [](Bytes& b) { b[0] = 0x80; }, DirectoryResult::kBad, text::kIncorrect},
      {"header checksum", [](Bytes& b) { b[3] ^= 1; }, DirectoryResult::kBad, text::kBadSum},
      {"cut inside the dictionary", [](Bytes& b) { b.resize(b.size() - 2); }, DirectoryResult::kBad, text::kBadObject},
      {"only the header left", [&](Bytes& b) { b.resize(header.size); }, DirectoryResult::kBad,
       "Error[U0028] : lseek() fails, offset ="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = sound;
    c.damage(damaged);
    Write(lib, damaged);
    TakeShown();
    EXPECT_EQ(manager_.ReadDirectory(lib), c.result);
    const Shown shown = TakeShown();
    ASSERT_EQ(shown.size(), c.shown.empty() ? 0u : 1u);
    if (!c.shown.empty()) {
      EXPECT_EQ(shown[0].rfind(c.shown, 0), 0u) << shown[0];
    }
  }
  EXPECT_EQ(manager_.ReadDirectory(Path("absent.lib")), DirectoryResult::kMissing);
  EXPECT_TRUE(TakeShown().empty());
}

}  // namespace
}  // namespace objlib::testing
