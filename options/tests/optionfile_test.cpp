/*
 * Checks the option-file writer and reader by splitting composed images back into records and by
 * building files by hand. Each record is a type byte, a little-endian 16-bit length that counts
 * the body plus one checksum byte, then the body and that checksum, chosen so all bytes of the
 * record add to zero modulo 256. Records and Types undo this framing, and Framed, Counted and
 * Comment rebuild it. Writer tests compare record type sequences and bodies, reader tests map
 * hand-made files to result codes, and the save tests run from a scrambled chip file through a
 * written file and back.
 */
#include "optionfile.h"

#include <gtest/gtest.h>

#include "platform/binio.h"

#include "chip_fixture.h"
#include "selections.h"
#include "session.h"
#include "support.h"
#include "toolshared/cfgcontainer.h"

namespace options {
namespace {

using test::Messages;
using test::Parse;
using Bytes = std::vector<std::uint8_t>;

// One record as Records yields it: the type byte and the body, without the length bytes and the
// checksum.
struct Record {
  std::uint8_t type;
  Bytes body;
};

// Splits an image into records, checking each length and checksum.
std::vector<Record> Records(const Bytes& image) {
  std::vector<Record> out;
  for (std::size_t at = 0; at < image.size();) {
    EXPECT_LE(at + 3, image.size());
    // The length counts the trailing checksum byte, so a record spans 3 + length bytes; the end
    // record from Framed(0x8A, {0}) has length 2 and five bytes in all.
    const std::size_t length = image[at + 1] | (image[at + 2] << 8);
    EXPECT_LE(at + 3 + length, image.size());
    std::uint8_t sum = 0;
    for (std::size_t i = at; i < at + 3 + length; ++i) sum = static_cast<std::uint8_t>(sum + image[i]);
    EXPECT_EQ(sum, 0) << "record at " << at;
    // The body stops one byte short of the record's end, which leaves out the checksum.
    out.push_back({image[at], Bytes(image.begin() + at + 3, image.begin() + at + 2 + length)});
    at += 3 + length;
  }
  return out;
}

std::string Types(const std::vector<Record>& records) {
  std::string out;
  char text[8];
  for (const Record& r : records) {
    // A comment body starts with a zero and then its class, so comment records print as C plus
    // body[1]; other records print their type as two hex digits, so a header reads "48 ".
    std::snprintf(text, sizeof text, r.type == kRecComment ? "C%u " : "%02X ", r.type == kRecComment ? r.body[1] : r.type);
    out += text;
  }
  return out;
}

TEST(WriteOptionFileTest, RecordsFollowTheModel) {
  const std::string body = "[body]\n'TC', 1, 2, 3\n%s\noption_code 1, 2\n'A', 0, 1, non_io_item, 1, 'a'\n0, 'x'\n";
  struct Case {
    const char* area;
    const char* more;
    const char* types;
  };
  // Beyond the records every model here gets, a voice area adds C5 and a Remote area C7, a
  // [program] section adds C9, misc text adds 62 and an EV chip adds 60.
  const Case cases[] = {
      {"", "", "48 C0 C1 C2 C4 C6 50 8A "},
      {"'voice', 10h, 20h", "", "48 C0 C1 C2 C4 C5 C6 50 8A "},
      {"'Remote', 10h, 20h", "", "48 C0 C1 C2 C4 C7 C6 50 8A "},
      {"'voice', 10h, 20h", "[program]\nEEDATA, 1, 2\n", "48 C0 C1 C2 C4 C5 C6 C9 50 8A "},
      {"", "[misc]\n'M', NON_TYPEIN_MODE, 0, 1, 'm'\n'only'\n[ev_chip]\n'E', 0, 1, 1, 1\n",
       "48 C0 C1 C2 C4 C6 50 62 60 8A "},
      // A misc item whose choice has no selection gives no line, so no record.
      {"", "[misc]\n'M', NON_TYPEIN_MODE, 0, 0, 'm'\n", "48 C0 C1 C2 C4 C6 50 8A "},
  };
  for (const Case& c : cases) {
    char text[512];
    // body is the format string, so its single %s is the only conversion, and text must hold the
    // longest expanded body.
    std::snprintf(text, sizeof text, body.c_str(), c.area);
    OptionModel m = Parse(std::string(text) + c.more);
    // Records also checks every length and checksum, so a framing fault fails here before the type
    // strings are compared.
    EXPECT_EQ(Types(Records(ComposeOptionFile(m))), c.types) << text << c.more;
  }
}

TEST(WriteOptionFileTest, FieldsAndTexts) {
  Messages messages;
  OptionModel m = Parse(test::kChipText);
  ExpandPins(m);
  FindBodyOption(m, "Watchdog")->selected = 1;
  FindBodyOption(m, "PB5")->selected = 1;
  InitSelections(m, false);
  StoreSelections(m);
  m.clockMode = kClockDivided;
  m.crystalSelect = 1;
  m.clockDivisor = 0x1234;
  const Bytes image = ComposeOptionFile(m);
  // The header is a counted name: length 9 covers the count byte 7, the seven letters and the
  // checksum. Type, length, count and letters add to 0x277, so the checksum 0x89 brings the sum to
  // 0x300, which is zero modulo 256.
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 12),
            (Bytes{0x48, 0x09, 0x00, 0x07, 'T', 'R', 'E', 'L', 'L', 'I', 'S', 0x89}));
  const auto records = Records(image);
  ASSERT_EQ(Types(records), "48 C0 C1 C2 C4 C7 C6 C9 50 62 60 8A ");
  const auto text = [](const Bytes& b, std::size_t from) { return std::string(b.begin() + from, b.end()); };
  EXPECT_EQ(text(records[1].body, 3), "TRELLISDLG.DLL 1.00");
  EXPECT_EQ(text(records[2].body, 3), "TC01");
  // Class 2 and class 4 comments each hold two bytes after the class; the reader gathers these
  // four into fileVersions, as KeepsVersionsTextAndClock shows.
  EXPECT_EQ(records[3].body, (Bytes{0, 2, 1, 2}));
  EXPECT_EQ(records[4].body, (Bytes{0, 4, 1, 2}));
  EXPECT_EQ(records[5].body, (Bytes{0, 7, 0x00, 0x30, 0, 0, 0x00, 0x01, 0, 0}));
  EXPECT_EQ(records[6].body, (Bytes{0, 6, 0x00, 0x02, 0, 0, 0x00, 0x10, 0, 0}));
  EXPECT_EQ(records[7].body, (Bytes{0, 9, 0x00, 0xF0, 0, 0, 0xFF, 0xF0, 0, 0}));
  // Watchdog on, PB5 out, Clock's default Slow.
  EXPECT_EQ(records[8].body, (Bytes{0x00, 0x11, 0, 0, 4, 0, 0x01, 0x20, 0xFF, 0x00}));
  // The text record is a run of counted lines: 0x13 is the 19 characters of SysFreq=4000.000KHz
  // and 0x0b the 11 of Mode=Normal. The frequency is kept in thousandths and printed with three
  // decimals.
  EXPECT_EQ(text(records[9].body, 0), "\x13SysFreq=4000.000KHz\x0bMode=Normal");
  // EV chip: socket, id, version, type, 0, count, bytes with the clock in 11-13 and the watchdog.
  const Bytes& ev = records[10].body;
  ASSERT_EQ(ev.size(), 11u + 16u);
  EXPECT_EQ(Bytes(ev.begin(), ev.begin() + 11), (Bytes{0, 0x80, 2, 3, 0, 0, 0, 0, 0, 16, 0}));
  EXPECT_EQ(ev[11 + 0], 0x01);                    // Watchdog's EV value
  EXPECT_EQ(ev[11 + 1], 0x20);                    // PB5 on, PB4 off
  // The divisor 0x1234 is stored low byte first.
  EXPECT_EQ(ev[11 + 11], 0x34);                   // divisor
  EXPECT_EQ(ev[11 + 12], 0x12);
  // Only the low three bits of this byte are set from the model and the rest stay 0xF8, so crystal
  // 1 with mode 0 gives 0xF9.
  EXPECT_EQ(ev[11 + 13], (0xFF & ~0x07) | 1 | 0);  // crystal 1, clock mode 0
  EXPECT_EQ(records[11].body, Bytes{0});
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();

