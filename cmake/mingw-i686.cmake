# Cross toolchain of the test programs, tablet-sim and the tools: the posix-thread compilers
# (std::thread, std::mutex, GoogleTest).
set(QOR_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
