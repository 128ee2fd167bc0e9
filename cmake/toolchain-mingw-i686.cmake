# Cross build of the Windows programs with MinGW-w64 (i686).
#   cmake -S . -B build-win-... --toolchain cmake/toolchain-mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PELQUARO_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# The 32-bit programs cannot run on the build machines (no 32-bit support in
# the kernel, and Wine's 32-bit loader is not usable there): they are built
# with warnings as errors, and the same sources are tested in the x86_64 build.
