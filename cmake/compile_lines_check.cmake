# Fails when a compile line of the build names the source or build folder in a
# macro definition (-DNAME="<folder>/..."): such a line differs in every clone,
# so the compiler cache serves none of its objects to a fresh clone. A test
# gets such paths through bris_test_paths (cmake/TestPaths.cmake).
# cmake -DCOMMANDS=<build>/compile_commands.json -DROOT=<source folder> -P compile_lines_check.cmake
file(STRINGS "${COMMANDS}" lines REGEX "\"command\":")
set(found "")
foreach(line IN LISTS lines)
  string(REGEX MATCHALL "-D[^ ]+" definitions "${line}")
  foreach(definition IN LISTS definitions)
    string(FIND "${definition}" "${ROOT}" at)
    if(NOT at EQUAL -1)
      list(APPEND found "${definition}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES found)
if(found)
  list(JOIN found "\n  " shown)
  message(FATAL_ERROR "compile lines name the clone's folder:\n  ${shown}")
endif()
list(LENGTH lines count)
message(STATUS "${count} compile lines, none with a path of the clone")
