# A launcher the user gives is kept, inside the session, when the build is
# configured and configured again; BRIS_SESSIONS=OFF leaves it alone.
#   cmake -DROOT=<source> -DWORK=<scratch folder> -DGENERATOR=Ninja -P launcher_kept_check.cmake
file(REMOVE_RECURSE ${WORK})
set(failed)
# The rule of kind `kind` (CXX_COMPILER, CXX_EXECUTABLE_LINKER) in a configured folder, as one line.
function(rule_of folder kind out)
  file(READ ${folder}/CMakeFiles/rules.ninja rules)
  string(REGEX MATCH "rule ${kind}__kept_[^\n]*\n([^\n]+\n)*" rule "${rules}")
  string(REGEX MATCH "command = [^\n]*" command "${rule}")
  set(${out} "${command}" PARENT_SCOPE)
endfunction()
# case | cmake options (comma-separated; - for none) | what the compile rule runs | what the link rule runs
foreach(case IN ITEMS
    "none|-|command = [^ ]*/tools/bris-session ([^ ]*ccache )?/|/tools/bris-session /"
    "given|-DCMAKE_CXX_COMPILER_LAUNCHER=/usr/bin/env,-DCMAKE_CXX_LINKER_LAUNCHER=/usr/bin/env|command = [^ ]*/tools/bris-session --launcher /usr/bin/env /|/tools/bris-session --launcher /usr/bin/env /"
    "given, configured again|again|command = [^ ]*/tools/bris-session --launcher /usr/bin/env /|/tools/bris-session --launcher /usr/bin/env /"
    "sessions off|-DBRIS_SESSIONS=OFF,-DCMAKE_CXX_COMPILER_LAUNCHER=/usr/bin/env|command = /usr/bin/env /|&& /")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 options)
  list(GET case 2 compiles)
  list(GET case 3 links)
  string(REPLACE "," ";" options "${options}")
  if(options STREQUAL "-")
    set(options)
  endif()
  if(options STREQUAL "again")
    set(folder ${WORK}/given)
    set(options)
  else()
    string(MAKE_C_IDENTIFIER "${name}" folder)
    set(folder ${WORK}/${folder})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${ROOT}/cmake/launcher_kept -B ${folder} -G ${GENERATOR}
                          -DBRIS_ROOT=${ROOT} ${options}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    list(APPEND failed "${name}: not configured: ${out}")
    continue()
  endif()
  rule_of(${folder} CXX_COMPILER compile)
  rule_of(${folder} CXX_EXECUTABLE_LINKER link)
  if(NOT compile MATCHES "${compiles}" OR NOT link MATCHES "${links}" OR
     (NOT name STREQUAL "none" AND compile MATCHES "ccache") OR
     (name STREQUAL "sessions off" AND "${compile} ${link}" MATCHES "bris-session|--launcher") OR
     (name STREQUAL "none" AND "${compile} ${link}" MATCHES "--launcher"))
    list(APPEND failed "${name}: compiles with '${compile}', links with '${link}'")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failed)
  message(FATAL_ERROR "A launcher went astray:\n${failed}")
endif()
message(STATUS "a launcher the user gives is kept inside the session")
