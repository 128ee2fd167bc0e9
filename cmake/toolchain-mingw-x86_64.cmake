# Cross build of the Windows programs with MinGW-w64 (x86_64).
#   cmake -S . -B build-win-... --toolchain cmake/toolchain-mingw-x86_64.cmake
# The -posix compilers: GoogleTest needs std::mutex, which the win32 thread
# model lacks. Everything is linked statically, so the .exe imports system
# DLLs only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELQUARO_MINGW_TRIPLET x86_64-w64-mingw32)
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

# Tests run under Wine: tools/wine-env sets up one private prefix per build
# directory (see its header). A test whose COMMAND is a target runs through it.
set(PELQUARO_WINE_ENV "${CMAKE_CURRENT_LIST_DIR}/../tools/wine-env")
get_filename_component(PELQUARO_WINE_ENV "${PELQUARO_WINE_ENV}" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PELQUARO_WINE_ENV};run;${CMAKE_BINARY_DIR}/wine")
