# Read by ctest (the TEST_INCLUDE_FILES of dravlin_add_gtest): the tests of a gtest program from the
# list the build wrote beside it (PROGRAM.gtest-list, the program's --gtest_list_tests). Each test
# is named PREFIX<Suite>.<Test>, as the program names it, and runs alone through its filter; the
# comments of the list ("# GetParam() = ...", "# TypeParam = ...") are no part of a name.
#   dravlin_gtests_from_list(PROGRAM PREFIX COMMAND WORKING_DIR CMAKE)
# adds them and names them in dravlin_gtest_names; COMMAND (wine-run [--isolated]) runs PROGRAM.
function(dravlin_gtests_from_list program prefix command working_dir cmake)
    set(names "")
    if(NOT EXISTS "${program}.gtest-list")
        set(name "${prefix}NOT_LISTED")
        # Fails: the program is not built, or its listing failed.
        add_test("${name}" "${cmake}" -E cat "${program}.gtest-list")
        set(dravlin_gtest_names "${name}" PARENT_SCOPE)
        return()
    endif()
    file(STRINGS "${program}.gtest-list" lines)
    set(suite "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE " +#.*" "" line "${line}")
        if(line MATCHES "^([^ ]+)\\.$")
            set(suite "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^  +([^ ]+)$" AND suite)
            set(test "${suite}.${CMAKE_MATCH_1}")
            set(name "${prefix}${test}")
            add_test("${name}" ${command} "${program}" "--gtest_filter=${test}" --gtest_also_run_disabled_tests)
            set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${working_dir}"
                                 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
            if(test MATCHES "(^|[./])DISABLED_")
                set_tests_properties("${name}" PROPERTIES DISABLED TRUE)
            endif()
            list(APPEND names "${name}")
        endif()
    endforeach()
    set(dravlin_gtest_names "${names}" PARENT_SCOPE)
endfunction()
