# The README's steps on a bare machine, exactly as a newcomer types them in the order it gives:
# in a minimal Debian root of this machine's release, a copy of the sources runs the command of
# "Run it" (which installs what it needs and builds), then the commands of "Install it" (the
# package made and installed by apt, as root without sudo, as the README says for a machine that
# has none, apt's question answered yes). The installed program must then start and its manual
# page be there. Skipped, saying so, where no root can be made.
#   cmake -DSOURCE=<source dir> -DVERSION=<version> -DSCRATCH=<scratch dir> -P readme_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/bareroot.cmake)
if(bare_skip)
  message("SKIPPED: ${bare_skip}")
  return()
endif()

# The first block of indented lines after a heading of the README.
file(READ ${SOURCE}/README.md readme)
function(commands_under heading out)
  string(FIND "${readme}" "\n## ${heading}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "the README has no heading \"${heading}\"")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 rest)
  if(NOT rest MATCHES "\n\n((    [^\n]*\n)+)")
    message(FATAL_ERROR "no commands under \"${heading}\" in the README")
  endif()
  string(REGEX REPLACE "(^|\n)    " "\\1" lines "${CMAKE_MATCH_1}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
commands_under("Run it" run)
commands_under("Install it" install)
# Root in the bare root, which has no sudo.
string(REGEX REPLACE "(^|\n)sudo " "\\1" install "${install}")
file(WRITE ${SCRATCH}/steps.sh
     "set -e\ncd /root/zelmora\n${run}${install}zelmora --version >/tmp/readme/version\n"
     "man -w zelmora >/tmp/readme/manual\n")

# The sources as they stand, without builds or the repository.
file(COPY ${SOURCE}/ DESTINATION ${SCRATCH}/zelmora PATTERN .git EXCLUDE REGEX "/build[^/]*$" EXCLUDE)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${SCRATCH}/zelmora.tar zelmora
                WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot pack the sources")
endif()
file(REMOVE_RECURSE ${SCRATCH}/zelmora)
set(steps "mkdir -p /tmp/readme && cd /root && tar xf /tmp/zelmora.tar && \
yes | env -u DISPLAY -u WAYLAND_DISPLAY sh /tmp/steps.sh >/tmp/readme/log 2>&1
echo $? >/tmp/readme/status")
run_in_bare_root(${SCRATCH}/readme/status status 1500
                 "--customize-hook=copy-in ${SCRATCH}/zelmora.tar ${SCRATCH}/steps.sh /tmp"
                 "--customize-hook=chroot \"$1\" sh -c '${steps}'"
                 "--customize-hook=sync-out /tmp/readme ${SCRATCH}/readme")
if(NOT status STREQUAL "0")
  file(READ ${SCRATCH}/readme/log steps_log)
  message(FATAL_ERROR "the README's steps failed (${status}):\n${run}${install}\n${steps_log}")
endif()
file(READ ${SCRATCH}/readme/version version)
file(READ ${SCRATCH}/readme/manual manual)
if(NOT version STREQUAL "zelmora ${VERSION}\n" OR NOT manual MATCHES "zelmora\\.1\\.gz")
  message(FATAL_ERROR "after the README's steps: \"${version}\", manual page \"${manual}\"")
endif()
message("the README's steps on a bare root: ${run}${install}")
