# Cross build of the Windows programs with MinGW-w64 (i686).
#   cmake -S . -B build-win-... --toolchain cmake/toolchain-mingw-i686.cmake
# The -posix compilers: GoogleTest needs std::mutex, which the win32 thread
# model lacks. Everything is linked statically, so the .exe imports system
# DLLs only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(PELQUARO_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${PELQUARO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELQUARO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${PELQUARO_MINGW_TRIPLET}-windres)
# Resource scripts are UTF-8.
set(CMAKE_RC_FLAGS_INIT "-c 65001")

set(CMAKE_FIND_ROOT_PATH /usr/${PELQUARO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The 32-bit programs cannot run on the build machines (no 32-bit support in
# the kernel, and Wine's 32-bit loader is not usable there): they are built
# with warnings as errors, and the same sources are tested in the x86_64 build.
