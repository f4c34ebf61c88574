# bris_test_paths(<target> <NAME> <value> [<NAME> <value>]...) gives a test
# program's (or test library's) sources each path or other value of this build
# as the macro NAME, a `const char*` looked up at run time in a table of the
# target's own (platform/testing/test_paths.h). The values are written into one
# small generated source per target and never into a compile line: a fresh
# clone in another folder then compiles every other source to the same object,
# so the compiler cache serves its build. A value may be a generator expression
# ($<TARGET_FILE:...>). Calls for one target add to its table.
#
# Each value is carried as written, '"', '\' and ';' included: it stands in
# a raw string literal, whose text the compiler takes as it is. A carriage
# return (which the compiler reads as a line end) and the literal's own end
# cannot stand there, in a value or in the build folder a generator expression
# names files in, and are refused while the build is configured.
cmake_path(SET _bris_test_paths_header NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../platform/testing/test_paths.h")
set(_bris_test_paths_end [=[)bris_path"]=])
function(bris_test_paths target)
  # The arguments one by one: a value with a ';' is one argument, but more items of ARGN.
  math(EXPR odd "${ARGC} % 2")
  if(ARGC LESS 3 OR NOT odd)
    message(FATAL_ERROR "bris_test_paths(${target}): give pairs of a name and a value")
  endif()
  string(MAKE_C_IDENTIFIER "bris_paths_${target}" table)
  get_target_property(started ${target} BRIS_TEST_PATHS_ENTRIES)
  if(NOT started)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${table}.cpp)
    target_sources(${target} PRIVATE ${source})
    target_link_libraries(${target} PRIVATE bris_testpaths)
    target_compile_definitions(${target} PRIVATE BRIS_TEST_PATHS_TABLE=${table})
    target_compile_options(${target} PRIVATE "SHELL:-include ${_bris_test_paths_header}")
    # Written once the folder's calls are all made.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _bris_write_test_paths [[${target}]] [[${table}]] [[${source}]])")
  endif()
  math(EXPR last "${ARGC} - 1")
  foreach(at RANGE 1 ${last} 2)
    math(EXPR next "${at} + 1")
    set(name "${ARGV${at}}")
    set(value "${ARGV${next}}")
    if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "bris_test_paths(${target}): '${name}' is no name of a macro")
    endif()
    foreach(text IN ITEMS "${value}" "${CMAKE_BINARY_DIR}")
      string(FIND "${text}" "${_bris_test_paths_end}" end)
      if(text MATCHES "\r" OR NOT end EQUAL -1)
        message(FATAL_ERROR "bris_test_paths(${target}): ${name}'s value '${value}', or the build folder "
                            "'${CMAKE_BINARY_DIR}' where its generator expressions name files, holds a carriage "
                            "return or '${_bris_test_paths_end}', which the table cannot carry")
      endif()
    endforeach()
    set_property(TARGET ${target} APPEND_STRING PROPERTY BRIS_TEST_PATHS_ENTRIES
                 "    {\"${name}\", R\"bris_path(${value}${_bris_test_paths_end}},\n")
    target_compile_definitions(${target} PRIVATE "${name}=bris_test_path(${table}, \"${name}\")")
  endforeach()
endfunction()

function(_bris_write_test_paths target table source)
  get_target_property(entries ${target} BRIS_TEST_PATHS_ENTRIES)
  file(GENERATE OUTPUT ${source} CONTENT
    "// Written by the build: the paths of ${target}.\n#include \"test_paths.h\"\n\nextern const BrisTestPath ${table}[] = {\n${entries}    {nullptr, nullptr}};\n")
endfunction()

# Qt's test library gives every program that links it the build's and the
# source's folder as QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR, for
# QFINDTESTDATA, which no test here uses: taken off, for the same reason. Found
# here, at the top, so that every folder's find_package sees this one target.
find_package(Qt6 QUIET COMPONENTS Test)
if(TARGET Qt6::Test)
  get_target_property(qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${qt_test_definitions}")
endif()
