// The name table of the symbols: every name found again, values that stay in
// place as the table grows, and names it never had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "name_map.h"

namespace brisbc {
namespace {

TEST(NameMap, ValuesStayInPlaceAsTheTableGrows) {
  NameMap<int> names;
  std::vector<int*> places;
  constexpr int kNames = 20000;
  for (int i = 0; i < kNames; ++i) {
    int& value = names.Slot("n" + std::to_string(i));
    EXPECT_EQ(value, 0);
    value = i + 1;
    places.push_back(&value);
  }
  for (int i = 0; i < kNames; ++i) {
    const std::string name = "n" + std::to_string(i);
    ASSERT_EQ(names.Find(name), places[static_cast<std::size_t>(i)]) << name;
    ASSERT_EQ(&names.Slot(name), places[static_cast<std::size_t>(i)]) << name;
    ASSERT_EQ(*places[static_cast<std::size_t>(i)], i + 1) << name;
  }
  for (const char* missing : {"", "n", "n20000", "N1", "n1 "}) EXPECT_EQ(names.Find(missing), nullptr) << missing;
}

}  // namespace
}  // namespace brisbc
