// The limit on an object record's length belongs to what a library takes in:
// the linker reads a record of any length its field can say, from an object
// and from a library module, and the library engine copies a module holding
// one; only an object added to a library is held to the limit.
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
  struct Module {
    std::string name;
    Bytes bytes;
    std::vector<std::string> publics;
  };
  // A library of `modules`, composed here because the manager never adds a
  // record past the limit.
  std::string ForgeLibrary(const std::string& file, const std::vector<Module>& modules) {
    objlib::LibraryDirectory dir;
    dir.storedPath = Path(file);
    dir.moduleCount = static_cast<std::uint16_t>(modules.size());
    for (const Module& m : modules) dir.modules.push_back({m.name, 0, 0, 0, 0, 0, m.publics});
    Bytes library = *objlib::EncodeHeader(dir);  // the offsets do not change its size
    for (std::size_t i = 0; i < modules.size(); ++i) {
      dir.modules[i].offset = static_cast<std::uint32_t>(library.size());
      library.insert(library.end(), modules[i].bytes.begin(), modules[i].bytes.end());
    }
    dir.namesOffset = static_cast<std::uint32_t>(library.size());
    const Bytes names = *objlib::EncodeNames(dir);
    dir.dictionaryOffset = dir.namesOffset + static_cast<std::uint32_t>(names.size());
    for (const Bytes& part : {names, *objlib::EncodeDictionary(dir)}) library.insert(library.end(), part.begin(), part.end());
    const Bytes header = *objlib::EncodeHeader(dir);
    std::copy(header.begin(), header.end(), library.begin());
    WriteText(file, std::string(library.begin(), library.end()));
    return Path(file);
  }
};

// Around the limit and at the longest a length field can say, a comment
// (skipped) and a record of type A2H: an object and a library module holding
// one link; an add of another module to that library, and a delete of
// another, keep the module byte for byte, and it is extracted as it was. An object
// holding a record past the limit is refused by the add alone, naming it.
TEST_F(ObjectRecordLength, OnlyAnAddToALibraryHoldsTheLimit) {
  constexpr std::size_t kLimit = toolshared::kMaxObjectRecordLength;
  const ObjectModuleWriter main = CodeModule("main", {"_main"}, {"_long"});
  const Bytes plain = CodeModule("long", {"_long"}).Bytes();
  const std::size_t at = plain.size() - 4;  // where the long record goes: before MODEND
  const Bytes other = CodeModule("other", {"_other"}).Bytes();
  ObjectModuleWriter thirdModule = CodeModule("third", {"_third"});
  const std::string third = Save("third.obj", thirdModule);
  fs::create_directories(dir_ / "out");

  // The first error a link reports; empty when it linked.
  const auto linkError = [&](std::vector<std::pair<std::string, ObjectModuleWriter>> objects,
                             const std::vector<std::string>& libraries) {
    const LibraryLinkRun r = LinkWith(std::move(objects), libraries, false);
    for (const std::string& text : r.texts)
      if (text.rfind("Error(", 0) == 0) return text;
    return r.run.exitStatus == 0 ? std::string() : "<exit " + ::testing::PrintToString(r.run.exitStatus) + ">";
  };
  // What the library manager shows for one operation; empty when it did it.
  const auto managerShows = [&](const std::function<bool(objlib::LibraryManager&)>& operation) {
    std::string shown;
    objlib::LibraryManager manager([&shown](const std::string& text) { shown += text; }, Path("out"));
    const bool done = operation(manager);
    EXPECT_EQ(done, shown.empty()) << shown;
    return shown;
  };

  for (const std::uint8_t type : {std::uint8_t{0x88}, std::uint8_t{0xA2}})
    for (const std::size_t length : {kLimit, kLimit + 1, std::size_t{0xFFFF}}) {
      SCOPED_TRACE(::testing::Message() << std::hex << int(type) << " of length " << length);
      Bytes record;
      // For a comment, an unused byte and class 0: skipped by the linker.
      ASSERT_TRUE(toolshared::AppendToolRecord(record, type, Bytes(length - 1, 0)));
      Bytes object = plain;
      object.insert(object.begin() + static_cast<std::ptrdiff_t>(at), record.begin(), record.end());
      ObjectModuleWriter raw;
      raw.Raw(object);
      const std::string objectPath = Save("long.obj", raw);
      const std::string lib =
          ForgeLibrary("long.lib", {{"long.obj", object, {"_long"}}, {"other.obj", other, {"_other"}}});

      EXPECT_EQ(linkError({{"main", main}, {"long", raw}}, {}), "") << "an object";
      EXPECT_EQ(linkError({{"main", main}}, {lib}), "") << "a library module";

      const std::string added = managerShows([&](auto& m) {
        fs::remove(Path("add.lib"));
        return m.Create(Path("add.lib")) && m.Add(Path("add.lib"), objectPath, "long.obj");
      });
      EXPECT_EQ(added, length <= kLimit ? std::string()
                                        : std::string(objlib::text::kBadObject) + " (" + objectPath + ": " +
                                              toolshared::ObjectRecordLengthFault(type, length) + " (at byte " +
                                              std::to_string(at) + "))");

      EXPECT_EQ(managerShows([&](auto& m) { return m.Add(lib, third, "third.obj"); }), "") << "an add of another";
      EXPECT_EQ(linkError({{"main", main}}, {lib}), "") << "the library after the add";
      EXPECT_EQ(managerShows([&](auto& m) { return m.Delete(lib, "other.obj"); }), "") << "a delete of another";
      EXPECT_EQ(managerShows([&](auto& m) { return m.Extract(lib, "long.obj"); }), "") << "an extract";
      std::ifstream extracted(Path("out/long.obj"), std::ios::binary);
      EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(extracted), {}), object);
      extracted.close();
      fs::remove(Path("out/long.obj"));
      EXPECT_TRUE(TemporaryFolderEmpty());
    }
}

}  // namespace
}  // namespace tether::testing
