# What both mingw-w64 toolchain files of the SDK set, for the processor in CMAKE_SYSTEM_PROCESSOR
# (i686 or x86_64): the posix thread model's compilers and the target's own libraries and headers.
# Packages are found outside the root path, so CMAKE_PREFIX_PATH may name the SDK wherever it lies.
set(CMAKE_SYSTEM_NAME Windows)
set(_sentrik_triplet ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${_sentrik_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_sentrik_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_sentrik_triplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_sentrik_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