  // The external clock writes its word; other values keep three decimals.
  m.clockMode = kClockExternal;
  m.miscItems[0].value = 500;
  // With the external clock, SysFreq prints the word and its value 500 does not show; under
  // another name, the same 500 thousandths prints as 0.500KHz.
  EXPECT_EQ(OptionTextLine(m, m.miscItems[0]), "SysFreq=External");
  m.miscItems[0].name = "Other";
  EXPECT_EQ(OptionTextLine(m, m.miscItems[0]), "Other=0.500KHz");
}

TEST(WriteOptionFileTest, EvOptionsWithoutABodyOptionAreReported) {
  OptionModel m = Parse("[body]\n'T', 0, 0, 0\noption_code 0\n[ev_chip]\n'E1', 0, 1, 1, 1\noption_code 0\n"
                        "'Ghost', 0, 1, non_io_item, 1\n1, 0\n");
  Messages messages;
  // Messages is created after Parse, so it catches only what composing shows: a general error,
  // then the EV option with no body counterpart, named with its EV chip.
  ComposeOptionFile(m);
  EXPECT_EQ(messages.shown, (std::vector<std::string>{"Transfer to EV code error!",
                                                      "The EV Option \"Ghost\" (E1) is mismatched in the body section."}));
}

TEST(WriteOptionFileTest, AThousandOptionBytesRoundTrip) {
  test::ScratchFolder scratch;
  std::string codes = "option_code 0";
  // Byte i holds i & 0xFF, so the last of the 1024 bytes is 0xFF and the one before it is 0xFE;
  // the data record then needs both length bytes.
  for (int i = 1; i < 1024; ++i) codes += ", " + std::to_string(i & 0xFF);
  OptionModel m = Parse("[body]\n'BIG', 0, 0, 0\n" + codes + "\n");
  ASSERT_EQ(m.optionSize, 1024);
  ASSERT_EQ(WriteOptionFile(m, scratch.Path("big.OPT")), 1);
  OptionModel back;
  ASSERT_EQ(ReadOptionFile(back, "BIG", scratch.Path("big.OPT")), 1);
  ASSERT_EQ(back.loadedOptionBytes.size(), 1024u);
  EXPECT_EQ(back.loadedOptionBytes[1023], 0xFF);
  // LoadedCode reads the two bytes from index 1022 low byte first, which gives 0xFFFE under the
  // 0xFFFF mask.
  EXPECT_EQ(back.LoadedCode(1022, 0xFFFF), 0xFFFE);
}

