# Expands System functions and bus statements through modcat and the staged
# System archive, and checks the C texts and the codes of malformed calls.
# Run by CTest with -DMODCAT.
function(expect_call call types expected_code expected_text)
  execute_process(COMMAND ${MODCAT} call - "${call}" - -1 "${types}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  string(FIND "${out}" "result ${expected_code}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${call}: expected result ${expected_code}\n${out}${err}")
  endif()
  string(FIND "${out}" "C text: ${expected_text}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${call}: expected C text ${expected_text}\n${out}${err}")
  endif()
endfunction()

expect_call("PAUSE(100)" "" 1 "_PAUSE(100);")
expect_call("SEROUT(1,BAUD9600,[x, \"hi\", %REP c\\5, buf\\3])" "0,2,0,6,0,10" 1
  "_SER_OUT_BEGIN(1,BAUD9600);_SER_OUT_BYTE(x);_SER_OUT_BYTE('h');_SER_OUT_BYTE('i');_SER_OUT_REPEAT(c,5);_SER_OUT_ARRAY(buf,3);_SER_OUT_END(1);")
expect_call("I2CIN(1,0xA0\\1,[buf\\8\\2, %SKIP 2, b])" "0,2,10,0,0" 1
  "_I2C_START(1);_I2C_SEND_ADDR(0xA0,1);_I2C_READ_ARRAY(buf,8,2,1);_I2C_INTERN_SEND_ACK();_I2C_SKIP(2);b=_I2C_IN_VALUE();_I2C_INTERN_SEND_NO_ACK();_I2C_STOP(1);")
expect_call("EEWRITE(0xA0,[x\\w])" "" 1 "_I2C_START(0xA0);_I2C_SEND_ADDR(0xA0,0);_I2C_WRITE_VALUE(x, 2);_I2C_STOP(0xA0);")
expect_call("EEREAD(0xA0,[v])" "" 1
  "_I2C_START(0xA0);_I2C_SEND_ADDR(0xA0,1);_I2C_READ_VALUE(&v, sizeof(v));_I2C_SEND_NO_ACK();_I2C_STOP(0xA0);")

expect_call("SEROUT(1,BAUD9600,[x,])" "0,2,0" 2021 "")
expect_call("SEROUT(1,BAUD9600,[%REP])" "0,2,0" 2026 "")
expect_call("I2CIN(1,0xA0,[%SKIP])" "0,2,0" 2039 "")
expect_call("I2COUT(1,0xA0\\,[x])" "0,2,0" 2028 "")
expect_call("EEWRITE(0xA0,[DEC0 x])" "" 2033 "")
expect_call("EEREAD(0xA0,[5])" "" 2032 "")
expect_call("FLY(1)" "" 2023 "")
