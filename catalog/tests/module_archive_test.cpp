/*
 * Checks the binary module archive by building the expected bytes by hand, comparing them with
 * what CModule::Serialize writes through a little-endian writer, then reading them back. Version
 * 10 has a 16-byte header (version, method count, event count, event group, event total), the
 * method and event records, then ten counted lists; strings are stored transformed and closed by
 * an end marker. Further tests cover older versions that end after fewer lists, cut or oversized
 * data, missing paths, how the archive path follows from a definition path, and that a text
 * definition and its archive serialize to the same bytes.
 */
#include <gtest/gtest.h>

#include "catalog/module.h"
#include "catalog/result_codes.h"
#include "temp_folder.h"

using namespace catalog;
using catalog_test::TempFolder;

namespace {

// The archive's documented string transform, written out independently:
// rotate left by three bits, XOR 0x5C; the end marker is 0x5C.
std::uint8_t Enc(char c) {
  const auto b = static_cast<std::uint8_t>(c);
  return static_cast<std::uint8_t>(((b << 3) | (b >> 5)) ^ 0x5C);
}

// Builds expected archive bytes in the writer's order; each method returns the stream so calls
// chain.
struct Stream {
  std::vector<std::uint8_t> bytes;
  Stream& I32(std::uint32_t v) {
    // Low byte first: 10 becomes 0A 00 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back((v >> (8 * i)) & 0xFF);
    return *this;
  }
  Stream& U16(std::uint16_t v) {
    bytes.push_back(v & 0xFF);
    bytes.push_back(v >> 8);
    return *this;
  }
  Stream& Str(std::string_view text) {
    for (char c : text) bytes.push_back(Enc(c));
    // The marker follows every string, so an empty string takes one byte.
    bytes.push_back(0x5C);
    return *this;
  }
  // n zero 32-bit counts, one per empty list.
  Stream& Counts(int n) {
    for (int i = 0; i < n; ++i) I32(0);
    return *this;
  }
};

std::vector<std::uint8_t> Store(CModule& m) {
  plat::LeWriter out;
  m.Serialize(out);
  return out.Data();
}

}  // namespace

TEST(ModuleArchive, EmptyModuleStoresVersionCountsAndGroup) {
  CModule m;
  m.eventGroup = 3;
  m.eventTotal = 0x0102;
  // Header 4+4+4+2+2 = 16 bytes, then ten empty counts: 56 bytes in all.
  const auto expected = Stream().I32(10).I32(0).I32(0).U16(3).U16(0x0102).Counts(10).bytes;
  EXPECT_EQ(Store(m), expected);
}

TEST(ModuleArchive, RecordsInTheOrderOfTheLayout) {
  CModule m;
  m.methods.push_back({"Servo", "Move", "_M%MID%_Move(%ARG1%);", 5});
  m.events.push_back({"Servo", "Arrived", 1, 2, 255});
  m.argDefines.push_back({"Servo", "Move", "pos"});
  m.otherFunctions.push_back({"Motor", "Brake", "_b()"});
  // Names held as UTF-16 in memory are stored with the same byte transform as the other strings.
  m.returnTypes.push_back({u"Move", u"integer"});
  m.paramTypes.push_back({"System", "SIZE", -2});
  m.eventAliases.push_back({"Servo", "Arrived", "Done"});
  m.paramChecks.push_back({"System", "Move", "typeofbyte"});
  m.i2cInFunctions.push_back({"Servo", "INT", "_i()"});
  m.serOutFunctions.push_back({"Servo", "STRING", "_s()"});
  // An event stores its number as 0x1000 plus the number and its group as 0x20 plus the group. Its
  // moduleId has no bytes yet reads back as 255. The parameter value -2 is stored as 0xFFFFFFFE.
  // The two zero counts are the lists between I2CIN and serial out, empty here.
  const auto expected = Stream()
                            .I32(10).I32(1).I32(1).U16(0).U16(0)
                            .Str("Servo").Str("Move").Str("_M%MID%_Move(%ARG1%);").I32(5)
                            .Str("Servo").Str("Arrived").I32(0x1000 + 1).U16(0x20 + 2)
                            .I32(1).Str("Servo").Str("Move").Str("pos")
                            .I32(1).Str("Motor").Str("Brake").Str("_b()")
                            .I32(1).Str("Move").Str("integer")
                            .I32(1).Str("System").Str("SIZE").I32(0xFFFFFFFE)
                            .I32(1).Str("Servo").Str("Arrived").Str("Done")
                            .I32(1).Str("System").Str("Move").Str("typeofbyte")
                            .I32(1).Str("Servo").Str("INT").Str("_i()")
                            .I32(0)
                            .I32(0)
                            .I32(1).Str("Servo").Str("STRING").Str("_s()")
                            .bytes;
  EXPECT_EQ(Store(m), expected);

  CModule back;
  plat::LeReader in(expected);
  ASSERT_TRUE(back.Serialize(in));
  EXPECT_EQ(back.methods[0].templateText, "_M%MID%_Move(%ARG1%);");
  EXPECT_EQ(back.methods[0].returnTypeId, 5);
  EXPECT_EQ(back.events[0].eventNumber, 1);
  EXPECT_EQ(back.events[0].eventGroup, 2);
  EXPECT_EQ(back.events[0].moduleId, 255);
  EXPECT_EQ(back.returnTypes[0].typeName, u"integer");
  EXPECT_EQ(back.paramTypes[0].value, -2);
  EXPECT_EQ(back.eventAliases[0].alias, "Done");
  EXPECT_EQ(back.serOutFunctions[0].text, "_s()");
}

