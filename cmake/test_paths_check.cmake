# bris_test_paths carries every value into its table as written, or refuses it
# while the build is configured, naming it: a small project (test_paths_project)
# is configured, built and run in WORK, then configured again with each value
# that cannot be carried.
#   cmake -DROOT=<source> -DWORK=<scratch folder> -DGENERATOR=<generator>
#         -DCXX=<C++ compiler> -P test_paths_check.cmake
file(REMOVE_RECURSE ${WORK})
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(result "${result}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()
set(configure ${CMAKE_COMMAND} -S ${ROOT}/cmake/test_paths_project -B ${WORK} -G ${GENERATOR}
    -DBRIS_ROOT=${ROOT} -DCMAKE_CXX_COMPILER=${CXX})

run(configure ${configure} -DREFUSED=)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The values that can be carried were refused:\n${out}")
endif()
run(build ${CMAKE_COMMAND} --build ${WORK})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The table does not compile:\n${out}")
endif()
run(show ${WORK}/show_paths)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The table changed values:\n${out}")
endif()

set(failed)
foreach(refused "carriage return" "end of the literal" "name" "odd count")
  run(configure ${configure} "-DREFUSED=${refused}")
  if(result EQUAL 0 OR NOT out MATCHES "bris_test_paths\\(show_paths\\)")
    list(APPEND failed "${refused}: ${out}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "A value that cannot be carried was let through, or refused without naming it:\n${failed}")
endif()
message(STATUS "every value carried or refused")
