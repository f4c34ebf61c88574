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

expect_in("${dump_Servo16}" "[Method] 10")
expect_in("${dump_Servo16}" "\"GetPosition\" = \"%FUNC%=_M%MID%_GetPosition(%ARG1%);\"  returns WORD (4)")
expect_in("${dump_Servo16}" "\"Stalled\"  number 1, group 1")
expect_in("${dump_Servo16}" "\"Done\" = \"Arrived\"")
expect_in("${dump_Lcd}" "kind \"Font\": \"LARGE\" = \"1\"")
expect_in("${dump_System}" "[SERIN Function] 4")
expect_in("${dump_System}" "\"EEREAD\" = \"INT,[BYTES|WORDS]\"")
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

# The exports, driven from the shell against the staged library and archives.
function(modcat_run out)
  execute_process(COMMAND ${MODCAT} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err TIMEOUT 20)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "modcat ${ARGN}: ${rc}\n${text}${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

modcat_run(call call Servo16 "SetSpeed(c,s)" - 2 0,3)
expect_in("${call}" "C text: _M2_SetSpeed((c),0x03,(s));")
modcat_run(call call Servo16 "GetPosition(1)" pos 2 0)
expect_in("${call}" "C text: pos=_M2_GetPosition((1));\nreturn type: 4")
modcat_run(event event Servo16 arm "Stalled()" 3)
expect_in("${event}" "C function: __M3E_2_B()")
expect_in("${event}" "event function \"_M3E2()\", module type \"Servo16\", instance \"arm\", event number 1, group 1, module id 3, event count 4, group mask 0x0003")
expect_in("${event}" "prefix \"_M3E\", instance \"arm\", first event 1, module id 3, flags 0 1 0 0 0 0 0 0")
modcat_run(var var timer)
expect_in("${var}" "type: word")
modcat_run(argdef argdef System "POKE adr, 1")
expect_in("${argdef}" "definition: INT,INT")
file(MAKE_DIRECTORY ${WORK}/debug)
modcat_run(created debug-create ${WORK}/debug 9 1 "%d" "WORD")
modcat_run(loaded debug-load ${WORK}/debug/any.name 9)
expect_in("${loaded}" "id 9: kind 1, command \"%d\", data types \"WORD\"")

# A run killed outright (here by the file-size limit, at its first list) leaves
# its run folder in TMP; the next run removes it and leaves nothing itself.
file(MAKE_DIRECTORY ${WORK}/tmp)
set(ENV{TMP} ${WORK}/tmp)
execute_process(COMMAND sh -c "ulimit -c 0; ulimit -f 0; exec \"$@\"" sh ${MODCAT} event Servo16 arm "Stalled()" 3
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET TIMEOUT 20)
file(GLOB left LIST_DIRECTORIES true ${WORK}/tmp/*)
if(rc EQUAL 0 OR NOT left)
  message(FATAL_ERROR "the killed run ended with ${rc} and left '${left}' in TMP")
endif()
modcat_run(event event Servo16 arm "Stalled()" 3)
file(GLOB left LIST_DIRECTORIES true ${WORK}/tmp/*)
if(left)
  message(FATAL_ERROR "left in TMP after the next run: ${left}")
endif()
