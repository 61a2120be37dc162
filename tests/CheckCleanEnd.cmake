# Runs a test program under Wine's heap checking and fails on its failure or on any exception that
# Wine reports, among them those it swallows at a callback's boundary. RUN: the command that runs a
# Windows program, its items separated by "|" (empty on Windows); PROGRAM: the test program.
string(REPLACE "|" ";" run "${RUN}")
execute_process(COMMAND ${run} ${PROGRAM} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed: ${result}")
endif()
string(REGEX MATCHALL "[^\n]*(exception|err:heap)[^\n]*" faults "${output}")
if(faults)
  string(REPLACE ";" "\n" faults "${faults}")
  message(FATAL_ERROR "Wine reported:\n${faults}")
endif()
