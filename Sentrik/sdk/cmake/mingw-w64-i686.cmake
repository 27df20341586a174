# Cross build of a 32-bit host with mingw-w64 (on Debian: g++-mingw-w64-i686-posix):
#   cmake -S myhost -B build -DCMAKE_TOOLCHAIN_FILE=<sdk>/lib/cmake/Sentrik/mingw-w64-i686.cmake \
#         -DCMAKE_PREFIX_PATH=<sdk>
# find_package(Sentrik) then picks the 32-bit library.
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
