# Runs one scripted session and compares its standard output with the expected text. Its standard
# error holds the program's own messages only ("zelmora: ..." and the script's "line N: ..."),
# none of Qt's, also where XDG_RUNTIME_DIR is not set, as on a machine without a login session.
unset(ENV{XDG_RUNTIME_DIR})
execute_process(COMMAND ${ZELMORA} --script ${SCRIPT}
                WORKING_DIRECTORY ${WORKDIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
file(READ ${EXPECTED} expected)
if(NOT DEFINED EXPECT_RC)
  set(EXPECT_RC 0)
endif()
if(NOT rc EQUAL EXPECT_RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${EXPECT_RC}\n${out}\n${err}")
endif()
if(NOT out STREQUAL expected)
  file(WRITE ${ACTUAL} "${out}")
  message(FATAL_ERROR "output differs from ${EXPECTED} (actual in ${ACTUAL}):\n${out}")
endif()
string(REGEX REPLACE "\n$" "" lines "${err}")
if(NOT lines STREQUAL "")
  string(REPLACE "\n" ";" lines "${lines}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^(zelmora: |line [0-9]+: )")
      message(FATAL_ERROR "standard error has a line not of the program's own:\n${err}")
    endif()
  endforeach()
endif()
