# Warnings, sanitizers and ccache for every target of the tree.
# Each compile and link runs in a session of its own: where the scheduler
# shares the cores between sessions first (autogroups), a build started from
# one terminal would otherwise get one session's part of a busy machine for all
# its jobs together.
find_program(CCACHE_PROGRAM ccache)
find_program(BRIS_SETSID setsid)
# BRIS_SESSION: what runs a command in a session of its own (empty without setsid).
set(BRIS_SESSION "")
if(BRIS_SETSID)
  set(BRIS_SESSION ${BRIS_SETSID} --wait)
endif()
set(CMAKE_C_LINKER_LAUNCHER ${BRIS_SESSION})
set(CMAKE_CXX_LINKER_LAUNCHER ${BRIS_SESSION})
set(CMAKE_C_COMPILER_LAUNCHER ${BRIS_SESSION})
set(CMAKE_CXX_COMPILER_LAUNCHER ${BRIS_SESSION})
if(CCACHE_PROGRAM)
  list(APPEND CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  list(APPEND CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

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
