// One limit on an object record's length, held by every reader of object
// records: the linker's, for objects and for library modules, and the library
// manager's, for an object it adds and a module it copies out.
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "library_link.h"
#include "objlib/library_format.h"
#include "objlib/library_texts.h"
#include "toolshared/record.h"

namespace tether::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

class ObjectRecordLength : public LibraryLink {
 protected:
  // A library of the one module `bytes`, named `name`, defining `publics`,
  // composed here because the manager never adds a record past the limit.
  // `moduleAt` is where the module starts in it.
  std::string ForgeLibrary(const std::string& file, const std::string& name, const Bytes& bytes,
                           const std::vector<std::string>& publics, std::size_t& moduleAt) {
    objlib::LibraryDirectory dir;
    dir.storedPath = Path(file);
    dir.moduleCount = 1;
    dir.modules.push_back({name, 0, 0, 0, 0, 0, publics});
    dir.modules[0].offset = static_cast<std::uint32_t>(objlib::EncodeHeader(dir)->size());
    dir.namesOffset = dir.modules[0].offset + static_cast<std::uint32_t>(bytes.size());
    const Bytes names = *objlib::EncodeNames(dir);
    dir.dictionaryOffset = dir.namesOffset + static_cast<std::uint32_t>(names.size());
    Bytes library = *objlib::EncodeHeader(dir);
    for (const Bytes& part : {bytes, names, *objlib::EncodeDictionary(dir)})
      library.insert(library.end(), part.begin(), part.end());
    WriteText(file, std::string(library.begin(), library.end()));
    moduleAt = dir.modules[0].offset;
    return Path(file);
  }
};

// A record at the limit is read by every reader; one past it, and the longest
// its length field can say, are refused by each, naming the file it stands in.
TEST_F(ObjectRecordLength, EveryReaderHoldsTheOneLimit) {
  constexpr std::size_t kLimit = toolshared::kMaxObjectRecordLength;
  const ObjectModuleWriter main = CodeModule("main", {"_main"}, {"_long"});
  const Bytes plain = CodeModule("long", {"_long"}).Bytes();
  const std::size_t at = plain.size() - 4;  // where the long record goes: before MODEND
  fs::create_directories(dir_ / "out");

  for (const std::size_t length : {kLimit, kLimit + 1, std::size_t{0xFFFF}}) {
    SCOPED_TRACE(length);
    Bytes record;
    ASSERT_TRUE(toolshared::AppendToolRecord(record, 0xA2, Bytes(length - 1, 0)));
    Bytes object = plain;
    object.insert(object.begin() + static_cast<std::ptrdiff_t>(at), record.begin(), record.end());
    ObjectModuleWriter raw;
    raw.Raw(object);
    const std::string objectPath = Save("long.obj", raw);
    std::size_t moduleAt = 0;
    const std::string lib = ForgeLibrary("long.lib", "long.obj", object, {"_long"}, moduleAt);

    // The first error a link reports; empty when it linked.
    const auto linkError = [&](std::vector<std::pair<std::string, ObjectModuleWriter>> objects,
                               const std::vector<std::string>& libraries) {
      const LibraryLinkRun r = LinkWith(std::move(objects), libraries, false);
      for (const std::string& text : r.texts)
        if (text.rfind("Error(", 0) == 0) return text;
      return r.run.exitStatus == 0 ? std::string() : "<exit " + ::testing::PrintToString(r.run.exitStatus) + ">";
    };
    // What the library manager shows for one operation; empty when it did it.
    const auto managerError = [&](const std::function<bool(objlib::LibraryManager&)>& operation) {
      std::string shown;
      objlib::LibraryManager manager([&shown](const std::string& text) { shown += text; }, Path("out"));
      const bool done = operation(manager);
      EXPECT_EQ(done, shown.empty()) << shown;
      return shown;
    };
    const auto badObject = [&](const std::string& file, std::size_t recordAt) {
      return std::string(objlib::text::kBadObject) + " (" + file + ": " +
             toolshared::ObjectRecordLengthFault(0xA2, length) + " (at byte " + std::to_string(recordAt) + "))";
    };

    struct Reader {
      const char* name;
      std::function<std::string()> read;
      std::string refusal;
    };
    const Reader readers[] = {
        {"the linker, an object", [&] { return linkError({{"main", main}, {"long", raw}}, {}); },
         "Error(L1009) : Illegal object file '" + objectPath + "', RecType=a2\n"},
        {"the linker, a library module", [&] { return linkError({{"main", main}}, {lib}); },
         "Error(L1009) : Illegal object file '" + lib + "', RecType=a2\n"},
        {"the library manager, an object added",
         [&] { return managerError([&](auto& m) {
           fs::remove(Path("add.lib"));
           return m.Create(Path("add.lib")) && m.Add(Path("add.lib"), objectPath, "long.obj");
         }); },
         badObject(objectPath, at)},
        {"the library manager, a module extracted",
         [&] { return managerError([&](auto& m) { return m.Extract(lib, "long.obj"); }); },
         badObject(lib, moduleAt + at)},
    };
    for (const Reader& reader : readers) {
      SCOPED_TRACE(reader.name);
      EXPECT_EQ(reader.read(), length <= kLimit ? std::string() : reader.refusal);
    }
    if (length <= kLimit) {
      std::ifstream extracted(Path("out/long.obj"), std::ios::binary);
      EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(extracted), {}), object);
    }
    fs::remove(Path("out/long.obj"));
    EXPECT_TRUE(TemporaryFolderEmpty());
  }
}

}  // namespace
}  // namespace tether::testing
