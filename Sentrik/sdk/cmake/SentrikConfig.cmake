# The Sentrik SDK for CMake hosts:
#   find_package(Sentrik 1 CONFIG REQUIRED)
#   target_link_libraries(myhost PRIVATE Sentrik::Sentrik)
#   sentrik_copy_runtime(myhost)
#
# Sentrik::Sentrik is the library of the consumer's bitness: its header, the import library for
# the consumer's compiler (libSentrik.dll.a for mingw-w64, Sentrik.lib for the platform compiler)
# and, as its location, the DLL a program ships beside itself (also in Sentrik_DLL).
# Sentrik_PARTNER_DIR (32-bit only) holds SentrikPartner.exe and the 64-bit Sentrik.dll: shipped as
# x64\ beside a 32-bit host's Sentrik.dll, they let it hear 64-bit windows on 64-bit Windows.
# sentrik_copy_runtime(target) copies both beside the target's program after each build.
get_filename_component(_sentrik_root "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

if(NOT WIN32)
    set(Sentrik_FOUND FALSE)
    set(Sentrik_NOT_FOUND_MESSAGE "Sentrik is a Windows library; this build targets ${CMAKE_SYSTEM_NAME}")
    return()
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_sentrik_arch x64)
    set(Sentrik_DLL "${_sentrik_root}/bin/x64/Sentrik.dll")
    set(Sentrik_PARTNER_DIR "")
elseif(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(_sentrik_arch x86)
    set(Sentrik_DLL "${_sentrik_root}/bin/Sentrik.dll")
    set(Sentrik_PARTNER_DIR "")
    if(EXISTS "${_sentrik_root}/bin/x64/SentrikPartner.exe")
        set(Sentrik_PARTNER_DIR "${_sentrik_root}/bin/x64")
    endif()
else()
    set(Sentrik_FOUND FALSE)
    set(Sentrik_NOT_FOUND_MESSAGE "Sentrik needs a C or C++ language enabled before find_package, to know the bitness")
    return()
endif()
if(MINGW)
    set(_sentrik_implib "${_sentrik_root}/lib/${_sentrik_arch}/libSentrik.dll.a")
else()
    set(_sentrik_implib "${_sentrik_root}/lib/${_sentrik_arch}/Sentrik.lib")
endif()

foreach(_sentrik_file "${Sentrik_DLL}" "${_sentrik_implib}" "${_sentrik_root}/include/Sentrik.h")
    if(NOT EXISTS "${_sentrik_file}")
        set(Sentrik_FOUND FALSE)
        set(Sentrik_NOT_FOUND_MESSAGE "the Sentrik SDK in ${_sentrik_root} lacks ${_sentrik_file} (${_sentrik_arch})")
        return()
    endif()
endforeach()

if(NOT TARGET Sentrik::Sentrik)
    add_library(Sentrik::Sentrik SHARED IMPORTED)
endif()
set_target_properties(Sentrik::Sentrik PROPERTIES
    IMPORTED_LOCATION "${Sentrik_DLL}"
    IMPORTED_IMPLIB "${_sentrik_implib}"
    INTERFACE_INCLUDE_DIRECTORIES "${_sentrik_root}/include")

function(sentrik_copy_runtime target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:Sentrik::Sentrik>" "$<TARGET_FILE_DIR:${target}>/"
        VERBATIM)
    if(Sentrik_PARTNER_DIR)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_FILE_DIR:${target}>/x64"
            COMMAND ${CMAKE_COMMAND} -E copy_if_different "${Sentrik_PARTNER_DIR}/SentrikPartner.exe"
                    "${Sentrik_PARTNER_DIR}/Sentrik.dll" "$<TARGET_FILE_DIR:${target}>/x64/"
            VERBATIM)
    endif()
endfunction()

unset(_sentrik_file)
unset(_sentrik_implib)
unset(_sentrik_arch)
unset(_sentrik_root)
