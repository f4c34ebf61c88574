# bris_object_library(<target> OUTPUT <library> OBJECTS <object>... [DEPENDS <target>...])
# makes <library> from the objects, in order, whenever one of them changes.
function(bris_object_library target)
  cmake_parse_arguments(ARG "" "OUTPUT" "OBJECTS;DEPENDS" ${ARGN})
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND $<TARGET_FILE:objlib> ${ARG_OUTPUT} ${ARG_OBJECTS}
    DEPENDS objlib ${ARG_OBJECTS} ${ARG_DEPENDS}
    COMMENT "Object library ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
