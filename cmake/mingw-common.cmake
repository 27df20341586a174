# What both mingw-w64 toolchain files set, for the processor in CMAKE_SYSTEM_PROCESSOR (i686 or
# x86_64): the posix thread model's compilers (GoogleTest needs std::mutex) and the target's own
# libraries and headers. The Sentrik SDK ships it as lib/cmake/Sentrik/mingw-w64.cmake for the
# toolchain files of hosts; find_package looks outside the root path, so an SDK anywhere is found.
set(CMAKE_SYSTEM_NAME Windows)
set(DRAVLIN_MINGW_TRIPLET ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${DRAVLIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DRAVLIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${DRAVLIN_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DRAVLIN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