TEST(WriteOptionFileTest, AFailedWriteKeepsTheOldFile) {
  test::ScratchFolder scratch;
  OptionModel small = Parse("[body]\n'T', 0, 0, 0\n");
  // A folder that does not exist makes the write fail with kErrWriteOpt.
  EXPECT_EQ(WriteOptionFile(small, scratch.Path("missing/x.OPT")), 0);
  EXPECT_EQ(small.errorCode, kErrWriteOpt);

  // A text record too long for its length field.
  std::string misc = "[misc]\n";
  // Each line carries a name of over 100 letters, so 600 lines pass the 65535 bytes a 16-bit
  // length can count.
  for (int i = 0; i < 600; ++i)
    misc += "'" + std::string(100, 'n') + std::to_string(i) + "', TYPEIN_MODE, 1V, 0, 'm'\n";
  OptionModel huge = Parse("[body]\n'T', 0, 0, 0\n" + misc);
  ASSERT_EQ(huge.miscItems.size(), 600u);
  scratch.Write("x.OPT", "old");
  EXPECT_EQ(WriteOptionFile(huge, scratch.Path("x.OPT")), 0);
  EXPECT_EQ(huge.errorCode, kErrWriteOpt);
  EXPECT_EQ(scratch.Read("x.OPT"), "old");
  // Only the old file remains, so the failed write left no other file in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Folder()), {}), 1);

  // A chip name longer than its length byte can say.
  OptionModel named = Parse("[body]\n'T', 0, 0, 0\n");
  // 256 letters cannot fit the one-byte count; 255 can, as the last write shows.
  named.chipName = std::string(256, 'C');
  EXPECT_EQ(WriteOptionFile(named, scratch.Path("x.OPT")), 0);
  EXPECT_EQ(named.errorCode, kErrWriteOpt);
  EXPECT_EQ(scratch.Read("x.OPT"), "old");
  named.chipName.pop_back();
  EXPECT_EQ(WriteOptionFile(named, scratch.Path("x.OPT")), 1);
}

