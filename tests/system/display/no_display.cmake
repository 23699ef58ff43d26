# The viewer started without a display to show on: one line of its own naming DISPLAY and
# WAYLAND_DISPLAY and pointing to --script, exit status 1, nothing else (no abort of Qt's).
#   cmake -DZELMORA=<program> -DBOARD=<board> -P no_display.cmake
cmake_minimum_required(VERSION 3.25)
# A display number with no server: the first from 900 whose socket and lock file are absent.
set(n 900)
while(EXISTS /tmp/.X11-unix/X${n} OR EXISTS /tmp/.X${n}-lock)
  math(EXPR n "${n} + 1")
endwhile()
set(unset --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)
# Each case: a name, then the variables it sets.
set(cases "none" "x_server_absent DISPLAY=:${n}" "wayland_absent WAYLAND_DISPLAY=zelmora-none-${n}")
foreach(case IN LISTS cases)
  string(REPLACE " " ";" words "${case}")
  list(POP_FRONT words name)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${unset} ${words} ${ZELMORA} ${BOARD}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 1 OR NOT out STREQUAL ""
     OR NOT err MATCHES "^zelmora: the viewer needs a display and none answers \\(DISPLAY[^\n]*, WAYLAND_DISPLAY[^\n]*\\); zelmora --script SCRIPT renders boards without one\n$")
    message(FATAL_ERROR "${name}: exit status ${rc}, standard output:\n${out}\nstandard error:\n${err}")
  endif()
  message("${name}: ${err}")
endforeach()
