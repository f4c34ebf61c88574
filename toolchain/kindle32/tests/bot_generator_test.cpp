/*
 * Unit tests of the socket patcher, the command-line parser and the message texts. They use
 * hand-built socket bodies and a scratch folder for argument files.
 */
#include <gtest/gtest.h>

#include "bot_generator.h"
#include "bot_messages.h"
#include "command_line.h"
#include "framing.h"
#include "scratch_folder.h"

namespace kindle {
namespace {

using toolshared::test::Bytes;

// The body carries the socket number at byte 0, a little-endian data count at bytes 9 and 10, and
// the data from byte 11 on. countField may differ from the data size to fake a bad count.
Bytes SocketBody(std::uint8_t socket, const Bytes& data, std::size_t countField) {
  Bytes body(11 + data.size(), 0);
  body[0] = socket;
  body[9] = static_cast<std::uint8_t>(countField);
  body[10] = static_cast<std::uint8_t>(countField >> 8);
  std::copy(data.begin(), data.end(), body.begin() + 11);
  return body;
}
Bytes SocketBody(std::uint8_t socket, const Bytes& data) { return SocketBody(socket, data, data.size()); }

TEST(BotSocketTest, EachSocketHasItsPlaceAndItsLimit) {
  StartUpBlock block{};
  block.fill(0xEE);
  // Socket 1 sits at offset 0 with a 128-byte limit, so of the 200 bytes only 0..127 are written.
  EXPECT_EQ(PatchSocket(SocketBody(1, Bytes(200, 0x11)), block), kBotOk);
  EXPECT_EQ(block[127], 0x11);
  EXPECT_EQ(block[128], 0xEE);  // the other 72 bytes are skipped
  Bytes core(40, 0);
  core[13] = 0x05;
  // Socket 0 goes to 512 with a 32-byte limit, so of the 40 bytes only 512..543 are written; byte
  // 13 lands at 525 and gets bit 7, giving 0x05 | 0x80 = 0x85.
  EXPECT_EQ(PatchSocket(SocketBody(0, core), block), kBotOk);
  EXPECT_EQ(block[525], 0x85);
  EXPECT_EQ(block[543], 0x00);
  EXPECT_EQ(block[544], 0xEE);
  EXPECT_EQ(PatchSocket(SocketBody(4, {1, 2}), block), kBotOk);
  EXPECT_EQ(PatchSocket(SocketBody(4, {3}), block), kBotOk);  // a later record writes over
  EXPECT_EQ(block[384], 3);
  EXPECT_EQ(block[385], 2);
  // A short core block has no byte 13 to mark.
  EXPECT_EQ(PatchSocket(SocketBody(0, Bytes(5, 1)), block), kBotOk);
  // Only 5 bytes are copied here, so 525 keeps the earlier 0x85.
  EXPECT_EQ(block[525], 0x85);

  const StartUpBlock before = block;
  EXPECT_EQ(PatchSocket(SocketBody(5, {1}), block), kSocketMissing);
  EXPECT_EQ(PatchSocket(SocketBody(2, {1, 2}, 3), block), kOptionFormat);  // data runs past the body
  EXPECT_EQ(PatchSocket({}, block), kOptionFormat);
  // None of the rejected bodies writes anything into the block.
  EXPECT_EQ(block, before);
}

TEST(BotCommandLineTest, ThreeNamesFromTheEndOrFromAnArgumentFile) {
  plat::testing::ScratchFolder folder;
  plat::testing::WriteBytes(folder / "args", "\"a.OPT\" \"a.BIN\" \"a.BOT\"\r\nsecond line \"x\"\r\n");
  struct Case {
    std::string line;
    std::optional<std::string> names;  // "opt|bin|bot"
    std::optional<plat::msg::Handle> window;
  };
  // In the second case the extra "x" shows that the names are counted from the end of the line.
  const Case cases[] = {
      {R"("o.OPT" "b.BIN" "t.BOT")", "o.OPT|b.BIN|t.BOT", std::nullopt},
      {R"(/HIDE=0000beef "x" "o.OPT" "b.BIN" "t.BOT")", "o.OPT|b.BIN|t.BOT", 0xbeef},
      {"/HIDE=0000beef @\"" + folder / "args" + "\"", "a.OPT|a.BIN|a.BOT", 0xbeef},
      {"@\"" + folder / "none" + "\"", std::nullopt, std::nullopt},
      {R"("b.BIN" "t.BOT")", std::nullopt, std::nullopt},
      {R"(/HIDE=zz "o.OPT" "b.BIN" "t.BOT")", std::nullopt, std::nullopt},
      {R"("o.OPT" "" "t.BOT")", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto command = ParseCommandLine(c.line);
    ASSERT_EQ(command.has_value(), c.names.has_value()) << c.line;
    if (!command) continue;
    EXPECT_EQ(command->optionFile + "|" + command->binFile + "|" + command->botFile, *c.names) << c.line;
    EXPECT_EQ(command->window, c.window) << c.line;
  }
}

TEST(BotMessagesTest, Texts) {
  EXPECT_EQ(FailureText(kSocketMissing), "Error(T0005) : Unable to find Expected Socket !");
  EXPECT_EQ(FailureText(kOptionFormat), "Error(T0006) : .OPT file format incorrect !");
  EXPECT_EQ(GeneratingLine("/w/p.BOT"), "Generating '/w/p.BOT'...");
}

}  // namespace
}  // namespace kindle
