#pragma once
// Where this build keeps the tools, the program folder and the fixtures that a
// test uses. The build writes a table of them for each program or library that
// asks (cmake/TestPaths.cmake) and names every entry on the compile line by
// itself only, e.g. SIMBOARD for bris_test_path(<its table>, "SIMBOARD"): a
// clone in another folder then compiles the very same objects, and its build
// is served from the compiler cache.

struct BrisTestPath {
  const char* name;
  const char* path;
};

// The path `table` gives `name`; the table ends with an entry without a name.
// A name it lacks stops the program with a message: a test must not run on
// against an empty path.
const char* bris_test_path(const BrisTestPath* table, const char* name);

#ifdef BRIS_TEST_PATHS_TABLE
extern const BrisTestPath BRIS_TEST_PATHS_TABLE[];
#endif
