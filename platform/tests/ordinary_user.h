// Permission bits do not bind root: a test of them runs its cases as an
// ordinary user, in a child process as nobody when the tests run as root.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch_folder.h"

namespace plat::testing {

// Runs `body` as an ordinary user; its failures fail the calling test.
inline void AsOrdinaryUser(const std::function<void()>& body) {
  if (!RunningAsRoot()) {
    body();
    return;
  }
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(120);
    body();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the cases failed as nobody (exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
}

}  // namespace plat::testing
