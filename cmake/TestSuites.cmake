# One CTest entry per GoogleTest suite: the program runs once per suite (--gtest_filter=Suite.*)
# instead of once per test case, because a sanitized test process pays far more to start than
# most of its cases take to run. The suites are listed when CTest starts (the program may not
# exist when CMake configures), like gtest_discover_tests' PRE_TEST mode. With
# TESMO_TEST_EACH_CASE=ON every case gets its own entry and process instead.
option(TESMO_TEST_EACH_CASE "One CTest entry and process per test case instead of per suite" OFF)
set(TESMO_TEST_TIMEOUT 900 CACHE STRING "Seconds one CTest entry (a suite, or a case) may take")

# A hang fails with its entry's name instead of holding the run: every entry declared in the
# calling folder without a bound of its own gets TESMO_TEST_TIMEOUT (the suites get it where they
# are listed). Each folder that declares tests calls it after them.
function(tesmo_bound_tests_here)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${TESMO_TEST_TIMEOUT})
    endif()
  endforeach()
endfunction()

set(_tesmo_suite_lister ${CMAKE_CURRENT_LIST_DIR}/TestSuiteList.cmake)

function(tesmo_add_test_suites target)
  if(TESMO_TEST_EACH_CASE)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT ${TESMO_TEST_TIMEOUT})
    return()
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"set(TESMO_TEST_PROGRAM \"$<TARGET_FILE:${target}>\")
set(TESMO_TEST_LIST \"${base}_suites.cmake\")
set(TESMO_TEST_TIMEOUT \"${TESMO_TEST_TIMEOUT}\")
include(\"${_tesmo_suite_lister}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