TEST(ModuleArchive, StringsAndTheirLimits) {
  CModule m;
  const std::string name127(127, 'A');
  m.methods.push_back({name127, "M", "t", -1});
  m.returnTypes.push_back({std::u16string(40, u'r'), u"byte"});
  const auto bytes = Store(m);
  // 127 transformed bytes and the end marker, right after the 16-byte header.
  ASSERT_GT(bytes.size(), 16u + 128u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 16, bytes.begin() + 16 + 127),
            std::vector<std::uint8_t>(127, Enc('A')));
  EXPECT_EQ(bytes[16 + 127], 0x5C);

  CModule back;
  plat::LeReader in(bytes);
  ASSERT_TRUE(back.Serialize(in));
  EXPECT_EQ(back.methods[0].moduleName, name127);
  EXPECT_EQ(back.returnTypes[0].name, std::u16string(32, u'r'));  // cut to 32 when written

  // A module name of 128 characters has no end marker within its field: damage.
  const auto damaged = Stream().I32(10).I32(1).I32(0).U16(0).U16(0).Str(std::string(128, 'A')).Str("M").Str("t")
                           .I32(0).Counts(10).bytes;
  CModule bad;
  plat::LeReader badIn(damaged);
  EXPECT_FALSE(bad.Serialize(badIn));
  // The record whose string failed is not kept, so the list stays empty.
  EXPECT_TRUE(bad.methods.empty());
}

TEST(ModuleArchive, VersionGates) {
  TempFolder tmp;
  const auto entry = [](Stream& s) -> Stream& { return s.Str("System").Str("INT").Str("_i()"); };

  // Version 9 lacks the event total and both serial lists, yet the group and both I2C lists must
  // still be read.
  Stream v9;
  v9.I32(9).I32(0).I32(0).U16(7)  // no event total before version 10
      .Counts(3)                  // arg defines, other functions, return types
      .Counts(3);                 // parameter types, aliases, checks
  v9.I32(1);
  entry(v9).I32(0);                // I2CIN, I2COUT; no serial lists
  Stream v4;
  // Version 4 has no event total and holds only arg defines, other functions and return types.
  v4.I32(4).I32(0).I32(0).U16(1).Counts(2).I32(1).Str("X").Str("byte");  // ends after the return types
  Stream v5;
  // Version 5 adds parameter types after return types and ends there.
  v5.I32(5).I32(0).I32(0).U16(0).Counts(3).I32(1).Str("System").Str("SIZE").I32(2);

  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::int32_t version;
  } cases[] = {{"version 9", v9.bytes, 9}, {"version 4", v4.bytes, 4}, {"version 5", v5.bytes, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tmp.Write("m.arf", c.bytes);
    CModule m;
    ASSERT_EQ(m.ReadDefinitionFileObject(tmp.File("m.arf")), kResultOk);
    EXPECT_EQ(m.GetARFVersion(), c.version);
    if (c.version == 9) {
      EXPECT_EQ(m.eventGroup, 7);
      EXPECT_EQ(m.eventTotal, 0);
      ASSERT_EQ(m.i2cInFunctions.size(), 1u);
      EXPECT_EQ(m.i2cInFunctions[0].text, "_i()");
    }
    if (c.version == 4) {
      EXPECT_EQ(m.returnTypes.at(0).typeName, u"byte");
    }
    if (c.version == 5) {
      // Written again: version 10 with every list, the missing ones empty.
      const auto expected = Stream().I32(10).I32(0).I32(0).U16(0).U16(0).Counts(3).I32(1).Str("System")
                                .Str("SIZE").I32(2).Counts(6).bytes;
      EXPECT_EQ(Store(m), expected);
      // Storing also raises the object's version, so it reads 10 afterwards.
      EXPECT_EQ(m.GetARFVersion(), 10);
    }
  }
}

