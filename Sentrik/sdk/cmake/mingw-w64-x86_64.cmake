# Cross build of a 64-bit host with mingw-w64 (on Debian: g++-mingw-w64-x86-64-posix):
#   cmake -S myhost -B build -DCMAKE_TOOLCHAIN_FILE=<sdk>/lib/cmake/Sentrik/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<sdk>
# find_package(Sentrik) then picks the 64-bit library. Packages are found outside the root path,
# so CMAKE_PREFIX_PATH may name the SDK wherever it lies.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
