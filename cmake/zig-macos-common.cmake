# What both macOS toolchains share; the including file sets
# CMAKE_SYSTEM_PROCESSOR and PELQUARO_ZIG_TARGET first.
# zig's C++ toolchain (tools/zig, installed by tools/install-zig) brings its
# own libc++ and the macOS headers and libSystem stubs, so no Apple SDK is
# needed. The programs are built for macOS, not run or tested there.
set(CMAKE_SYSTEM_NAME Darwin)

set(PELQUARO_ZIG_DIR "${CMAKE_CURRENT_LIST_DIR}/../tools/zig")
get_filename_component(PELQUARO_ZIG_DIR "${PELQUARO_ZIG_DIR}" ABSOLUTE)
set(CMAKE_CXX_COMPILER "${PELQUARO_ZIG_DIR}/c++")
set(CMAKE_AR "${PELQUARO_ZIG_DIR}/ar" CACHE FILEPATH "zig's archiver")
set(CMAKE_RANLIB "${PELQUARO_ZIG_DIR}/ranlib" CACHE FILEPATH "zig's ranlib")
set(CMAKE_CXX_FLAGS_INIT "-target ${PELQUARO_ZIG_TARGET}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-target ${PELQUARO_ZIG_TARGET}")

# The command line only: the tests cannot run here.
set(PELQUARO_TESTS OFF CACHE BOOL "Build the tests")

# No libraries for macOS here: nothing of the build machine's is found, and
# pkg-config is not looked for, so libgphoto2 is not found and the program
# is built without the camera (camera/camera_none.cpp).
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_DISABLE_FIND_PACKAGE_PkgConfig TRUE)
