# What both MinGW-w64 toolchains share; the including file sets
# CMAKE_SYSTEM_PROCESSOR and PELQUARO_MINGW_TRIPLET first.
# The -posix compilers: GoogleTest needs std::mutex, which the win32 thread
# model lacks. Everything is linked statically, so the .exe imports system
# DLLs only.
set(CMAKE_SYSTEM_NAME Windows)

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
