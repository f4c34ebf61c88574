/*
 * Tests the MTP and OTP image writers in-process, inside a scratch folder. SetUp writes a
 * 10000-byte patterned task image and an option file whose binary size matches it. Each test sets
 * a format id and, where needed, a chip configuration, the chip library, a data file or extra
 * option records. It then calls a writer and compares the whole output, or its tail, with records
 * built by hand: an information record, a 0x4000-byte image record, the body option record, an
 * optional identification record and the fixed trailer. Failing cases check the returned message
 * number and the exact error line.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "chipfiles.h"
#include "created_names.h"
#include "fixtures.h"
#include "scratch_folder.h"
#include "toolshared/cfgcontainer.h"
#include "writers.h"

namespace mintor {
namespace {

using plat::testing::ScratchFolder;
using namespace test;

// The stand-in project library's information blocks: 16-byte title, format
// id, image address 0, image length 4000H, zeros to 42 bytes.
Bytes InformationRecord(const std::string& title, std::uint32_t format) {
  // The title is zero-padded to exactly 16 bytes. The record opens with the format's high half, so
  // 0x00EE0005 leads with Le16(0x00EE) = {0xEE, 0x00}, before the title and the full 32-bit
  // format.
  Bytes name(16, 0);
  std::copy(title.begin(), title.end(), name.begin());
  return Framed(0xC0, Concat({Le16(format >> 16), name, Le32(format), Le32(0), Le32(0x4000), Bytes(14, 0)}));
}

// The image is zero-filled up to 0x4000 (16384) bytes behind a 32-bit address of 0. With the
// fixture's 10000-byte image, 6384 zero bytes follow it.
Bytes ImageRecord(const Bytes& image) {
  Bytes data(0x4000, 0);
  std::copy(image.begin(), image.end(), data.begin());
  return Framed(0x65, Concat({Le32(0), data}));
}

// Every expected file in these tests ends with this record, except where a voice record follows
// it.
const Bytes kTrailer = Framed(0x88, {0, 2, 0x01, 0x00});

class ImageFileTest : public ::testing::Test {
 protected:
  // binarySize is set to 10000 so the option file agrees with the task image written just above.
  void SetUp() override {
    args_.taskFile = dir_ / "p.TSK";
    args_.optionFile = dir_ / "o.OPT";
    image_ = test::Pattern(10000);
    Put(args_.taskFile, test::TaskFile("VK58G21", image_));
    test::OptionLayout o;
    o.binarySize = 10000;
    o.bodyOffset = 0x4000;
    // The layout is kept so a test can change `extra` and rewrite the option file with the same
    // base fields.
    option_ = o;
    Put(args_.optionFile, test::OptionFile(option_));
  }
  void WithConfig(const std::string& text) {
    Put(dir_ / "VK58G21.CFG", toolshared::ScrambleCfgText(test::Text(text)));
  }
  void WithChipLibrary() {
    std::filesystem::copy_file(BRIS_CHIP_LIBRARY, dir_ / "libVK58G21.so");
  }
  // Both helpers write into the scratch folder and treat it as the program folder, so
  // configurations and libraries placed there by WithConfig and WithChipLibrary are the ones
  // found.
  int Mtp(std::string& line) { return WriteMtpFile(WriterContext{args_, dir_.Path()}, dir_ / "p.MTP", line); }
  int Otp(std::string& line) { return WriteOtpFile(WriterContext{args_, dir_.Path()}, dir_ / "p.OTP", line); }

  ScratchFolder dir_;
  MintorArguments args_;
  Bytes image_;
  test::OptionLayout option_;
};

TEST_F(ImageFileTest, TargetImageStartsAtByte55) {
  args_.formatId = 0x00EE0005;
  std::string line;
  ASSERT_EQ(Mtp(line), 0) << line;
  const Bytes file = Get(dir_ / "p.MTP");
  const Bytes expected = Concat({
      InformationRecord("VK TARGET IMAGE", 0x00EE0005),
      ImageRecord(image_),
      Framed(0x65, Concat({Le32(0x8000), {0x01, 0x00, 0x02, 0x00}})),  // after the odd-byte move
      kTrailer,
  });
  EXPECT_EQ(file, expected);
  // The file must be long enough to hold the whole 16384-byte image field starting at byte 55.
  ASSERT_GT(file.size(), 55u + 16384);
  EXPECT_TRUE(std::equal(image_.begin(), image_.end(), file.begin() + 55));
}

TEST_F(ImageFileTest, TargetImageTakesTheDataFileAsMemoryData) {
  args_.formatId = 0x00EE0005;
  // A class-9 record declares 3 bytes of memory data, so the data file below must hold exactly 3
  // bytes before its sum.
  option_.extra = Framed(0x88, Concat({{0, 9}, Le32(0), Le32(3)}));
  Put(args_.optionFile, test::OptionFile(option_));
  args_.dataFile = dir_ / "any.name";
  Put(args_.dataFile, test::DataFile({7, 8, 9}));
  std::string line;
  ASSERT_EQ(Mtp(line), 0) << line;
  const Bytes file = Get(dir_ / "p.MTP");
  // The memory data becomes its own record at 0x80000000, placed just before the trailer.
  const Bytes tail = Concat({Framed(0x65, Concat({Le32(0x80000000), {7, 8, 9}})), kTrailer});
  ASSERT_GT(file.size(), tail.size());
  EXPECT_EQ(Bytes(file.end() - static_cast<long>(tail.size()), file.end()), tail);

  // Two bytes against a declared size of 3 give message 99, which names the data file's path.
  Put(args_.dataFile, test::DataFile({7, 8}));
  EXPECT_EQ(Mtp(line), 99);
  EXPECT_EQ(line, "Error(C0099) : The length of a memory file " + args_.dataFile + " is invalid.");
}

TEST_F(ImageFileTest, UnknownFormatIsRefused) {
  args_.formatId = 0x00EE0009;
  std::string line;
  // Format 0x00EE0009 has no support; the line gives the chip name and the format in eight hex
  // digits.
  EXPECT_EQ(Mtp(line), 12);
  EXPECT_EQ(line, "Error(C0012) : No OTP support for 'VK58G21'(00EE0009)");
}

TEST_F(ImageFileTest, OtpThroughTheChipLibrary) {
  args_.formatId = 0x00EE0004;
  // These four user-data bytes pack to {0x92, 0xC0, 0x80, 0x00}, as in PackUserData's test, and
  // fill the first four of the 16 identification bytes at 0x8010.
  args_.userData = {0x12, 0x81, 0x00, 0x01};
  WithConfig("[program]\r\nROM, 0, 1FFFh, 16\r\n");
  WithChipLibrary();
  args_.dataFile = dir_ / "d.VOC";
  // A class-5 (voice) record at 0x9000, 3 bytes long, sends the d.VOC data to a record at 0x90000
  // after the trailer.
  option_.extra = Framed(0x88, Concat({{0, 5}, Le32(0x9000), Le32(3)}));
  Put(args_.optionFile, test::OptionFile(option_));
  Put(args_.dataFile, test::DataFile({4, 5, 6}));
  std::string line;
  ASSERT_EQ(Otp(line), 0) << line;
  Bytes id = Concat({{0x92, 0xC0, 0x80, 0x00}, Bytes(12, 0)});
  const Bytes expected = Concat({
      InformationRecord("VK OTP IMAGE", 0x00EE0004),
      ImageRecord(image_),
      Framed(0x65, Concat({Le32(0x8000), {0xFE, 0xFD, 0xFF, 0xFB}})),  // the library's complement
      Framed(0x65, Concat({Le32(0x8010), id})),
      kTrailer,
      Framed(0x65, Concat({Le32(0x90000), {4, 5, 6}})),  // voice data after the trailer
  });
  EXPECT_EQ(Get(dir_ / "p.OTP"), expected);
}

TEST_F(ImageFileTest, OtpWithoutTheChipLibrary) {
  args_.formatId = 0x00EE0004;
  struct Case {
    const char* name;
    const char* config;
    bool library;
  };
  // Both cases take the path without the library: the body option only goes through the odd-byte
  // move, and the identification is 16 zero bytes.
  const Case cases[] = {
      {"configuration forbids the library", "[program]\r\n  otpnodll_x\r\n", true},
      {"no library file", "[program]\r\nROM, 0, 1FFFh, 16\r\n", false},
  };
  for (const Case& c : cases) {
    // The library is removed at the start of each case so the second case has none, even though
    // the first case copied it in.
    std::filesystem::remove(dir_ / "libVK58G21.so");
    WithConfig(c.config);
    if (c.library) WithChipLibrary();
    std::string line;
    ASSERT_EQ(Otp(line), 0) << c.name << line;
    const Bytes expected = Concat({
        InformationRecord("VK OTP IMAGE", 0x00EE0004),
        ImageRecord(image_),
        Framed(0x65, Concat({Le32(0x8000), {0x01, 0x00, 0x02, 0x00}})),
        Framed(0x65, Concat({Le32(0x8010), Bytes(16, 0)})),
        kTrailer,
    });
    EXPECT_EQ(Get(dir_ / "p.OTP"), expected) << c.name;
  }
}

TEST_F(ImageFileTest, OtpNeedsAReadableConfiguration) {
  args_.formatId = 0x00EE0004;
  // Text that is not scrambled configuration text must make the writer fail.
  Put(dir_ / "VK58G21.CFG", test::Text("not a configuration"));
  testing::internal::CaptureStderr();
  std::string line;
  EXPECT_NE(Otp(line), 0);
  // The writer prints "Invalid CFG file" to standard error itself and leaves the error line empty.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid CFG file\n");
  EXPECT_EQ(line, "");
}

// A file that cannot be made is reported with the writer's reason after Mintor32's own line.
TEST_F(ImageFileTest, AnImageThatCannotBeMadeSaysWhy) {
  args_.formatId = 0x00EE0005;
  // A file name of 256 'n' characters plus ".MTP" is 260 characters; the writer returns 2 and
  // appends the system's reason.
  const std::string tooLong = dir_ / (std::string(256, 'n') + ".MTP");
  std::string line;
  EXPECT_EQ(WriteMtpFile(WriterContext{args_, dir_.Path()}, tooLong, line), 2);
  EXPECT_EQ(line, "Error(C0002) : Unable to create '" + tooLong + "': the name is too long");
}

// The configuration's plain copy is named anew each time, so nobody can take it (or all of them) first.
TEST_F(ImageFileTest, ThePlainCopysNameCannotBeForeseen) {
  WithConfig("[program]\r\nOTPNODLL\r\n");
  ScratchFolder tmp;
  const char* saved = std::getenv("TMP");
  const std::string savedTmp = saved ? saved : "";
  // TMP points at a fresh empty folder, so CreatedNames sees only the files the check creates
  // there.
  setenv("TMP", tmp.Path().c_str(), 1);
  std::vector<std::string> names;
  // Two runs each create exactly one file. The names must differ, and the folder must be empty
  // afterwards, so each plain copy is removed before the check returns.
  for (int run = 0; run < 2; ++run)
    for (const std::string& name :
         plat::testing::CreatedNames(tmp.Path(), [&] { EXPECT_EQ(OtpNoDllCheck(dir_.Path(), "VK58G21"), 1); }))
      names.push_back(name);
  // TMP is restored, or unset if it was unset before, so later tests see the original environment.
  if (saved)
    setenv("TMP", savedTmp.c_str(), 1);
  else
    unsetenv("TMP");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(plat::testing::EntryCount(tmp.Path()), 0u);
}

TEST_F(ImageFileTest, OtpChecksTheDataFileByItsEnding) {
  args_.formatId = 0x00EE0004;
  WithConfig("[program]\r\nOTPNODLL\r\n");
  // A class-9 record declares 2 bytes of memory data for every case below.
  option_.extra = Framed(0x88, Concat({{0, 9}, Le32(0), Le32(2)}));
  Put(args_.optionFile, test::OptionFile(option_));
  struct Case {
    const char* name;
    Bytes data;
    int result;
  };
  // {1, 2, 3} has a sum that fits but a length that does not (99). {1, 2, 0, 0} has the right
  // length, but its stored sum 0 is not 1 + 2 = 3, which gives 15. d.VOC gives 16.
  const Case cases[] = {
      {"d.MEM", test::DataFile({1, 2}), 0},
      {"d.MEM", test::DataFile({1, 2, 3}), 99},
      {"d.MEM", {1, 2, 0, 0}, 15},
      {"d.mem", test::DataFile({1}), 0},  // no record: the ending is compared in upper case only
      {"d.VOC", test::DataFile({1}), 16},
  };
  for (const Case& c : cases) {
    args_.dataFile = dir_ / c.name;
    Put(args_.dataFile, c.data);
    std::string line;
    EXPECT_EQ(Otp(line), c.result) << c.name;
    // Only runs that succeed leave an output to inspect.
    if (c.result != 0) continue;
    const Bytes file = Get(dir_ / "p.OTP");
    const bool memory = std::string(c.name) == "d.MEM";
    // A successful d.MEM run ends with its memory record at 0x80000000; the lower-case name ends
    // with the plain trailer.
    const Bytes last = memory ? Framed(0x65, Concat({Le32(0x80000000), {1, 2}})) : kTrailer;
    EXPECT_EQ(Bytes(file.end() - static_cast<long>(last.size()), file.end()), last) << c.name;
  }
}

}  // namespace
}  // namespace mintor
