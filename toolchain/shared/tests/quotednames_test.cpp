/*
 * Checks that quoted names are taken from the end of a line and that a socket block is refused
 * when its counted options run past its body.
 */
#include <gtest/gtest.h>

#include "toolshared/optionrecords.h"
#include "toolshared/quotednames.h"

namespace toolshared {
namespace {

using Names = std::vector<std::string_view>;

TEST(QuotedNamesTest, TakenFromTheEndOfTheLine) {
  EXPECT_EQ(LastQuotedNames(R"("a" "b c" "d")", 3), (Names{"a", "b c", "d"}));
  // With four names and a count of three, the first is dropped.
  EXPECT_EQ(LastQuotedNames(R"("x" "a" "b" "c")", 3), (Names{"a", "b", "c"}));
  EXPECT_EQ(LastQuotedNames(R"(/3 "/w/p.TSK")", 1), (Names{"/w/p.TSK"}));
  EXPECT_EQ(LastQuotedNames(R"("" "b")", 2), (Names{"", "b"}));
  EXPECT_EQ(LastQuotedNames(R"("a" "b)", 2), std::nullopt);
  EXPECT_EQ(LastQuotedNames("plain", 1), std::nullopt);
}

TEST(SocketBlockTest, BoundedByItsBody) {
  // body[9] holds the option count, 3 here for the 7, 8 and 9 that follow.
  std::vector<std::uint8_t> body = {1, 0x41, 2, 0, 0, 0, 0, 0, 0, 3, 0, 7, 8, 9};
  auto block = ParseSocketBlock(body);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->socket, 1);
  EXPECT_EQ(block->id, 0x41);
  EXPECT_EQ(block->version, 2);
  EXPECT_EQ(std::vector<std::uint8_t>(block->options.begin(), block->options.end()),
            (std::vector<std::uint8_t>{7, 8, 9}));
  body[9] = 4;  // one more than the body holds
  EXPECT_FALSE(ParseSocketBlock(body));
  // Cut to ten bytes, the body ends before the options it counts.
  EXPECT_FALSE(ParseSocketBlock(std::span(body).first(10)));
}

}  // namespace
}  // namespace toolshared