TEST(WriteOptionFileTest, ADiskThatFillsKeepsTheOldFileWhole) {
  test::ScratchFolder scratch;
  scratch.Write("x.OPT", "old");
  OptionModel m = Parse("[body]\n'T', 0, 0, 0\n");
  // The platform layer fails atomic writes partway through this save and is reset before the
  // checks, so other tests write normally.
  plat::FailAtomicWritesAfter(8);
  const int written = WriteOptionFile(m, scratch.Path("x.OPT"));
  plat::FailAtomicWritesAfter(std::nullopt);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(m.errorCode, kErrWriteOpt);
  EXPECT_EQ(scratch.Read("x.OPT"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Folder()), {}), 1);
}

std::string Framed(std::uint8_t type, const Bytes& body) {
  // The length counts the body plus the checksum byte, little-endian; the last byte is the negated
  // sum, so the whole record adds to zero modulo 256.
  Bytes r{type, static_cast<std::uint8_t>(body.size() + 1), static_cast<std::uint8_t>((body.size() + 1) >> 8)};
  r.insert(r.end(), body.begin(), body.end());
  std::uint8_t sum = 0;
  for (std::uint8_t b : r) sum = static_cast<std::uint8_t>(sum + b);
  r.push_back(static_cast<std::uint8_t>(-sum));
  return std::string(r.begin(), r.end());
}

// A one-byte count followed by the text, the form used by the header name and the text lines.
Bytes Counted(const std::string& text) {
  Bytes b(1 + text.size());
  b[0] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), b.begin() + 1);
  return b;
}

