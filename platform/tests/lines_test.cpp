/*
 * Checks that plat::SplitLines on a string and plat::ReadLine on a stdio stream cut the same text
 * into the same lines: LF and CR LF end a line, a CR inside a line stays in it, a CR at the very
 * end is dropped, and an unended last line still counts.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/lines.h"

namespace {

// Both readers must cut a text the same way.
TEST(Lines, AcceptLfAndCrLfAndAnUnendedLastLine) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\r\ntwo", {"one", "two"}},
      {"a\n\r\nb\r\n", {"a", "", "b"}},
      {"\r\n", {""}},
      {"mid\rline\n", {"mid\rline"}},
      {"x\r", {"x"}},
      {std::string("z\0y\n", 4), {std::string("z\0y", 3)}},
      {std::string(10000, 'q') + "\r\nr", {std::string(10000, 'q'), "r"}},  // longer than a stream buffer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(c.lines, plat::SplitLines(c.text));

    // fmemopen takes a non-const buffer, so the const case text is copied first.
    std::string copy = c.text;
    std::FILE* f = fmemopen(copy.data(), copy.size(), "r");
    if (copy.empty()) f = std::tmpfile();  // fmemopen refuses an empty buffer
    ASSERT_NE(nullptr, f);
    std::vector<std::string> read;
    // Seeded with a stale value so the check after the loop shows that the final, failing ReadLine
    // leaves the line empty.
    std::string line = "stale";
    while (plat::ReadLine(f, line)) read.push_back(line);
    EXPECT_TRUE(line.empty());
    std::fclose(f);
    EXPECT_EQ(c.lines, read);
  }
}

}  // namespace
