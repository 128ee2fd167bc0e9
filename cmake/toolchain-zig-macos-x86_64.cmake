# Cross build of the command line for macOS (x86_64) with zig's C++ toolchain.
#   cmake -S . -B build-macos-x86_64 --toolchain cmake/toolchain-zig-macos-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PELQUARO_ZIG_TARGET x86_64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/zig-macos-common.cmake)
