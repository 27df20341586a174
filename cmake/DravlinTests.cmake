# How a test of the tree is registered and run (tests/README.md):
#  - every test requires the fixture wine_session: ctest starts the tree's display and persistent
#    wineserver first (wine.session.start) and ends them, and every slot's, last (wine.session.end);
#  - an ISOLATED test changes what a whole Wine prefix or X display sees; it asks ctest for one of
#    the slots that wine-slots.json offers (RESOURCE_GROUPS), and its wine-run runs it there;
#  - a gtest program's tests are read from the list the build writes beside it, so listing the tests
#    (ctest -N) starts nothing; each is named <prefix><Suite>.<Test>, as the program names it.

set(DRAVLIN_WINE_SLOTS 0 CACHE STRING "Slots for isolated tests (0: one per processor)")
set(DRAVLIN_GTEST_LIST_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GTestList.cmake)

# The fixture pair and the resource spec file of the tree's slots.
function(dravlin_wine_session)
    set(slots ${DRAVLIN_WINE_SLOTS})
    if(slots LESS_EQUAL 0)
        cmake_host_system_information(RESULT slots QUERY NUMBER_OF_LOGICAL_CORES)
    endif()
    set(entries "")
    math(EXPR last "${slots} - 1")
    foreach(id RANGE ${last})
        list(APPEND entries "{\"id\": \"${id}\", \"slots\": 1}")
    endforeach()
    list(JOIN entries ", " entries)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine-slots.json
         CONTENT "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"slots\": [${entries}]}]}\n")
    add_test(NAME wine.session.start COMMAND ${DRAVLIN_WINE_RUN} --session-start)
    add_test(NAME wine.session.end COMMAND ${DRAVLIN_WINE_RUN} --session-end)
    set_tests_properties(wine.session.start PROPERTIES FIXTURES_SETUP wine_session TIMEOUT 300)
    set_tests_properties(wine.session.end PROPERTIES FIXTURES_CLEANUP wine_session TIMEOUT 60)
endfunction()

# Every test of the calling directory requires wine_session (added once the directory is read).
function(dravlin_tests_need_wine)
    get_property(done DIRECTORY PROPERTY DRAVLIN_TESTS_NEED_WINE)
    if(NOT done)
        set_property(DIRECTORY PROPERTY DRAVLIN_TESTS_NEED_WINE ON)
        cmake_language(DEFER CALL _dravlin_require_wine_session)
    endif()
endfunction()
function(_dravlin_require_wine_session)
    get_property(tests DIRECTORY PROPERTY TESTS)
    list(REMOVE_ITEM tests wine.session.start wine.session.end)
    if(tests)
        set_property(TEST ${tests} APPEND PROPERTY FIXTURES_REQUIRED wine_session)
    endif()
endfunction()

# The build writes the target's list of tests beside it (PROGRAM.gtest-list); for programs that
# only another tree's suite runs, this alone.
function(dravlin_list_gtests target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${DRAVLIN_WINE_RUN} --list-into $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()

# dravlin_add_gtest(target [ISOLATED] [TEST_PREFIX prefix] [TIMEOUT seconds]
#                   [FIXTURES_REQUIRED fixture...] [ENVIRONMENT NAME=VALUE...])
# registers each test of the gtest program target (an imported one: listed by its own tree) as
# <prefix><Suite>.<Test>; the prefix defaults to "<target>.".
function(dravlin_add_gtest target)
    cmake_parse_arguments(ARG "ISOLATED" "TEST_PREFIX;TIMEOUT" "FIXTURES_REQUIRED;ENVIRONMENT" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "dravlin_add_gtest(${target}): unknown ${ARG_UNPARSED_ARGUMENTS}; "
                            "tests that may not share a prefix or display take ISOLATED (tests/README.md)")
    endif()
    if(NOT DEFINED ARG_TEST_PREFIX)
        set(ARG_TEST_PREFIX "${target}.")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
        target_link_libraries(${target} PRIVATE gtest gmock)
        dravlin_list_gtests(${target})
    endif()
    set(command "${DRAVLIN_WINE_RUN}")
    set(fixtures wine_session ${ARG_FIXTURES_REQUIRED})
    # One call per property, each value a bracket argument: a value may be a list.
    set(each "    set_tests_properties(\"\${name}\" PROPERTIES")
    set(calls "${each} TIMEOUT ${ARG_TIMEOUT})\n${each} FIXTURES_REQUIRED [==[${fixtures}]==])\n")
    if(ARG_ISOLATED)
        list(APPEND command --isolated)
        string(APPEND calls "${each} RESOURCE_GROUPS slots:1)\n")
    endif()
    if(ARG_ENVIRONMENT)
        string(APPEND calls "${each} ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])\n")
    endif()
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}-gtests.cmake)
    file(GENERATE OUTPUT ${script} CONTENT
"include([==[${DRAVLIN_GTEST_LIST_SCRIPT}]==])
dravlin_gtests_from_list([==[$<TARGET_FILE:${target}>]==] [==[${ARG_TEST_PREFIX}]==]
    [==[${command}]==] [==[${CMAKE_BINARY_DIR}]==] [==[${CMAKE_COMMAND}]==])
foreach(name IN LISTS dravlin_gtest_names)
${calls}endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
    dravlin_tests_need_wine()
endfunction()
