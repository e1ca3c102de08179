# How every test program of the build is registered with CTest.
#
#   varenta_add_tests(<target> [CASES] [PREFIX <prefix>] [TIMEOUT <seconds>]
#                     [PROPERTIES <name> <value>...])
#
# CASES: a GoogleTest program; each of its cases becomes a test of its own
# (named <prefix><suite>.<case>). Without CASES the program is one test
# named after the target (whole-process tests).
#
# Every test runs on Qt's offscreen platform: no test opens a window on the
# desktop it is started from. This is the one place that says so.
function(varenta_add_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CASES" "PREFIX;TIMEOUT" "PROPERTIES")
  set(properties ENVIRONMENT QT_QPA_PLATFORM=offscreen ${arg_PROPERTIES})
  if(arg_TIMEOUT)
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_CASES)
    gtest_discover_tests(${target} TEST_PREFIX "${arg_PREFIX}" PROPERTIES ${properties})
  else()
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ${properties})
  endif()
endfunction()