// A comment body: a zero, the class, then that class's data.
Bytes Comment(std::uint8_t cls, const Bytes& rest) {
  Bytes out{0, cls};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

TEST(ReadOptionFileTest, OutcomesByContent) {
  const std::string header = Framed(0x48, Counted("TRELLIS"));
  const std::string chip = Framed(0x88, Comment(1, Counted("TC01")));
  // A data record whose count at index 4 says two option bytes follow, 0xA5 and 0x5A.
  const std::string data = Framed(0x50, {0, 0x11, 0, 0, 2, 0, 0xA5, 0x5A});
  const std::string end = Framed(0x8A, {0});
  std::string badSum = data;
  badSum.back() ^= 1;
  struct Case {
    const char* name;
    std::string file;
    int result, code;
    std::size_t loaded;
  };
  // The header name and the chip name compare without regard to case, a different letter is
  // refused, and the header must come first; a file with no chip record is still accepted.
  const Case cases[] = {
      {"whole", header + data + chip + end, 1, 0, 2},
      {"mixed-case header", Framed(0x48, Counted("Trellis")) + chip + end, 1, 0, 0},
      {"another letter", Framed(0x48, Counted("TRELLIZ")) + chip + end, 0, kErrBadOpt, 0},
      {"no header first", data + header + end, 0, kErrBadOpt, 0},
      {"another chip", header + data + Framed(0x88, Comment(1, Counted("TC02"))) + data + end, 0, kErrChipMismatch, 2},
      {"chip name case", header + Framed(0x88, Comment(1, Counted("tc01"))) + end, 1, 0, 0},
      {"checksum", header + badSum + end, 0, kErrBadOpt, 0},
      {"no end record", header + data, 0, kErrBadOpt, 2},
      {"cut record", header + data.substr(0, 5), 0, kErrBadOpt, 0},
      {"empty", "", 0, kErrBadOpt, 0},
  };
  test::ScratchFolder scratch;
  for (const Case& c : cases) {
    OptionModel m;
    EXPECT_EQ(ReadOptionFile(m, "TC01", scratch.Write("o.OPT", c.file)), c.result) << c.name;
    EXPECT_EQ(m.errorCode, c.code) << c.name;
    // Option bytes read before a later fault are kept, so 'another chip' and 'no end record' keep
    // 2, while a bad checksum or a cut record keeps none.
    EXPECT_EQ(m.loadedOptionBytes.size(), c.loaded) << c.name;
  }
  OptionModel m;
  // A file that cannot be opened gives kErrOpenOpt, not kErrBadOpt.
  EXPECT_EQ(ReadOptionFile(m, "TC01", scratch.Path("none.OPT")), 0);
  EXPECT_EQ(m.errorCode, kErrOpenOpt);
}

TEST(ReadOptionFileTest, KeepsVersionsTextAndClock) {
  Bytes ev{0, 0x80, 1, 1, 0, 0, 0, 0, 0, 14, 0};
  ev.resize(11 + 14);
  ev[11 + 11] = 0x05;
  ev[11 + 13] = 0xF8 | 1;  // crystal 1, mode 0
  // A record of type 0x77 does not stop the read, and the chip name X is accepted because the file
  // has no chip record.
  const std::string file = Framed(0x48, Counted("TRELLIS")) + Framed(0x88, Comment(2, {3, 4})) +
                           Framed(0x88, Comment(4, {5, 6})) + Framed(0x62, Counted("Mode=two")) + Framed(0x60, ev) +
                           Framed(0x77, {1, 2, 3}) + Framed(0x8A, {0});
  test::ScratchFolder scratch;
  OptionModel m;
  ASSERT_EQ(ReadOptionFile(m, "X", scratch.Write("o.OPT", file)), 1);
  EXPECT_EQ(m.fileVersions, (std::array<std::uint32_t, 4>{3, 4, 5, 6}));
  // optionText keeps the count byte 8 in front of Mode=two.
  EXPECT_EQ(m.optionText, std::string("\x08Mode=two"));
  EXPECT_EQ(m.clockDivisor, 5);
  EXPECT_EQ(m.crystalSelect, 1);
  // Crystal 1 with mode bits 0 in EV byte 13 reads back as kClockDivided, and EV byte 11 gives
  // divisor 5.
  EXPECT_EQ(m.clockMode, kClockDivided);
}

class SaveOptionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string plain = test::kChipText;
    // The chip text is written scrambled as TC01.CFG, which is the form SaveOptionFile and
    // PrepareModel are given here.
    const auto stored = toolshared::ScrambleCfgText({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()});
    scratch_.Write("TC01.CFG", std::string(stored.begin(), stored.end()));
  }
  test::ScratchFolder scratch_;
};

TEST_F(SaveOptionFileTest, KeepsTheChoicesOfAnExistingFile) {
  Messages messages;
  const std::string path = scratch_.Path("tc01.OPT");
  ASSERT_EQ(SaveOptionFile(scratch_.Folder(), "TC01", path, 0), 1);
  OptionModel first;
  ASSERT_EQ(ReadOptionFile(first, "TC01", path), 1);
  // With no existing option file, the defaults are what gets written.
  EXPECT_EQ(first.loadedOptionBytes, (Bytes{0, 0, 0xFF, 0}));
  // The defaults fitted the typed-in clock: 4 MHz from the 24 MHz crystal.
  EXPECT_EQ(first.clockMode, kClockDivided);
  // Divisor 5 divides the 24 MHz crystal by 6, the same rule by which FitClock gives 4.8 MHz for
  // divisor 4.
  EXPECT_EQ(first.clockDivisor, 5);

  // A user's choice in the file survives saving again.
  OptionModel edit;
  // PrepareModel loads the chip file and the option file just written, so the edits start from
  // that file's choices.
  ASSERT_EQ(PrepareModel(edit, scratch_.Folder(), "TC01", path, 0), 1);
  FindBodyOption(edit, "Watchdog")->selected = 1;
  edit.miscItems[1].selected = 1;
  InitSelections(edit, false);
  StoreSelections(edit);
  ASSERT_EQ(WriteOptionFile(edit, path), 1);
  // Saving over the edited file reads its choices before writing, so the watchdog and misc choices
  // survive.
  ASSERT_EQ(SaveOptionFile(scratch_.Folder(), "TC01", path, 0), 1);
  OptionModel again;
  ASSERT_EQ(PrepareModel(again, scratch_.Folder(), "TC01", path, 0), 1);
  EXPECT_EQ(FindBodyOption(again, "Watchdog")->selected, 1);
  EXPECT_EQ(again.miscItems[1].selected, 1);
  EXPECT_EQ(again.optionBytes[0], 1);
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
}

