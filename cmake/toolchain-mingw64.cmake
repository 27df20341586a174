# Cross build for 64-bit Windows with clang and lld for mingw-w64. Its programs run in a 64-bit Wine prefix, which
# runs 32-bit programs beside them.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-clang.cmake)
