# Cross build of the command line for macOS (arm64) with zig's C++ toolchain.
#   cmake -S . -B build-macos-arm64 --toolchain cmake/toolchain-zig-macos-arm64.cmake
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(PELQUARO_ZIG_TARGET aarch64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/zig-macos-common.cmake)