TEST(ModuleArchive, FailuresKeepCompleteRecords) {
  TempFolder tmp;
  CModule m;
  m.methods.push_back({"S", "One", "one();", 1});
  m.methods.push_back({"S", "Two", "two();", 2});
  auto bytes = Store(m);
  // 16 header bytes, S with marker 2, One with marker 4, one(); with marker 7, the return type id
  // 4: 33. Cutting at 36 ends inside the second method's head.
  const std::size_t firstMethodEnd = 16 + 2 + 4 + 7 + 4;
  bytes.resize(firstMethodEnd + 3);  // inside the second method
  tmp.Write("cut.arf", bytes);
  CModule cut;
  // The read fails yet keeps the complete first record.
  EXPECT_EQ(cut.ReadDefinitionFileObject(tmp.File("cut.arf")), kArchiveMissing);
  ASSERT_EQ(cut.methods.size(), 1u);
  EXPECT_EQ(cut.methods[0].head, "One");

  // A count far beyond the file stops at the end of the data.
  tmp.Write("huge.arf", Stream().I32(10).I32(0x7FFFFFFF).I32(0).U16(0).U16(0).bytes);
  CModule huge;
  EXPECT_EQ(huge.ReadDefinitionFileObject(tmp.File("huge.arf")), kArchiveMissing);
  EXPECT_TRUE(huge.methods.empty());

  CModule missing;
  EXPECT_EQ(missing.ReadDefinitionFileObject(tmp.File("none.arf")), kArchiveMissing);
  EXPECT_EQ(missing.ReadDefinitionFileObject({}), kArchiveMissing);  // the path stays set
  CModule noPath;
  EXPECT_EQ(noPath.ReadDefinitionFileObject({}), kArchiveMissing);
  EXPECT_EQ(noPath.WriteDefinitionFileObject({}), kArchiveWriteFailed);
  EXPECT_EQ(noPath.WriteDefinitionFileObject(tmp.File("no-folder/m.txt")), kArchiveWriteFailed);
}

TEST(ModuleArchive, ArchivePathFollowsTheDefinitionPath) {
  TempFolder tmp;
  // d.x is created so that d.x/Servo can be written; its dot is not taken as an extension.
  std::filesystem::create_directory(tmp.File("d.x"));
  // The last extension of the file name becomes .arf, or .arf is appended when there is none:
  // a.b.def gives a.b.arf.
  const std::pair<std::string, std::string> cases[] = {
      {"Servo.txt", "Servo.arf"},
      {"Servo", "Servo.arf"},
      {"d.x/Servo", "d.x/Servo.arf"},
      {"a.b.def", "a.b.arf"},
  };
  for (const auto& [definition, archive] : cases) {
    SCOPED_TRACE(definition);
    CModule m;
    ASSERT_EQ(m.WriteDefinitionFileObject(tmp.File(definition)), kResultOk);
    EXPECT_EQ(m.archivePath, tmp.File(archive));
    CModule back;
    EXPECT_EQ(back.ReadDefinitionFileObject(tmp.File(archive)), kResultOk);
  }
}

TEST(ModuleArchive, DefinitionTextSurvivesTheArchive) {
  TempFolder tmp;
  tmp.Write("Lcd.txt",
            "[Peripheral]\nName=Lcd\n[Event]\nTotal=2\nTouched=03\n[Return Type]\nRead=byte\n"
            "[Method]\nRead=%FUNC%=_M%MID%_Read();\n[Event alias]\nTap=Touched\n");
  CModule text;
  ASSERT_EQ(text.ReadDefinitionFile(tmp.File("Lcd.txt")), kResultOk);
  // With an empty path the archive goes next to the text definition: Lcd.txt gives Lcd.arf.
  ASSERT_EQ(text.WriteDefinitionFileObject({}), kResultOk);
  CModule arf;
  ASSERT_EQ(arf.ReadDefinitionFileObject(tmp.File("Lcd.arf")), kResultOk);
  EXPECT_EQ(Store(arf), Store(text));
  // byte under [Return Type] gives id 2, Touched=03 gives group 3, and the alias is found for tap
  // in lower case.
  EXPECT_EQ(arf.methods.at(0).returnTypeId, 2);
  EXPECT_EQ(arf.events.at(0).eventGroup, 3);
  EXPECT_EQ(arf.EventAliasNameCheck(u"tap"), u"Touched");
}
