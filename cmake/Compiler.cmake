# Warnings, sanitizers and ccache for every target of the tree.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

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
