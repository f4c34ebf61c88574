// Each value of the table as its CMake call meant it.
#include <cstdio>
#include <cstring>

int main() {
  struct Case {
    const char* name;
    const char* given;
    const char* meant;
  };
  // Each row pairs the macro's expanded text with the literal it must equal, and gives the macro's
  // name so that a failure says which value was carried wrong.
  const Case cases[] = {
      {"QUOTE", QUOTE, "a\"b"},
      {"BACKSLASHES", BACKSLASHES, "c:\\tmp\\new"},
      {"ENDS_IN_BACKSLASH", ENDS_IN_BACKSLASH, "ends\\"},
      {"SEMICOLON", SEMICOLON, "one;two"},
      {"EMPTY", EMPTY, ""},
      {"CONTROLS", CONTROLS, "tab\there\nline"},
      {"GENERATED", GENERATED, "test_paths_carried;libbris_testpaths.a"},
      {"CLOSES_A_RAW_STRING", CLOSES_A_RAW_STRING, ")\";)x\""},
      {"PLAIN", PLAIN, "plain"},
      {"LATER", LATER, "later\\\""},
  };
  int wrong = 0;
  for (const Case& c : cases) {
    // strcmp stops at the first NUL, so EMPTY passes only when its given value is empty as well.
    if (std::strcmp(c.given, c.meant) == 0) continue;
    std::printf("%s is [%s], meant [%s]\n", c.name, c.given, c.meant);
    ++wrong;
  }
  // Every mismatch is printed before the status is set, and any one of them gives 1.
  return wrong == 0 ? 0 : 1;
}
