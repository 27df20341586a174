# Every file of the release, one line each: where it lies below dist/, which tree makes it (32: the
# x86 tree, 64: the x64 tree), where it comes from, the product its version resource names (empty:
# none) and its install() component. The install rules, the setup program's file lists, SHA256SUMS
# and the release tests' lists all come from here, so a new shipped file is one line.
#   FROM  shipped:<target>   the target's shipped copy (signed when the build signs)
#         symbols:<target>   a folder of the symbol store (Symbols.cmake) that holds the target's
#                            PDB, or its shipped copy, under the keys that change with each build
#         implib:<target>    its mingw-w64 import library (installed with its export set)
#         export:<target>    the target's export set, SentrikTargets-<arch>.cmake ...
#         export-part:<target> ... and the file the same install(EXPORT) writes beside it
#         source:<path>      a file of the sources
#         binary:<path>      a file this tree's build makes, below the tree
set(DRAVLIN_MANIFEST
    "DravlinPlugin.dll|32|shipped:DravlinPlugin|Vistrel Plugin|runtime"
    "Sentrik.dll|32|shipped:Sentrik|Sentrik|runtime"
    "x64/DravlinPlugin.dll|64|shipped:DravlinPlugin|Vistrel Plugin|runtime"
    "x64/Sentrik.dll|64|shipped:Sentrik|Sentrik|runtime"
    "x64/SentrikPartner.exe|64|shipped:SentrikPartner|Sentrik|runtime"
    "${DRAVLIN_SETUP_NAME}|64|shipped:DravlinPlugin-setup|Vistrel Plugin|runtime"
    "sdk/README.md|32|source:Sentrik/sdk/README.md||sdk"
    "sdk/include/Sentrik.h|32|source:Sentrik/sdk/include/Sentrik.h||sdk"
    "sdk/lib/x86/Sentrik.lib|32|binary:Sentrik/sdk/Sentrik.lib||sdk"
    "sdk/lib/x86/libSentrik.dll.a|32|implib:Sentrik||sdk"
    "sdk/lib/x64/Sentrik.lib|64|binary:Sentrik/sdk/Sentrik.lib||sdk"
    "sdk/lib/x64/libSentrik.dll.a|64|implib:Sentrik||sdk"
    "sdk/lib/cmake/Sentrik/SentrikConfig.cmake|32|binary:Sentrik/sdk/SentrikConfig.cmake||sdk"
    "sdk/lib/cmake/Sentrik/SentrikConfigVersion.cmake|32|binary:Sentrik/sdk/SentrikConfigVersion.cmake||sdk"
    "sdk/lib/cmake/Sentrik/SentrikTargets-x86.cmake|32|export:Sentrik||sdk"
    "sdk/lib/cmake/Sentrik/SentrikTargets-x86-release.cmake|32|export-part:Sentrik||sdk"
    "sdk/lib/cmake/Sentrik/SentrikTargets-x64.cmake|64|export:Sentrik||sdk"
    "sdk/lib/cmake/Sentrik/SentrikTargets-x64-release.cmake|64|export-part:Sentrik||sdk"
    "sdk/lib/cmake/Sentrik/mingw-w64.cmake|32|source:cmake/mingw-common.cmake||sdk"
    "sdk/lib/cmake/Sentrik/mingw-w64-i686.cmake|32|source:Sentrik/sdk/cmake/mingw-w64-i686.cmake||sdk"
    "sdk/lib/cmake/Sentrik/mingw-w64-x86_64.cmake|32|source:Sentrik/sdk/cmake/mingw-w64-x86_64.cmake||sdk"
    "sdk/bin/Sentrik.dll|32|shipped:Sentrik||sdk"
    "sdk/bin/x64/Sentrik.dll|64|shipped:Sentrik||sdk"
    "sdk/bin/x64/SentrikPartner.exe|64|shipped:SentrikPartner||sdk"
    "sdk/samples/host/CMakeLists.txt|32|source:Sentrik/sdk/samples/host/CMakeLists.txt||sdk"
    "sdk/samples/host/SampleHost.c|32|source:Sentrik/sdk/samples/host/SampleHost.c||sdk"
    "symbols/DravlinPlugin.pdb|32|symbols:DravlinPlugin||symbols"
    "symbols/DravlinPlugin.dll|32|symbols:DravlinPlugin||symbols"
    "symbols/Sentrik.pdb|32|symbols:Sentrik||symbols"
    "symbols/Sentrik.dll|32|symbols:Sentrik||symbols"
    "x64/symbols/DravlinPlugin.pdb|64|symbols:DravlinPlugin||symbols"
    "x64/symbols/DravlinPlugin.dll|64|symbols:DravlinPlugin||symbols"
    "x64/symbols/Sentrik.pdb|64|symbols:Sentrik||symbols"
    "x64/symbols/Sentrik.dll|64|symbols:Sentrik||symbols"
    "x64/symbols/SentrikPartner.pdb|64|symbols:SentrikPartner||symbols"
    "x64/symbols/SentrikPartner.exe|64|symbols:SentrikPartner||symbols")

# dravlin_manifest(OUT [BITS 32|64] [COMPONENT c] [KIND k] [TARGET t]): the entries that match, as
# the list of their paths; each path's fields are then read with dravlin_manifest_entry.
function(dravlin_manifest out)
    cmake_parse_arguments(ARG "" "BITS;COMPONENT;KIND;TARGET" "" ${ARGN})
    set(paths)
    foreach(entry ${DRAVLIN_MANIFEST})
        dravlin_split_entry("${entry}" m)
        if((ARG_BITS AND NOT m_bits STREQUAL ARG_BITS) OR (ARG_COMPONENT AND NOT m_component STREQUAL ARG_COMPONENT) OR
           (ARG_KIND AND NOT m_kind STREQUAL ARG_KIND) OR (ARG_TARGET AND NOT m_name STREQUAL ARG_TARGET))
            continue()
        endif()
        list(APPEND paths ${m_path})
    endforeach()
    set(${out} ${paths} PARENT_SCOPE)
endfunction()

# dravlin_manifest_entry(PATH PREFIX): PREFIX_bits, _kind, _name (target or path), _product, _component.
function(dravlin_manifest_entry path prefix)
    foreach(entry ${DRAVLIN_MANIFEST})
        if(entry MATCHES "^([^|]+)\\|" AND CMAKE_MATCH_1 STREQUAL path)
            dravlin_split_entry("${entry}" m)
            foreach(field bits kind name product component)
                set(${prefix}_${field} "${m_${field}}" PARENT_SCOPE)
            endforeach()
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "${path} is not in the release manifest (cmake/release/Manifest.cmake)")
endfunction()

macro(dravlin_split_entry entry prefix)
    string(REPLACE "|" ";" _fields "${entry}")
    list(LENGTH _fields _count)
    if(NOT _count EQUAL 5)
        message(FATAL_ERROR "release manifest: '${entry}' is not PATH|BITS|FROM|PRODUCT|COMPONENT")
    endif()
    list(GET _fields 0 ${prefix}_path)
    list(GET _fields 1 ${prefix}_bits)
    list(GET _fields 2 _from)
    list(GET _fields 3 ${prefix}_product)
    list(GET _fields 4 ${prefix}_component)
    string(REGEX REPLACE ":.*" "" ${prefix}_kind "${_from}")
    string(REGEX REPLACE "^[^:]*:" "" ${prefix}_name "${_from}")
endmacro()
