# Cross build of a 64-bit host with mingw-w64 (on Debian: g++-mingw-w64-x86-64-posix):
#   cmake -S myhost -B build -DCMAKE_TOOLCHAIN_FILE=<sdk>/lib/cmake/Sentrik/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<sdk>
# find_package(Sentrik) then picks the 64-bit library.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
