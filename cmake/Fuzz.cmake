# Coverage-guided fuzz targets (libFuzzer). Only a build configured with clang
# and -DBRIS_FUZZ=ON builds them; scripts/fuzz does that in build-fuzz/.
option(BRIS_FUZZ "Build the fuzz targets (needs clang)" OFF)

if(BRIS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "BRIS_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzz_targets)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/targets.txt "")
endif()

# bris_fuzz(<name> SOURCES ... LIBS ... CORPUS <seed folders> [DICT <file>])
# builds one target into <build>/fuzz/ and lists it with its seed folders (and
# its dictionary, as a libFuzzer flag) for scripts/fuzz.
function(bris_fuzz name)
  if(NOT BRIS_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DICT" "SOURCES;LIBS;CORPUS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz
    BUILD_RPATH "${BRIS_STAGE_DIR};${BRIS_STAGE_BIN}")
  add_dependencies(fuzz_targets ${name})
  list(JOIN ARG_CORPUS " " seeds)
  if(ARG_DICT)
    set(seeds "-dict=${ARG_DICT} ${seeds}")
  endif()
  file(APPEND ${CMAKE_BINARY_DIR}/fuzz/targets.txt "${name} ${seeds}\n")
endfunction()
