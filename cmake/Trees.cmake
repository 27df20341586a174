# What one tree needs of another it reads from the one file the other writes, its
# dravlin-tree.cmake: DRAVLIN_<TREE>_BUILD_DIR, DRAVLIN_<TREE>_DIST_DIR (where its files are
# installed), DRAVLIN_<TREE>_STAGE_DIR (its shipped files before the install),
# DRAVLIN_<TREE>_COMPILE_COMMANDS and DRAVLIN_<TREE>_<target> for each program it exports
# (dravlin_export_program); TREE is X86 or X64. The presets name each tree's file (CMakePresets.json).

# A program that another tree's suite runs (the x86-on-64 suite runs x86 programs and the x64
# tree's partner, library and probes).
function(dravlin_export_program target)
    set_property(GLOBAL APPEND PROPERTY DRAVLIN_EXPORTED_PROGRAMS ${target})
endfunction()

# Writes this tree's ${CMAKE_BINARY_DIR}/dravlin-tree.cmake.
function(dravlin_write_tree)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(tree X64)
    else()
        set(tree X86)
    endif()
    set(content "# Written by CMake: what the other trees read of ${CMAKE_BINARY_DIR}.\n")
    string(APPEND content "set(DRAVLIN_${tree}_BUILD_DIR \"${CMAKE_BINARY_DIR}\")\n")
    string(APPEND content "set(DRAVLIN_${tree}_DIST_DIR \"${DRAVLIN_TREE_DIST_DIR}\")\n")
    string(APPEND content "set(DRAVLIN_${tree}_STAGE_DIR \"${DRAVLIN_STAGE_DIR}\")\n")
    string(APPEND content "set(DRAVLIN_${tree}_COMPILE_COMMANDS \"${CMAKE_BINARY_DIR}/compile_commands.json\")\n")
    get_property(programs GLOBAL PROPERTY DRAVLIN_EXPORTED_PROGRAMS)
    foreach(program ${programs})
        string(APPEND content "set(DRAVLIN_${tree}_${program} \"$<TARGET_FILE:${program}>\")\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/dravlin-tree.cmake CONTENT "${content}")
endfunction()

# dravlin_read_tree(TREE FILE): the variables of another tree's dravlin-tree.cmake, here.
macro(dravlin_read_tree tree file)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${file} does not exist: configure the ${tree} tree first (cmake --preset)")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    include(${file})
    if(NOT DEFINED DRAVLIN_${tree}_DIST_DIR)
        message(FATAL_ERROR "${file} is not the dravlin-tree.cmake of an ${tree} tree")
    endif()
endmacro()
