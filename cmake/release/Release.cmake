# What every shipped binary shares: the one version (project(... VERSION)), the names in its
# version resource, the bytes that do not depend on where or when it was built, its PDB in the
# release's symbol store and, when a certificate is given, its signature.
#
#   dravlin_ship(target DESCRIPTION "..." PRODUCT "...")
#       gives the target a version resource (its product from the release manifest) and a PDB
#       (the target and its layers link dravlin_debug_info, see Symbols.cmake), and makes the
#       shipped copy, signed when the build signs, in the tree's stage (${DRAVLIN_STAGE_DIR}, laid
#       out as dist/), and that copy and the PDB in the stage's symbol store ${DRAVLIN_SYMBOLS_DIR}.
#       `cmake --install` puts the release into DIST_DIR from there (Install.cmake).
set(DRAVLIN_VERSION ${PROJECT_VERSION})
set(DRAVLIN_COMPANY "Orbanek")
set(DRAVLIN_COPYRIGHT "Copyright (C) 2026 Orbanek")
# The setup program's file name carries the version; both trees know it (the x86 tree's tests run it).
set(DRAVLIN_SETUP_NAME DravlinPlugin-${DRAVLIN_VERSION}-setup.exe)
set(DRAVLIN_RELEASE_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/Manifest.cmake)
# Both trees install into the same DIST_DIR; the x64 tree's own files lie in its x64/.
math(EXPR DRAVLIN_TREE_BITS "${CMAKE_SIZEOF_VOID_P} * 8")
if(DRAVLIN_TREE_BITS EQUAL 64)
    set(DRAVLIN_TREE_FOLDER "x64/")
else()
    set(DRAVLIN_TREE_FOLDER "")
endif()
set(DRAVLIN_TREE_DIST_DIR ${DIST_DIR}/${DRAVLIN_TREE_FOLDER})
string(REGEX REPLACE "/$" "" DRAVLIN_TREE_DIST_DIR "${DRAVLIN_TREE_DIST_DIR}")
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX ${DIST_DIR} CACHE PATH "Where cmake --install puts the release" FORCE)
endif()
set(DRAVLIN_STAGE_DIR ${CMAKE_BINARY_DIR}/shipped)
set(DRAVLIN_SYMBOLS_DIR ${DRAVLIN_STAGE_DIR}/${DRAVLIN_TREE_FOLDER}symbols)

# The PE time stamp and the packed files' times: SOURCE_DATE_EPOCH when given, else the commit's
# time; a tree outside git without either gets no time stamp at all.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
    execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        set(epoch "")
    endif()
endif()
set(DRAVLIN_SOURCE_DATE_EPOCH "${epoch}" CACHE STRING "PE time stamp and packed file times (Unix time); empty for none" FORCE)
if(NOT DRAVLIN_SOURCE_DATE_EPOCH MATCHES "^[0-9]*$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a Unix time, not '${DRAVLIN_SOURCE_DATE_EPOCH}'")
endif()

# A new commit time links the shipped binaries again, so that a build on top of an earlier one
# carries the time a fresh build of the same commit does.
set(DRAVLIN_EPOCH_STAMP ${CMAKE_BINARY_DIR}/release-epoch.txt)
file(CONFIGURE OUTPUT ${DRAVLIN_EPOCH_STAMP} CONTENT "${DRAVLIN_SOURCE_DATE_EPOCH}\n")

# lld takes the PE time stamp from SOURCE_DATE_EPOCH in its environment; 0 stands for none.
set(DRAVLIN_PE_TIME_ENV ${CMAKE_SOURCE_DIR}/scripts/with-epoch.sh ${DRAVLIN_EPOCH_STAMP})
include(${CMAKE_CURRENT_LIST_DIR}/Symbols.cmake)

# Signing: SIGN_CERT (PEM, the certificate and its chain) and SIGN_KEY (PEM private key) in the
# environment of the configure step, optionally SIGN_TIMESTAMP_URL; SIGN_PASS is read from the
# environment of the build step only, so that it is written nowhere. The shipped copies are made
# again whenever these change (the stamp file below), so a signed build never ships an unsigned
# file left from an earlier one, nor the other way round.
set(DRAVLIN_SIGN_CERT "$ENV{SIGN_CERT}")
set(DRAVLIN_SIGN_KEY "$ENV{SIGN_KEY}")
set(DRAVLIN_SIGN_TIMESTAMP_URL "$ENV{SIGN_TIMESTAMP_URL}")
# The one place that tells whether the build signs: the x86 tree says it, the x64 tree (configured
# after it with the same settings) only when they are wrong.
if(DRAVLIN_SIGN_CERT STREQUAL "" AND NOT DRAVLIN_SIGN_KEY STREQUAL "")
    message(FATAL_ERROR "SIGN_KEY is set but SIGN_CERT is not: give both (the certificate and its key) or neither")
elseif(DRAVLIN_SIGN_KEY STREQUAL "" AND NOT DRAVLIN_SIGN_CERT STREQUAL "")
    message(FATAL_ERROR "SIGN_CERT is set but SIGN_KEY is not: give both (the certificate and its key) or neither")
