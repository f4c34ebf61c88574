/*
 * Drives SimulatedChip through its Machine calls and checks what lands in its dump files in a
 * scratch folder. One test traces a 2050-word download through its progress reports, its byte dump
 * and its word order in program memory. Another checks that option blocks are cut to size and
 * logged as text. A third makes the option log a second hard link to another file and expects a
 * refusal. The last feeds identification and dump path through the environment.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "scratch_folder.h"
#include "simulated_chip.h"

namespace simulator {
namespace {

// Filled by Record with each reported index, and cleared before the download so the expected list
// holds only its reports.
std::vector<int> gProgress;

int Record(std::uint16_t cookie, int lane, int index, int value) {
  gProgress.push_back(index);
  return 1;
}

TEST(SimulatedChipTest, DownloadsAreDumpedAndReported) {
  plat::testing::ScratchFolder folder;
  ChipSettings settings = DefaultChipSettings();
  settings.dumpPath = folder / "dump";
  SimulatedChip chip(settings);
  std::vector<std::uint8_t> image(4100);
  // Each byte is i*3 cut to 8 bits, so word 1, from bytes 6 and 9, must read back as 0x0906.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 3);
  gProgress.clear();
  chip.RegisterFrWrite(7, &Record);
  ASSERT_EQ(chip.DOWN_LOAD(2050, image.data()), 1);
  // 4100 bytes are 2050 words: pieces of 1024 end at indexes 1023 and 2047, and the last word,
  // 2049, is reported too.
  EXPECT_EQ(gProgress, (std::vector<int>{1023, 2047, 2049}));
  EXPECT_EQ(plat::testing::ReadBytes(folder / "dump"), std::string(image.begin(), image.end()));
  EXPECT_EQ(chip.READ_CODE(1), 0x0906);

  chip.UnregisterFrWrite();
  EXPECT_EQ(chip.DOWN_LOAD(0, image.data()), 0);
  std::vector<std::uint8_t> big(2 * (kProgramWords + 1));
  EXPECT_EQ(chip.DOWN_LOAD(static_cast<int>(kProgramWords + 1), big.data()), 0);
  // The two refused downloads after UnregisterFrWrite add nothing to the three earlier reports.
  EXPECT_EQ(gProgress.size(), 3u);
}

TEST(SimulatedChipTest, OptionBlocksReadBackAsTheEmulatorDoes) {
  plat::testing::ScratchFolder folder;
  ChipSettings settings = DefaultChipSettings();
  settings.dumpPath = folder / "dump";
  SimulatedChip chip(settings);
  std::vector<std::uint8_t> options(40, 0x5A);
  // Forty bytes go in, but the 32-byte limit holds both for the read below and for the logged
  // "core" line.
  chip.Write_rsc_option(40, options.data());
  std::vector<std::uint8_t> back(40, 0);
  chip.Read_rsc_option(40, back.data());
  EXPECT_EQ(back[31], 0x5A);
  EXPECT_EQ(back[32], 0);  // only 32 bytes come back
  const std::uint8_t io[] = {1, 2};
  EXPECT_EQ(chip.Write_io_option(1, 2, io), 1);
  // Socket 4 is past the last socket, so it is refused and not logged: the log holds only the
  // socket 1 line.
  EXPECT_EQ(chip.Write_io_option(4, 2, io), 0);
  EXPECT_EQ(plat::testing::ReadBytes(folder / "dump.options"), "core" + [] {
    std::string s;
    for (int i = 0; i < 32; ++i) s += " 5A";
    return s;
  }() + "\nsocket 1 01 02\n");
}

// A second name of the user's private file at the option log's name (a hard
// link someone made there) is refused and named; the file stays as it was.
TEST(SimulatedChipTest, TheOptionLogIsNeverWrittenThroughASecondName) {
  plat::testing::ScratchFolder folder;
  plat::testing::WriteBytes(folder / "notes", "private notes");
  // The option log's name becomes a second link to notes before the chip is built, so the first
  // option write meets a link count of 2.
  ASSERT_EQ(::link((folder / "notes").c_str(), (folder / "dump.options").c_str()), 0);
  ChipSettings settings = DefaultChipSettings();
  settings.dumpPath = folder / "dump";
  SimulatedChip chip(settings);
  const std::uint8_t io[] = {1, 2};
  ::testing::internal::CaptureStderr();
  // The option write itself still succeeds; only its log line is skipped, with the message on
  // stderr.
  EXPECT_EQ(chip.Write_io_option(1, 2, io), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Simulator: cannot write the option log " + folder / "dump.options" +
                                                          ": it has more than one link\n");
  EXPECT_EQ(plat::testing::ReadBytes(folder / "notes"), "private notes");
}

TEST(SimulatedChipTest, IdentificationFromTheEnvironment) {
  // Lower-case and single-digit bytes are accepted, and both variables win over the missing INI
  // file.
  setenv("BRIS_SIMULATOR_ID", "80 2 a0 3 40 1 41 1 0 0 0 ff", 1);
  setenv("BRIS_SIMULATOR_DUMP", "/x/dump", 1);
  ChipSettings settings = ReadChipSettings("/nonexistent.ini");
  EXPECT_EQ(settings.dumpPath, "/x/dump");
  SimulatedChip chip(settings);
  EXPECT_EQ(chip.xconnect(0), 1);
  EXPECT_EQ(chip.Read_core_ver(), 2);
  EXPECT_EQ(chip.Read_io_type(1), 0x41);
  EXPECT_EQ(chip.Read_io_ver(3), 0xFF);
  EXPECT_EQ(chip.Read_io_type(4), 0);

  setenv("BRIS_SIMULATOR_ID", "80 01", 1);  // too short: the default stays
  EXPECT_EQ(ReadChipSettings("/nonexistent.ini").identification, DefaultChipSettings().identification);
  setenv("BRIS_SIMULATOR_ID", "00 01 A0 01 41 01 00 00 00 00 00 00", 1);
  // A core type of 0x00 makes xconnect fail.
  EXPECT_EQ(SimulatedChip(ReadChipSettings("/nonexistent.ini")).xconnect(0), 0);
  // Unset so that later tests read settings without these variables.
  unsetenv("BRIS_SIMULATOR_ID");
  unsetenv("BRIS_SIMULATOR_DUMP");
}

}  // namespace
}  // namespace simulator
