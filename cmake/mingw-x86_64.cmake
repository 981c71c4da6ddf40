# Cross toolchain of the 64-bit test programs (the 64-bit clients of the library), as
# mingw-i686.cmake is for the 32-bit ones.
set(QOR_MINGW_ARCH x86_64)
set(QOR_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
