// The shared port and mode name between holders of one library file.
#include <gtest/gtest.h>
#include <unistd.h>

#include "scratch_folder.h"
#include "shared_state.h"

namespace spindle {
namespace {

// The name starts with "/libSpindle32-", the effective user id and a dash. What follows differs
// between paths and stays the same for one path.
TEST(SharedStateTest, NamedAfterTheLibraryTheUserAndTheFile) {
  const std::string name = SharedStateName("/opt/a/libSpindle32.so");
  EXPECT_EQ(name.rfind("/libSpindle32-" + std::to_string(::geteuid()) + "-", 0), 0u) << name;
  EXPECT_NE(name, SharedStateName("/opt/b/libSpindle32.so"));
  EXPECT_EQ(name, SharedStateName("/opt/a/libSpindle32.so"));
}

// The state lasts while any holder is attached, even after the one that wrote it leaves. A mode
// name of 300 characters is kept as its first 255. Once every holder is gone, a new attach sees
// the defaults again.
TEST(SharedStateTest, HoldersSeeOneStateThatStartsAfreshOnceAllHaveLeft) {
  plat::testing::ScratchFolder folder;
  const std::string library = folder / "libSpindle32.so";
  {
    auto first = SharedState::Attach(library);
    ASSERT_TRUE(first->IsShared());
    EXPECT_EQ(first->ModeName(), "VK58H02");
    EXPECT_EQ(first->Port(), 0);
    first->SetModeName("Body");
    first->SetPort(2);
    auto second = SharedState::Attach(library);
    EXPECT_EQ(second->ModeName(), "Body");
    EXPECT_EQ(second->Port(), 2);
    first.reset();
    second->SetModeName(std::string(300, 'x'));
    EXPECT_EQ(second->ModeName(), std::string(255, 'x'));
  }
  auto later = SharedState::Attach(library);
  EXPECT_EQ(later->ModeName(), "VK58H02");
  EXPECT_EQ(later->Port(), 0);
}

}  // namespace
}  // namespace spindle
