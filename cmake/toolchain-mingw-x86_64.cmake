# Cross build of the Windows programs with MinGW-w64 (x86_64).
#   cmake -S . -B build-win-... --toolchain cmake/toolchain-mingw-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PELQUARO_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Tests run under Wine: tools/wine-env sets up one private prefix per build
# directory (see its header). A test whose COMMAND is a target runs through it.
set(PELQUARO_WINE_ENV "${CMAKE_CURRENT_LIST_DIR}/../tools/wine-env")
get_filename_component(PELQUARO_WINE_ENV "${PELQUARO_WINE_ENV}" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PELQUARO_WINE_ENV};run;${CMAKE_BINARY_DIR}/wine")
