# Cross toolchain of the 32-bit test programs, tablet-sim and the tools: the posix-thread
# compilers (std::thread, std::mutex, GoogleTest).
set(QOR_MINGW_ARCH i686)
set(QOR_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
