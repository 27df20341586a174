# What the tree's targets are built with, as usage requirements:
#   dravlin_flags       every target of the tree (dravlin_link_every_target): warnings, the
#                       Windows version, a static runtime and no build path in any object;
#   dravlin_debug_info  what ships, whose debug information goes into its PDB (dravlin_ship);
#   dravlin_stack_protector  the plug-in and the partner: a stack protector, whose check and random
#                       guard come from gcc's libssp (the hook library links no C runtime).
add_library(dravlin_flags INTERFACE)
target_compile_options(dravlin_flags INTERFACE -Wall -Wextra
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}=/dravlin -ffile-prefix-map=${CMAKE_BINARY_DIR}=/dravlin-build
    -fdebug-compilation-dir=.)
target_compile_definitions(dravlin_flags INTERFACE WIN32_LEAN_AND_MEAN=1 _WIN32_WINNT=0x0601 WINVER=0x0601)
# A plug-in that needs libstdc++-6.dll or libwinpthread-1.dll beside it does not load in the player.
target_link_options(dravlin_flags INTERFACE -static -static-libgcc -static-libstdc++)

add_library(dravlin_debug_info INTERFACE)
target_compile_options(dravlin_debug_info INTERFACE -g)

add_library(dravlin_stack_protector INTERFACE)
target_compile_options(dravlin_stack_protector INTERFACE -fstack-protector-strong)
target_link_libraries(dravlin_stack_protector INTERFACE ssp)

# dravlin_link_every_target(DIR LIBRARY): links LIBRARY into every target built from the sources
# below DIR (GoogleTest's own build keeps its flags).
function(dravlin_link_every_target dir library)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_link_libraries(${target} PRIVATE ${library})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${subdir}" inside)
        if(inside)
            dravlin_link_every_target(${subdir} ${library})
        endif()
    endforeach()
endfunction()
