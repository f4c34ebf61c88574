# Each compile, link and test runs in a session of its own, through the
# launcher bris-session (platform/tools/bris_session.c): where the scheduler
# shares the processors between sessions first (autogroups), a build or test
# run started from one terminal would otherwise get one session's part of a
# busy machine for all its jobs together, and tests whose processes wait on
# each other starve. The launcher stays in the runner's session, so Ctrl+C, a
# closed terminal and a time limit end the job and all it started.
# BRIS_SESSIONS=OFF runs every job as it is (see README, "Sessions").
option(BRIS_SESSIONS "Run each compile, link and test in a session of its own" ON)

# BRIS_SESSION_PROGRAM: the launcher, built either way (its test runs either way).
# BRIS_SESSION: the command that runs a job in a session of its own; empty when off.
set(BRIS_SESSION "")
get_filename_component(_bris_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
block()
  set(_header ${_bris_root}/platform/include/platform/session_end.h)
  set(_sources ${_bris_root}/platform/tools/bris_session.c ${_bris_root}/platform/src/session_end.c)
  set(_program ${CMAKE_BINARY_DIR}/tools/bris-session)
  # Built while the build is configured: every rule of the build runs through it.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_sources} ${_header})
  set(_stale FALSE)
  if(NOT EXISTS ${_program})
    set(_stale TRUE)
  endif()
  foreach(_source ${_sources} ${_header})
    if(EXISTS ${_program} AND ${_source} IS_NEWER_THAN ${_program})
      set(_stale TRUE)
    endif()
  endforeach()
  if(_stale)
    # Linked statically where the machine can: it starts with every job.
    foreach(_link "-static" "")
      unset(_built CACHE)
      try_compile(_built ${CMAKE_BINARY_DIR}/session-launcher
        SOURCES ${_sources}
        CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${_bris_root}/platform/include" "-DCMAKE_C_FLAGS=-O2"
        LINK_OPTIONS ${_link}
        COPY_FILE ${_program}
        OUTPUT_VARIABLE _log)
      if(_built)
        break()
      endif()
    endforeach()
    if(NOT _built AND BRIS_SESSIONS)
      message(FATAL_ERROR "bris-session could not be built (BRIS_SESSIONS=OFF runs jobs without it):\n${_log}")
    elseif(NOT _built)
      message(WARNING "bris-session could not be built:\n${_log}")
    endif()
  endif()
endblock()
set(BRIS_SESSION_PROGRAM ${CMAKE_BINARY_DIR}/tools/bris-session)
if(BRIS_SESSIONS)
  set(BRIS_SESSION ${BRIS_SESSION_PROGRAM})
endif()
