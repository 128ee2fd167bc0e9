# Cross build of the Windows programs with MinGW-w64 (i686).
#   cmake -S . -B build-win-... --toolchain cmake/toolchain-mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PELQUARO_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# The build machines run 32-bit code only under emulation: tools/test-wine32
# runs these programs there; the whole test suite runs in the x86_64 build.
