# Included by the x86 tree (once per build): the native project beside it in native/, built with
# the host's clang whenever the tree builds, and each fuzz target run for a few seconds over its
# corpus as a plain test (no Wine). FUZZ_SECONDS sets how long.
include(ExternalProject)
set(DRAVLIN_NATIVE_DIR ${CMAKE_BINARY_DIR}/native)
set(DRAVLIN_FUZZ_SECONDS 4 CACHE STRING "Seconds each fuzz target runs as a test")
ExternalProject_Add(native
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
    BINARY_DIR ${DRAVLIN_NATIVE_DIR}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
foreach(target marker_fuzz quote_fuzz registrar_fuzz image_fuzz fraction_fuzz)
    add_test(NAME native.${target}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-fuzz.sh ${DRAVLIN_NATIVE_DIR} ${target} ${DRAVLIN_FUZZ_SECONDS})
    set_tests_properties(native.${target} PROPERTIES TIMEOUT 120 LABELS native)
endforeach()
