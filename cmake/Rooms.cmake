# pelquaro_room(<target>): the room whose folder holds the calling
# CMakeLists.txt (docs/architecture.md), as a library of every .cpp file in
# that folder. A file named *_posix.cpp or *_win32.cpp is taken only where
# the build is for that platform (PLATFORM_SUFFIX), neither for the page. So
# a file added to a room builds wherever the room does, natively and into the
# page alike, with no list to change: CMake looks for new files at every
# build (CONFIGURE_DEPENDS).
#
# A static library; for the page (web/build) an object library, so that the
# page links the room's objects themselves, and its link trace names only
# third-party code as members of libraries (packaging/check_page_notices.py).
# Every room may use base/.
include_guard(GLOBAL)

function(pelquaro_room target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_(posix|win32)\\.cpp$")
  if(PLATFORM_SUFFIX)
    file(GLOB platform CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_${PLATFORM_SUFFIX}.cpp)
    list(APPEND sources ${platform})
  endif()
  if(EMSCRIPTEN)
    add_library(${target} OBJECT ${sources})
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_link_libraries(${target} PUBLIC base)
endfunction()
