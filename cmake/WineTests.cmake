# Tests of the x86_64 Windows programs, run under Wine by tools/wine-env.
#
#   include(${CMAKE_SOURCE_DIR}/cmake/WineTests.cmake)
#   pelquaro_add_wine_test(NAME <name> COMMAND <target> [args...]
#                          [X11] [SCRIPT] [TIMEOUT <seconds>])
#
# COMMAND <target> [args...]: the test program (a target of this build) and
#   its arguments; it runs through `tools/wine-env run`.
# X11: run it in a second prefix with a private Xvfb display instead of the
#   null graphics driver (screenshots, xdotool). Its own fixture starts Xvfb
#   only when such a test is run. X11 tests never run at the same time as
#   each other (keystrokes go to whichever window has the focus).
# SCRIPT: COMMAND is a host command (e.g. a bash driver script) rather than a
#   Windows program; it gets PELQUARO_WINE_ENV (tools/wine-env) and
#   PELQUARO_WINE_RUNDIR in its environment, so it can run
#     "$PELQUARO_WINE_ENV" run "$PELQUARO_WINE_RUNDIR" prog.exe ... &
#   and, for X11, eval "$("$PELQUARO_WINE_ENV" env "$PELQUARO_WINE_RUNDIR")"
#   to get DISPLAY for xdotool/import.
# Each test requires a fixture that sets up a fresh prefix and a persistent
# wineserver before the first Wine test and stops it after the last.
include_guard(DIRECTORY)  # per directory: the variables below are directory-scoped

if(NOT PELQUARO_WINE_ENV)
  get_filename_component(PELQUARO_WINE_ENV "${CMAKE_CURRENT_LIST_DIR}/../tools/wine-env" ABSOLUTE)
endif()
set(PELQUARO_WINE_RUNDIR "${CMAKE_BINARY_DIR}/wine")
set(PELQUARO_WINE_X11_RUNDIR "${CMAKE_BINARY_DIR}/wine-x11")

function(_pelquaro_wine_fixture fixture rundir)
  get_property(done GLOBAL PROPERTY _pelquaro_fixture_${fixture})
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY _pelquaro_fixture_${fixture} TRUE)
  add_test(NAME ${fixture}_setup COMMAND ${PELQUARO_WINE_ENV} setup ${rundir} ${ARGN})
  add_test(NAME ${fixture}_stop COMMAND ${PELQUARO_WINE_ENV} stop ${rundir})
  set_tests_properties(${fixture}_setup PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 120
                       RESOURCE_LOCK ${fixture})
  set_tests_properties(${fixture}_stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 60
                       RESOURCE_LOCK ${fixture})
endfunction()

function(pelquaro_add_wine_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "X11;SCRIPT" "NAME;TIMEOUT" "COMMAND")
  if(NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "pelquaro_add_wine_test: NAME and COMMAND are required")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 60)
  endif()
  if(arg_X11)
    set(fixture wine_x11)
    set(rundir ${PELQUARO_WINE_X11_RUNDIR})
    _pelquaro_wine_fixture(${fixture} ${rundir} --x11)
  else()
    set(fixture wine)
    set(rundir ${PELQUARO_WINE_RUNDIR})
    _pelquaro_wine_fixture(${fixture} ${rundir})
  endif()

  list(POP_FRONT arg_COMMAND program)
  if(arg_SCRIPT)
    set(command ${program} ${arg_COMMAND})
  elseif(TARGET ${program})
    set(command ${PELQUARO_WINE_ENV} run ${rundir} $<TARGET_FILE:${program}> ${arg_COMMAND})
  else()
    set(command ${PELQUARO_WINE_ENV} run ${rundir} ${program} ${arg_COMMAND})
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${command})
  set_tests_properties(${arg_NAME} PROPERTIES
    FIXTURES_REQUIRED ${fixture}
    TIMEOUT ${arg_TIMEOUT}
    ENVIRONMENT "PELQUARO_WINE_ENV=${PELQUARO_WINE_ENV};PELQUARO_WINE_RUNDIR=${rundir}")
  if(arg_X11)
    set_tests_properties(${arg_NAME} PROPERTIES RESOURCE_LOCK wine_x11_display)
  endif()
endfunction()
