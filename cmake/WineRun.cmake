# The tree's own Wine environment: writes ${CMAKE_BINARY_DIR}/wine-run, which runs a program in the
# tree's prefix (${CMAKE_BINARY_DIR}/wineprefix, a copy of the clean prefix of BITS) and display, and
# makes it the emulator of the programs of the tree. CLEAN_DIR holds the clean prefixes
# (win32/, win64/); the trees of one build dir share them. Each NAME=VALUE after BITS is exported
# to every program it runs.
function(dravlin_wine_run bits)
    set(DRAVLIN_WINE_CLEAN_DIR "${CMAKE_BINARY_DIR}/wine-clean" CACHE PATH
        "Where the clean Wine prefixes are that the tree's prefixes are copied from")
    if(bits EQUAL 64)
        set(DRAVLIN_WINEARCH win64)
    else()
        set(DRAVLIN_WINEARCH win32)
    endif()
    set(DRAVLIN_WINE_BITS ${bits})
    set(DRAVLIN_WINE_RUN_EXPORTS "")
    foreach(setting ${ARGN})
        string(REPLACE "'" "'\\''" value "${setting}")
        string(APPEND DRAVLIN_WINE_RUN_EXPORTS "export '${value}'\n")
    endforeach()
    set(DRAVLIN_TREE ${CMAKE_BINARY_DIR})
    set(DRAVLIN_SOURCE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
    cmake_path(NORMAL_PATH DRAVLIN_SOURCE)
    string(REGEX REPLACE "/$" "" DRAVLIN_SOURCE "${DRAVLIN_SOURCE}")
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
    set(DRAVLIN_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run PARENT_SCOPE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run PARENT_SCOPE)
endfunction()
