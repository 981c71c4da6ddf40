# Cross toolchain of the 32-bit Qor_Tablet.dll: the win32-thread compilers, so that no
# winpthreads runtime is linked in. That runtime keeps handles, a TLS index and memory per load
# which FreeLibrary never gives back; the library's locks and its thread are Windows primitives
# anyway.
set(QOR_MINGW_ARCH i686)
set(QOR_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
