/*
 * Checks the frame match list helpers without a dialog or robot. It covers how many slots the
 * module versions allow, the padded text written after each "Frame N=", the sections of
 * FrameMatch.txt, how module replies turn into frame rows, and how one frame becomes the items of
 * a store request. LinkItem replies and requests are compared byte by byte, and 16-bit values are
 * sent low byte first.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "match/frame_match_list.h"

namespace motion {
namespace {

// Fills data from index 0 and sets count to the number of bytes given, so a reply can be shorter
// than the item's buffer.
LinkItem Item(std::initializer_list<int> bytes) {
  LinkItem item;
  int i = 0;
  for (int b : bytes) item.data[i++] = static_cast<std::uint8_t>(b);
  item.count = i;
  return item;
}

// The count follows the lower of the two versions: below 45 gives 120, 45 to 59 gives 250, and 60
// or more gives 256, so slots 0 to 255 still fit in a byte. For example, (60, 44) has 44 as its
// lower version and gives 120.
TEST(FrameMatchListTest, SlotsFollowTheOlderModuleAndFitInOneByte) {
  struct Case {
    int v0, v1, count;
  } cases[] = {{0, 0, 120}, {44, 50, 120}, {45, 45, 250}, {50, 59, 250}, {60, 44, 120}, {60, 60, 256}, {99, 75, 256}};
  for (const Case& c : cases) EXPECT_EQ(MatchSlotCount(c.v0, c.v1), c.count) << c.v0 << " " << c.v1;
}

// Padding after "=>" shrinks with the slot's digit count (three spaces for one digit, one for
// three), so the names line up. An entry that is just "Frame N" for its own slot, in any letter
// case, is written as "none". Other names, including "Frame 4.frm", are kept.
TEST(FrameMatchListTest, ValuesKeepTheNamesInOneColumn) {
  struct Case {
    int slot;
    const char* entry;
    const char* value;
  } cases[] = {
      {0, "Frame 0", "=>   none"},        {9, "Frame 9", "=>   none"},   {10, "Frame 10", "=>  none"},
      {99, "FRAME 99", "=>  none"},       {100, "Frame 100", "=> none"}, {249, "frame 249", "=> none"},
      {3, "walk.ftxt", "=>   walk.ftxt"}, {12, "walk5", "=>  walk5"},    {4, "Frame 4.frm", "=>   Frame 4.frm"},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchListValue(c.slot, c.entry), c.value) << c.slot;
}

TEST(FrameMatchListTest, TheListHasOneSectionPerModuleId) {
  QTemporaryDir dir;
  const QString path = dir.filePath("FrameMatch.txt");
  // ids 2 and 5 give [Module2] and [Module5]; slot 0 of module 2 is its default name and becomes
  // "none".
  ASSERT_TRUE(WriteFrameMatchList(path, {2, 5}, {QStringList{"Frame 0", "walk.ftxt"}, QStringList{"Frame 0", "Frame 1"}}));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(),
            "[Module2]\r\nFrame 0==>   none\r\nFrame 1==>   walk.ftxt\r\n"
            "[Module5]\r\nFrame 0==>   none\r\nFrame 1==>   none\r\n");
  // Closed so the reopen below reads the rewritten file from its start.
  f.close();
  // Modules of one id share a section, the second module's entries winning;
  // an earlier, longer list leaves nothing behind.
  ASSERT_TRUE(WriteFrameMatchList(path, {3, 3}, {QStringList{"a.frm", "b.frm"}, QStringList{"c.frm"}}));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "[Module3]\r\nFrame 0==>   c.frm\r\nFrame 1==>   b.frm\r\n");
}

// Each channel takes two replies: a mode byte, then four bytes of position and value. Mode byte 1
// is speed, 0 is time, 2 is full and 3 leaves the channel out.
TEST(FrameMatchListTest, FramesReadFromTheModulesBecomeFileRows) {
  FrameLimits limits;
  limits.limits.lowest = {800, 800};
  limits.limits.highest = {2200, 2200};
  // A channel left out keeps its preset position, 1500 here.
  for (auto& m : limits.presets) m.fill(1500);
  LinkItem replies[64];
  for (auto& r : replies) r = Item({3});  // every channel left out
  // Module 0: channel 0 in speed mode, channel 1 in time mode beyond the limits, channel 2 at full speed.
  replies[0] = Item({1});
  // 0x05DC is 1500, sent low byte first.
  replies[1] = Item({0xDC, 0x05, 30, 0});  // 1500, speed 30
  replies[2] = Item({0});
  // 0x0BB8 is 3000, above the highest limit, so the row holds 2200. 0x03E8 is the time 1000.
  replies[3] = Item({0xB8, 0x0B, 0xE8, 0x03});  // 3000, time 1000
  replies[4] = Item({2});
  replies[5] = Item({0x20, 0x03, 0, 0});  // 800
  // Module 1's replies begin at index 32. With its selection flag false, all of its rows stay
  // disabled whatever it replied.
  replies[32] = Item({1});               // module 1 was not selected: ignored
  const FrameModel m = FrameFromModules(7, {2, 5}, {true, false}, replies, limits);
  EXPECT_EQ(m.frameId, 7);
  EXPECT_EQ(m.moduleIds, (std::array<int, 2>{2, 5}));
  struct Row {
    int module, row, enabled, position, mode, speed, time;
  } rows[] = {
      {0, 0, 1, 1500, kModeSpeed, 30, 0}, {0, 1, 1, 2200, kModeTime, 0, 1000}, {0, 2, 1, 800, kModeFull, 0, 0},
      {0, 3, 0, 1500, kModeFull, 0, 0},   {0, kAllRow, 0, 1500, kModeFull, 0, 0}, {1, 0, 0, 1500, kModeFull, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.module << "/" << r.row);
    // kAllRow is checked too: it stays disabled, at 1500 and in full mode.
    const FrameRow& got = m.rows[r.module][r.row];
    EXPECT_EQ(got.enabled, r.enabled);
    EXPECT_EQ(got.position, r.position);
    EXPECT_EQ(got.mode, r.mode);
    EXPECT_EQ(got.speed, r.speed);
    EXPECT_EQ(got.time, r.time);
  }
  EXPECT_EQ(m.positionAll, (std::array<int, 2>{0, 0}));
}

// Each channel's value byte pair depends on its mode: speed for speed mode, time for time mode,
// and zero for full. The other field is dropped.
TEST(FrameMatchListTest, StoreRequestCarriesSlotModuleAndEachChannel) {
  LoadedFrame frame;
  frame.rows[1][0] = {1, 1500, kModeSpeed, 30, 99};
  frame.rows[1][1] = {1, 0x0456, kModeTime, 7, 0x0123};
  frame.rows[1][2] = {1, 900, kModeFull, 5, 6};
  const auto items = StoreRequest(frame, 1, 200);
  // A header and one further item, two items for each of the three enabled channels, then 13 more.
  ASSERT_EQ(items.size(), 2u + 3 * 2 + 13);
  // The header starts with the slot (200), then the module index (1).
  EXPECT_EQ(std::vector<int>(items[0].data.begin(), items[0].data.begin() + 4), (std::vector<int>{200, 1, 5, 0}));
  EXPECT_EQ(items[1].count, 4);
  auto bytes = [](const LinkItem& i) { return std::vector<int>(i.data.begin(), i.data.begin() + i.count); };
  EXPECT_EQ(bytes(items[2]), std::vector<int>{1});
  // Speed mode: mode 1, then 1500 and speed 30. The time of 99 is not sent.
  EXPECT_EQ(bytes(items[3]), (std::vector<int>{0xDC, 0x05, 30, 0}));
  // Time mode: 0x0456 and time 0x0123, low bytes first. Speed 7 is dropped.
  EXPECT_EQ(bytes(items[5]), (std::vector<int>{0x56, 0x04, 0x23, 0x01}));
  EXPECT_EQ(bytes(items[7]), (std::vector<int>{0x84, 0x03, 0, 0}));  // full speed carries no value
  // Item 8 is the first after the enabled channels, and it holds only the left-out mode 3.
  EXPECT_EQ(bytes(items[8]), std::vector<int>{3});
}

}  // namespace
}  // namespace motion
