# Runs one test of a test program (PROGRAM, TEST) in a process of its own, and again, up to three
# times in all, when it hangs: a run that fails fails at once. For the scans that end early, whose
# third-party reader thread can deadlock as it is cancelled (tests/imaging/CMakeLists.txt).
foreach(attempt 1 2 3)
  execute_process(COMMAND ${PROGRAM} --gtest_filter=${TEST} RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 60)
  if(result STREQUAL "0")
    message("${output}")
    if(NOT output MATCHES "PASSED  \\] 1 test")
      message(FATAL_ERROR "${TEST}: no such test ran")
    endif()
    return()
  endif()
  if(NOT result MATCHES "timeout")
    message("${output}")
    message(FATAL_ERROR "${TEST} failed (${result})")
  endif()
  message("${TEST}: attempt ${attempt} hung and was ended")
endforeach()
message(FATAL_ERROR "${TEST} hung three times")
