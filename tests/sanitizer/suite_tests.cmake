# Read by ctest before a run of the sanitizer build: one test per test suite of the unit test
# program, each in a process of its own (--gtest_filter=Suite.*). Its inputs come from the
# generated loader: TEST_PROGRAM, TEST_TIMEOUT, TEST_ENV, CMAKE_PROGRAM.
execute_process(COMMAND ${CMAKE_PROGRAM} -E env ${TEST_ENV} ${TEST_PROGRAM} --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
    add_test(unit.listing ${CMAKE_PROGRAM} -E false)
    return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( |$)")
        set(suite ${CMAKE_MATCH_1})
        add_test(unit.${suite} ${TEST_PROGRAM} --gtest_filter=${suite}.*)
        set_tests_properties(unit.${suite} PROPERTIES TIMEOUT ${TEST_TIMEOUT}
            ENVIRONMENT "${TEST_ENV}")
    endif()
endforeach()
