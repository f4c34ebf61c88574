# The program folder: <build>/stage is one runnable installation laid out as the
# programs expect their neighbours (see README "Program folder").
set(BRIS_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
set(BRIS_STAGE_BIN ${BRIS_STAGE_DIR}/Bin)
set(BRIS_STAGE_INCLUDE ${BRIS_STAGE_DIR}/Include)
set(BRIS_STAGE_LIB ${BRIS_STAGE_DIR}/Lib)
file(MAKE_DIRECTORY ${BRIS_STAGE_DIR} ${BRIS_STAGE_BIN} ${BRIS_STAGE_INCLUDE} ${BRIS_STAGE_LIB})

# bris_stage(<target> [BIN]) puts a program or shared library into the program
# folder (or its Bin folder) and lets it find its neighbours there: its own
# folder, and from Bin the program folder above it. Never a folder above the
# installation nor a build path, where another user could plant a library that
# would run as whoever starts the program; system libraries need no entry.
function(bris_stage target)
  cmake_parse_arguments(ARG "BIN" "" "" ${ARGN})
  if(ARG_BIN)
    set(dir ${BRIS_STAGE_BIN})
    set(search "$ORIGIN;$ORIGIN/..")
  else()
    set(dir ${BRIS_STAGE_DIR})
    set(search "$ORIGIN")
  endif()
  # The folders of our libraries it links are named from $ORIGIN too, not by the build's path.
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${dir}
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    BUILD_RPATH "${search}"
    BUILD_RPATH_USE_ORIGIN ON)
endfunction()

# Every limit below is written for the normal build on an idle machine, at five
# times or more what the test takes there. The sanitizer build runs the same
# code unoptimised under AddressSanitizer and UBSan; BRIS_TEST_TIME_SCALE is its
# slowdown: the heavy tests took 3.3 to 3.6 times as long there as in the normal
# build, side by side on one machine (the two builds' CTestCostData.txt in
# Testing/Temporary compare it again), so its limits keep the same margin.
# A limit catches a hang, not a slow build.
if(BRIS_SANITIZE)
  set(BRIS_TEST_TIME_SCALE 4)
else()
  set(BRIS_TEST_TIME_SCALE 1)
endif()

# Every test, and every program it starts, runs with glibc filling the heap's
# fresh and freed blocks: a use after free fails at once in the normal build,
# where the window tests run without the sanitizer, instead of now and then.
set(BRIS_HEAP_FILL "MALLOC_PERTURB_=set:165")

# bris_limit(<seconds> <test>...) gives tests registered with add_test their
# time limit, scaled as bris_test's are.
function(bris_limit seconds)
  math(EXPR limit "${seconds} * ${BRIS_TEST_TIME_SCALE}")
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${limit})
endfunction()

# bris_command_test(<name> <command>...) registers a test that runs a command
# (a script, or a program given by $<TARGET_FILE:...>) in a session of its
# own, as bris_test runs its cases (see there and cmake/Session.cmake).
function(bris_command_test name)
  add_test(NAME ${name} COMMAND ${BRIS_SESSION} ${ARGN})
endfunction()

# bris_test(<name> SOURCES ... LIBS ... [TIMEOUT seconds] [PROPERTIES ...])
# builds one GoogleTest binary and registers its cases with CTest. Every case
# gets a time limit (60 s unless TIMEOUT says more), scaled for the build;
# PROPERTIES adds test properties to every case.
function(bris_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  math(EXPR limit "${ARG_TIMEOUT} * ${BRIS_TEST_TIME_SCALE}")
  # Listing the cases runs the binary at build time, as slow as any test, and
  # as starved as any on a busy machine (a build under nice there took 30 s).
  math(EXPR listing "120 * ${BRIS_TEST_TIME_SCALE}")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${BRIS_STAGE_DIR};${BRIS_STAGE_BIN}")
  # Each case runs in a session of its own. Where the scheduler shares the
  # cores between sessions first (autogroups), every case started from one
  # ctest would otherwise share one session's part with all the others, and on
  # a machine busy with other people's work the whole run would get what one
  # of their programs gets. The launcher ends what a case leaves running, and
  # the case with all it started when ctest is interrupted or its time is up.
  if(BRIS_SESSION)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${BRIS_SESSION}")
  endif()
  # Parameterised cases are named by their index: printed values may hold addresses.
  gtest_discover_tests(${name} NO_PRETTY_VALUES
    PROPERTIES TIMEOUT ${limit}
               ENVIRONMENT "BRIS_STAGE=${BRIS_STAGE_DIR}"
               ENVIRONMENT_MODIFICATION "${BRIS_HEAP_FILL}"
               ${ARG_PROPERTIES}
    DISCOVERY_TIMEOUT ${listing})
endfunction()

# bris_quick_start(<target>...) links a tool the builder starts on every Build
# so that it starts fast: its C++ run-time inside, so the loader searches and
# relocates no libstdc++, and without a search path of ours, so that the
# loader does not look for libc in the program folder first. Only for programs
# that link no shared library of ours and pass no C++ objects to one (a plain
# C interface through dlopen by full path is fine).
function(bris_quick_start)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH TRUE)
    if(NOT BRIS_SANITIZE)
      target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
    target_link_options(${target} PRIVATE -Wl,-O1 -Wl,--as-needed -Wl,--hash-style=gnu)
  endforeach()
endfunction()
