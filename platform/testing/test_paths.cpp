/*
 * Looks a name up in a table the build wrote, and stops the program with a message when the name
 * is missing.
 */
#include "test_paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* bris_test_path(const BrisTestPath* table, const char* name) {
  for (const BrisTestPath* entry = table; entry->name != nullptr; ++entry) {
    if (std::strcmp(entry->name, name) == 0) return entry->path;
  }
  std::fprintf(stderr, "this build gives the program no path named %s\n", name);
  std::abort();
}
