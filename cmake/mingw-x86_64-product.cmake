# Cross toolchain of the 64-bit Qor_Tablet.dll: the win32-thread compilers, for the reason
# mingw-i686-product.cmake gives.
set(QOR_MINGW_ARCH x86_64)
set(QOR_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