endif()
if(DRAVLIN_SIGN_CERT STREQUAL "")
    set(signing "unsigned")
    set(said "== unsigned build: SIGN_CERT and SIGN_KEY are not set")
else()
    set(said "== signing every shipped file with ${DRAVLIN_SIGN_CERT}")
    foreach(file ${DRAVLIN_SIGN_CERT} ${DRAVLIN_SIGN_KEY})
        if(NOT IS_ABSOLUTE ${file} OR NOT EXISTS ${file})
            message(FATAL_ERROR "SIGN_CERT and SIGN_KEY must be absolute paths of existing files: ${file}")
        endif()
    endforeach()
    find_program(OSSLSIGNCODE osslsigncode REQUIRED)
    file(SHA256 ${DRAVLIN_SIGN_CERT} cert_hash)
    set(signing "cert ${DRAVLIN_SIGN_CERT} ${cert_hash}\nkey ${DRAVLIN_SIGN_KEY}\ntime stamps ${DRAVLIN_SIGN_TIMESTAMP_URL}")
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    message(NOTICE "${said}")
endif()
set(DRAVLIN_SIGNING_STAMP ${CMAKE_BINARY_DIR}/release-signing.txt)
file(CONFIGURE OUTPUT ${DRAVLIN_SIGNING_STAMP} CONTENT "${signing}\n")

# The one command that makes a shipped copy: scripts/ship-file.sh with this build's settings. The
# commit time reaches the commands through the stamp file: with the time on their command lines,
# every new commit would change them, and the Makefile generator deletes the outputs of a changed
# command.
set(DRAVLIN_SHIP_ENV ${CMAKE_COMMAND} -E env LC_ALL=C
    "SIGN_CERT=${DRAVLIN_SIGN_CERT}" "SIGN_KEY=${DRAVLIN_SIGN_KEY}"
    "SIGN_TIMESTAMP_URL=${DRAVLIN_SIGN_TIMESTAMP_URL}")
set(DRAVLIN_SHIP_SCRIPT ${CMAKE_SOURCE_DIR}/scripts/ship-file.sh)
set(DRAVLIN_SHIP_COMMAND ${DRAVLIN_SHIP_ENV} ${DRAVLIN_SHIP_SCRIPT})

function(dravlin_ship target)
    cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
    if(NOT ARG_DESCRIPTION)
        message(FATAL_ERROR "dravlin_ship(${target}) needs DESCRIPTION")
    endif()
    get_target_property(type ${target} TYPE)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    if(type STREQUAL "EXECUTABLE")
        set(file_name ${name}.exe)
        set(file_type VFT_APP)
    else()
        set(file_name ${name}.dll)
        set(file_type VFT_DLL)
    endif()

    set(shipped_path ${DRAVLIN_TREE_FOLDER}${file_name})
    dravlin_manifest_entry(${shipped_path} entry)
    if(NOT entry_kind STREQUAL "shipped" OR NOT entry_name STREQUAL target OR NOT entry_bits EQUAL DRAVLIN_TREE_BITS)
        message(FATAL_ERROR "the release manifest ships ${shipped_path} as ${entry_kind}:${entry_name} of the ${entry_bits}-bit tree, not as ${target}")
    endif()
    set(ARG_PRODUCT "${entry_product}")

    string(REPLACE "." "," VERSION_COMMAS "${DRAVLIN_VERSION}.0")
    set(VERSION_TEXT "${DRAVLIN_VERSION}.0")
    set(COMPANY "${DRAVLIN_COMPANY}")
    set(COPYRIGHT "${DRAVLIN_COPYRIGHT}")
    set(PRODUCT "${ARG_PRODUCT}")
    set(DESCRIPTION "${ARG_DESCRIPTION}")
    set(FILE_NAME "${file_name}")
    set(INTERNAL_NAME "${name}")
    set(FILE_TYPE "${file_type}")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
    configure_file(${DRAVLIN_RELEASE_DIR}/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    target_link_libraries(${target} PRIVATE dravlin_debug_info)
    set_target_properties(${target} PROPERTIES C_LINKER_LAUNCHER "${DRAVLIN_PE_TIME_ENV}"
                                               CXX_LINKER_LAUNCHER "${DRAVLIN_PE_TIME_ENV}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${DRAVLIN_EPOCH_STAMP})

    set(shipped ${DRAVLIN_STAGE_DIR}/${shipped_path})
    set_target_properties(${target} PROPERTIES DRAVLIN_SHIPPED_FILE ${shipped})
    dravlin_symbols(${target} ${file_name} ${shipped} stored)
    add_custom_command(OUTPUT ${shipped}
        COMMAND ${DRAVLIN_SHIP_COMMAND} $<TARGET_FILE:${target}> ${shipped}
        DEPENDS ${target} $<TARGET_FILE:${target}> ${DRAVLIN_SIGNING_STAMP} ${DRAVLIN_SHIP_SCRIPT}
        COMMENT "Shipping ${shipped}"
        VERBATIM)
    add_custom_target(${target}-shipped ALL DEPENDS ${shipped} ${stored})
endfunction()
