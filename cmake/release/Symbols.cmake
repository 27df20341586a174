# The PDB of every shipped binary and the symbol store of the release in DRAVLIN_SYMBOLS_DIR
# (scripts/symbolstore.py gives its layout), from which the platform's debuggers resolve a crash.
#
#   dravlin_symbols(target file_name shipped out_var)
#       links the target with a PDB beside it whose CodeView entry names it by file name only, and
#       adds a step that puts the PDB and the shipped copy into the store; out_var receives that
#       step's output, which the shipped target depends on.
#
# No build path reaches a PDB: the sources and the build tree appear as /dravlin and /dravlin-build
# (-ffile-prefix-map, Flags.cmake), objects are named relative to the build folder (-fdebug-compilation-dir), and lld gives
# the objects' and the PDB's own relative names under /dravlin-build. The PDB's GUID is a hash of its
# content, so two builds of one commit write the same PDB.
set(DRAVLIN_SYMBOL_STORE ${CMAKE_SOURCE_DIR}/scripts/symbolstore.py)

function(dravlin_symbols target file_name shipped out_var)
    get_filename_component(stem ${file_name} NAME_WE)
    file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    set(pdb ${CMAKE_CURRENT_BINARY_DIR}/${stem}.pdb)
    # lld writes the PDB relative to the link's folder, the target's binary folder. The binary itself
    # is stripped (-s): the DWARF of gcc's static runtime and the symbol table stay out of it.
    target_link_options(${target} PRIVATE -Wl,--pdb=${stem}.pdb "-Wl,-Xlink=-pdbaltpath:%_PDB%"
        -Wl,-Xlink=-pdbsourcepath:/dravlin-build/${folder} -s)
    set_property(TARGET ${target} PROPERTY DRAVLIN_PDB ${pdb})
    # lld writes its command line into the PDB, where CMake would name a .def source by its absolute
    # path: the linker gets a copy of it by a name relative to the link's folder instead.
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
        if(source MATCHES "\\.def$")
            get_filename_component(def_name ${source} NAME)
            configure_file(${source} ${CMAKE_CURRENT_BINARY_DIR}/${def_name} COPYONLY)
            list(REMOVE_ITEM sources ${source})
            set_property(TARGET ${target} PROPERTY SOURCES ${sources})
            target_link_options(${target} PRIVATE -Wl,${def_name})
            set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${def_name})
        endif()
    endforeach()
    set(stored ${CMAKE_CURRENT_BINARY_DIR}/${file_name}.stored)
    add_custom_command(OUTPUT ${stored}
        COMMAND python3 ${DRAVLIN_SYMBOL_STORE} add ${DRAVLIN_LLVM_BIN} ${DRAVLIN_SYMBOLS_DIR} ${shipped} ${pdb} ${stored}
        DEPENDS ${shipped} ${target} ${DRAVLIN_SYMBOL_STORE}
        COMMENT "Storing the symbols of ${file_name}"
        VERBATIM)
    set(${out_var} ${stored} PARENT_SCOPE)
endfunction()