TEST_F(SaveOptionFileTest, ProblemsAreShown) {
  struct Case {
    const char* body;
    std::string existing;
    int result;
    std::vector<std::string> shown;
  };
  // A missing chip file fails outright, while a junk or foreign option file is reported and the
  // save still returns 1.
  const Case cases[] = {
      {"NONE", "", 0, {"Open .CFG error!"}},
      {"TC01", "junk", 1, {"Invalid OPT format!"}},
      {"TC01", Framed(0x48, Counted("TRELLIS")) + Framed(0x88, Comment(1, Counted("OTHER"))), 1,
       {"Chip mismatch with OPT file!"}},
  };
  for (const Case& c : cases) {
    const std::string path = scratch_.Path("case.OPT");
    // Each case starts with no file, or with exactly its own content, so one case's output cannot
    // feed the next.
    std::filesystem::remove(path);
    if (!c.existing.empty()) scratch_.Write("case.OPT", c.existing);
    Messages messages;
    EXPECT_EQ(SaveOptionFile(scratch_.Folder(), c.body, path, 0), c.result) << c.body;
    EXPECT_EQ(messages.shown, c.shown) << c.body;
  }
  // A file that cannot be written: the message and then the writer's reason.
  const std::string tooLong = scratch_.Path(std::string(256, 'n') + ".OPT");
  Messages messages;
  EXPECT_EQ(SaveOptionFile(scratch_.Folder(), "TC01", tooLong, 0), 0);
  EXPECT_EQ(messages.shown, std::vector<std::string>{ResultMessage(kErrWriteOpt) + "\n'" + tooLong +
                                                     "': the name is too long"});
}

// The build saves the shipped option file from the shipped chip file.
TEST(ShippedOptionFileTest, IsWhatSaveOptionWritesForTheDefaults) {
  test::ScratchFolder scratch;
  // BRIS_STAGE_BIN names the staging folder that holds the shipped chip and option files; the
  // fresh save must match the shipped file byte for byte.
  ASSERT_EQ(SaveOptionFile(std::string(BRIS_STAGE_BIN) + "/", "VK58G21", scratch.Path("fresh.OPT"), 0), 1);
  std::ifstream shipped(std::string(BRIS_STAGE_BIN) + "/vk58g21.OPT", std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(shipped), {});
  EXPECT_EQ(scratch.Read("fresh.OPT"), bytes);
  const auto records = Records(Bytes(bytes.begin(), bytes.end()));
  EXPECT_EQ(Types(records), "48 C0 C1 C2 C4 C6 C9 50 62 60 60 8A ");  // the CPU and the I/O board
  // 0x10 is the 16 characters of SysFreq=External, the word written for the external clock.
  EXPECT_EQ(std::string(records[8].body.begin(), records[8].body.end()), "\x10SysFreq=External");
}

}  // namespace
}  // namespace options

namespace options {
namespace {

TEST(ExportGuardTest, ASecondCallWhileOneRunsIsRefused) {
  Messages messages;
  {
    // Only one guard is held at a time; the second is refused while the first lives, and that
    // refusal shows the single message.
    const ExportGuard first;
    EXPECT_TRUE(first.Held());
    const ExportGuard second;
    EXPECT_FALSE(second.Held());
  }
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Internal fatal error!"});
  // Leaving the scope released the first guard, so a new one holds again.
  const ExportGuard again;
  EXPECT_TRUE(again.Held());
}

}  // namespace
}  // namespace options
