# Copies the SDK to WORK/sdk and builds its sample host there with mingw-w64 through the SDK's
# toolchain file, as a host's developer would: nothing but the copy, the compiler and CMake. Then checks what the build made: the program
# of the compiler's bitness, linked to Sentrik.dll through the import library, with the DLL of its
# bitness copied beside it (and the partner's folder x64\ beside a 32-bit one). Also asks the
# package for versions it must accept and refuse, and compiles the header as C and C++ without a
# warning.
#
# Inputs: SDK WORK C_COMPILER CXX_COMPILER PROCESSOR OBJDUMP FORMAT VERSION
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(rc "${rc}" PARENT_SCOPE)
    set(out "${out}${err}" PARENT_SCOPE)
endfunction()

# The cross build as the SDK's README gives it: the SDK's own toolchain file of the bitness.
function(configure source build)
    set(toolchain ${WORK}/sdk/lib/cmake/Sentrik/mingw-w64-${PROCESSOR}.cmake)
    if(NOT EXISTS ${toolchain})
        message(FATAL_ERROR "the SDK has no toolchain file ${toolchain}")
    endif()
    run(${CMAKE_COMMAND} -S ${source} -B ${build} -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE=${toolchain}
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${WORK}/sdk ${ARGN})
    set(rc "${rc}" PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(NOT EXISTS ${SDK}/lib/cmake/Sentrik/SentrikConfig.cmake)
    message(FATAL_ERROR "no SDK in ${SDK}")
endif()
file(COPY ${SDK}/ DESTINATION ${WORK}/sdk)

configure(${WORK}/sdk/samples/host ${WORK}/build)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring the sample host from the SDK failed:\n${out}")
endif()
if(NOT out MATCHES "Sentrik ${VERSION}: ${WORK}/sdk/bin/")
    message(FATAL_ERROR "expected the package to say version ${VERSION} and a DLL in the copy's bin/:\n${out}")
endif()
run(${CMAKE_COMMAND} --build ${WORK}/build)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the sample host failed:\n${out}")
endif()

set(exe ${WORK}/build/SentrikSampleHost.exe)
set(dll ${WORK}/build/Sentrik.dll)
foreach(file ${exe} ${dll})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "the sample's build made no ${file}")
    endif()
    run(${OBJDUMP} -f ${file})
    if(NOT out MATCHES "file format ${FORMAT}")
        message(FATAL_ERROR "expected ${file} in format ${FORMAT}:\n${out}")
    endif()
endforeach()
run(${OBJDUMP} -p ${exe})
string(REGEX MATCH "DLL Name: Sentrik.dll\n(([^\n]+\n)+)" _ "${out}")
set(imported "${CMAKE_MATCH_1}")
foreach(name SetCBTHook ClearCBTHook)
    if(NOT imported MATCHES " ${name}\n")
        message(FATAL_ERROR "expected the sample to import ${name} from Sentrik.dll; its imports:\n${out}")
    endif()
endforeach()
if(PROCESSOR STREQUAL i686)
    foreach(file SentrikPartner.exe Sentrik.dll)
        if(NOT EXISTS ${WORK}/build/x64/${file})
            message(FATAL_ERROR "a 32-bit host gets the partner's folder x64\\ beside it; it lacks ${file}")
        endif()
    endforeach()
endif()
message(STATUS "built ${exe} (${FORMAT}) with Sentrik.dll beside it")

# Which versions the package accepts: the same major version only, nothing newer.
string(REGEX MATCH "^[0-9]+" major "${VERSION}")
math(EXPR next_major "${major} + 1")
set(version_cases "${VERSION}|found" "${major}|found" "${major}.0|found" "${next_major}|refused" "99.0.0|refused")
if(major GREATER 0)
    math(EXPR previous_major "${major} - 1")
    list(APPEND version_cases "${previous_major}|refused")
endif()
file(WRITE ${WORK}/probe/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.16)\nproject(probe LANGUAGES C)\n"
    "find_package(Sentrik \${WANTED} CONFIG)\n"
    "message(STATUS \"found=\${Sentrik_FOUND}\")\n")
foreach(case ${version_cases})
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 wanted)
    list(GET fields 1 expected)
    file(REMOVE_RECURSE ${WORK}/probe/build)
    configure(${WORK}/probe ${WORK}/probe/build -DWANTED=${wanted})
    if(out MATCHES "found=1")
        set(seen found)
    else()
        set(seen refused)
    endif()
    if(NOT rc EQUAL 0 OR NOT seen STREQUAL expected)
        message(FATAL_ERROR "find_package(Sentrik ${wanted}) of version ${VERSION}: expected ${expected}, "
                            "seen ${seen} (exit ${rc}):\n${out}")
    endif()
    message(STATUS "find_package(Sentrik ${wanted}): ${seen}")
endforeach()

# The header alone, in both languages, as strict as a host may compile.
set(use "#include <Sentrik.h>\nint Use(void)\n{\n    PFNSETCBTHOOK pfnSet = SetCBTHook;\n"
        "    PFNCLEARCBTHOOK pfnClear = ClearCBTHook;\n    PFNSETMOSTRECENTWINDOW pfnRecent = SetMostRecentWindow;\n"
        "    return SENTRIK_WM_NOTICE + (pfnSet != 0) + (pfnClear != 0) + (pfnRecent != 0);\n}\n")
file(WRITE ${WORK}/header/use.c "${use}")
file(WRITE ${WORK}/header/use.cpp "${use}")
foreach(pair "${C_COMPILER}|use.c|-std=c99" "${CXX_COMPILER}|use.cpp|-std=c++11")
    string(REPLACE "|" ";" fields "${pair}")
    list(GET fields 0 compiler)
    list(GET fields 1 source)
    list(GET fields 2 standard)
    run(${compiler} ${standard} -Wall -Wextra -Wpedantic -Werror -I${WORK}/sdk/include -c ${WORK}/header/${source}
        -o ${WORK}/header/${source}.o)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "Sentrik.h does not compile cleanly as ${source} (${standard}):\n${out}")
    endif()
endforeach()
if(NOT out STREQUAL "")
    message(FATAL_ERROR "the compiler had something to say about Sentrik.h:\n${out}")
endif()
