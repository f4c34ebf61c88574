# bris_test_paths refuses each value it cannot carry while the build is
# configured, naming the call and what is wrong: test_paths_refused is
# configured once per such value, each in a folder of its own under WORK.
#   cmake -DROOT=<source> -DWORK=<scratch folder> -DGENERATOR=<generator> -P test_paths_refused_check.cmake
file(REMOVE_RECURSE ${WORK})
set(failed)
foreach(refused IN ITEMS "carriage return|BAD's value" "end of the literal|BAD's value"
                         "name|'NOT A NAME' is no name" "odd count|give pairs")
  string(REPLACE "|" ";" refused "${refused}")
  list(GET refused 0 case)
  list(GET refused 1 said)
  string(MAKE_C_IDENTIFIER "${case}" folder)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${ROOT}/cmake/test_paths_refused -B ${WORK}/${folder}
                          -G ${GENERATOR} -DBRIS_ROOT=${ROOT} "-DREFUSED=${case}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(FIND "${out}" "bris_test_paths(show_paths): ${said}" named)
  if(result EQUAL 0 OR named EQUAL -1)
    list(APPEND failed "${case} (exit ${result}, expected \"${said}\"): ${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failed)
  message(FATAL_ERROR "A value that cannot be carried was let through, or refused without naming it:\n${failed}")
endif()
message(STATUS "every value that cannot be carried is refused")
