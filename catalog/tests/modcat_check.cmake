# Builds every shipped definition with modcat, dumps the archives back and
# checks what a reader must see. Run by CTest with -DMODCAT, -DDEF_DIR, -DWORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(expect_in text needle)
  string(FIND "${text}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing in the dump: ${needle}\n--- dump ---\n${text}")
  endif()
endfunction()

foreach(name System Servo16 Lcd)
  execute_process(COMMAND ${MODCAT} build ${DEF_DIR}/${name}.txt ${WORK}/${name}.arf
                  RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 20)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "modcat build ${name}: ${rc} ${err}")
  endif()
  execute_process(COMMAND ${MODCAT} dump ${WORK}/${name}.arf
                  RESULT_VARIABLE rc OUTPUT_VARIABLE dump_${name} ERROR_VARIABLE err TIMEOUT 20)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "modcat dump ${name}: ${rc} ${err}")
  endif()
  expect_in("${dump_${name}}" "archive version 10")
endforeach()

expect_in("${dump_Servo16}" "[Method] 9")
expect_in("${dump_Servo16}" "\"GetPosition\" = \"%FUNC%=_M%MID%_GetPosition(%ARG1%);\"  returns WORD (4)")
expect_in("${dump_Servo16}" "\"Stalled\"  number 1, group 1")
expect_in("${dump_Servo16}" "\"Done\" = \"Arrived\"")
expect_in("${dump_Lcd}" "kind \"Font\": \"LARGE\" = \"1\"")
expect_in("${dump_System}" "[SERIN Function] 4")
expect_in("${dump_System}" "\"PEEK\" = \"{ADDR{\\W\\B}}\"")
expect_in("${dump_System}" "\"TIMER\" = \"word\"")

# A damaged archive (its first 100 bytes) is reported, and what was read
# before the damage is shown.
file(READ ${WORK}/Servo16.arf hex HEX)
string(SUBSTRING "${hex}" 0 200 cut)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${cut}")
execute_process(COMMAND printf "${escaped}" OUTPUT_FILE ${WORK}/cut.arf TIMEOUT 20)
execute_process(COMMAND ${MODCAT} dump ${WORK}/cut.arf
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
if(rc EQUAL 0)
  message(FATAL_ERROR "a cut archive was dumped as whole")
endif()
expect_in("${err}" "(2000)")
expect_in("${out}" "\"SetPosition\"")
