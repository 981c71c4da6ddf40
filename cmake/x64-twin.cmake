# The 64-bit twin: this tree built again with the x86-64 compilers into x64/, its programs and
# its Qor_Tablet.dll into bin/x64/. Its tests (x64.*) join this build's ctest run, so that the
# resource locks keep the two bitnesses' service tests apart and one summary counts them all.
include(ExternalProject)
set(QOR_X64_BINARY_DIR ${PROJECT_BINARY_DIR}/x64)
ExternalProject_Add(x64
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${QOR_X64_BINARY_DIR}
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-x86_64.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DQOR_BIN_DIRECTORY=${QOR_BIN_DIRECTORY}/x64
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${QOR_BIN_DIRECTORY}/x64/Qor_Tablet.dll
  INSTALL_COMMAND ""
  LOG_CONFIGURE ON
  LOG_BUILD ON
  LOG_OUTPUT_ON_FAILURE ON
)
file(WRITE ${PROJECT_BINARY_DIR}/x64-tests.cmake
  "if(EXISTS \"${QOR_X64_BINARY_DIR}/CTestTestfile.cmake\")\n  subdirs(\"${QOR_X64_BINARY_DIR}\")\nendif()\n")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${PROJECT_BINARY_DIR}/x64-tests.cmake)
