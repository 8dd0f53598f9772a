# Runs in CTest (see TestSuites.cmake): lists the suites of TESMO_TEST_PROGRAM into TESMO_TEST_LIST
# when the program is newer than the list, then declares one test per suite from it.
if(NOT EXISTS "${TESMO_TEST_PROGRAM}")
  get_filename_component(_name "${TESMO_TEST_PROGRAM}" NAME)
  add_test("${_name}_NOT_BUILT" "${TESMO_TEST_PROGRAM}")
  set_tests_properties("${_name}_NOT_BUILT" PROPERTIES TIMEOUT ${TESMO_TEST_TIMEOUT})
  return()
endif()

if(NOT EXISTS "${TESMO_TEST_LIST}"
   OR NOT "${TESMO_TEST_LIST}" IS_NEWER_THAN "${TESMO_TEST_PROGRAM}"
   OR NOT "${TESMO_TEST_LIST}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(COMMAND "${TESMO_TEST_PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _result TIMEOUT 120)
  get_filename_component(_name "${TESMO_TEST_PROGRAM}" NAME)
  set(_content "")
  if(NOT _result EQUAL 0)
    # The program cannot even list its tests: one entry runs it whole, so the failure shows.
    string(APPEND _content "add_test([==[${_name}_CANNOT_LIST]==] \"${TESMO_TEST_PROGRAM}\")\n"
      "set_tests_properties([==[${_name}_CANNOT_LIST]==] PROPERTIES TIMEOUT ${TESMO_TEST_TIMEOUT})\n")
  else()
    # Suites start at the line's first column and end with a dot; a typed or parameterised one
    # may carry a comment ("  # TypeParam = ...") after it. Cases are indented.
    string(REPLACE ";" "\\;" _listing "${_listing}")
    string(REPLACE "\n" ";" _lines "${_listing}")
    foreach(_line IN LISTS _lines)
      if(NOT _line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        continue()
      endif()
      set(_suite "${CMAKE_MATCH_1}")
      string(APPEND _content
        "add_test([==[${_suite}]==] \"${TESMO_TEST_PROGRAM}\" [==[--gtest_filter=${_suite}.*]==])\n"
        "set_tests_properties([==[${_suite}]==] PROPERTIES TIMEOUT ${TESMO_TEST_TIMEOUT})\n")
    endforeach()
  endif()
  file(WRITE "${TESMO_TEST_LIST}" "${_content}")
endif()
include("${TESMO_TEST_LIST}")
