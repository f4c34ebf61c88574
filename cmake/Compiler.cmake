# Warnings, sanitizers and ccache for every target of the tree.
include(${CMAKE_CURRENT_LIST_DIR}/Session.cmake)
find_program(CCACHE_PROGRAM ccache)
# A launcher the user gives is kept, inside the session, and a server it starts
# outlives the job (bris-session --launcher); ccache only when the user gives none.
foreach(_lang C CXX)
  foreach(_step COMPILER LINKER)
    set(_given ${CMAKE_${_lang}_${_step}_LAUNCHER})
    set(_session ${BRIS_SESSION})
    if(_given AND BRIS_SESSION)
      list(APPEND _session --launcher)
    elseif(NOT _given AND _step STREQUAL "COMPILER" AND CCACHE_PROGRAM)
      set(_given ${CCACHE_PROGRAM})
    endif()
    set(CMAKE_${_lang}_${_step}_LAUNCHER ${_session} ${_given})
  endforeach()
endforeach()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# No function is split into a hot and a cold part: the compiler gives an
# emptied cold part an unwind entry of no length at the address of another
# function's cold part, the link's search table keeps only one of the two,
# and an exception thrown through the other (a shortage of memory met in a
# cleanup there) ends the program instead of reaching its handler.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fno-reorder-blocks-and-partition BRIS_NO_COLD_PARTS)
if(BRIS_NO_COLD_PARTS)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-reorder-blocks-and-partition>)
endif()

# lld links the test programs, large with their debug information, in half the
# time of the default linker; a machine without it links with the default.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld BRIS_LINKER_LLD)
if(BRIS_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(BRIS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
