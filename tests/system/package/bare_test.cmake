# The package on a bare machine: a minimal Debian root of this machine's release, made with
# mmdebstrap from this machine's apt sources, gets the freshly built package installed by apt
# with what it depends on and nothing else; the installed program runs a scripted session on
# the installed example board, and must print and draw exactly what the build's program does on
# the sources' example, with nothing on standard error. This is where a dependency the package
# lacks (a font, a library) shows. Skipped, saying so, where no root can be made: not root, not
# Debian, or the package registry not reachable.
#   cmake -DBUILD=<build dir> -DCPACK=<cpack> -DSCRATCH=<scratch dir> -DZELMORA=<built program>
#         -DEXAMPLE=<example board> -P bare_test.cmake
cmake_minimum_required(VERSION 3.25)
string(TIMESTAMP started "%s")
include(${CMAKE_CURRENT_LIST_DIR}/bareroot.cmake)
if(bare_skip)
  message("SKIPPED: ${bare_skip}")
  return()
endif()
file(MAKE_DIRECTORY ${SCRATCH}/bare ${SCRATCH}/built)

include(${CMAKE_CURRENT_LIST_DIR}/builddeb.cmake)

# One session for both programs, each with its own example and folder for the shots.
set(session
    "open @EXAMPLE@\nstate\nshot Image1 @OUT@/top.png\nshot Image2 @OUT@/bottom.png\n"
    "key n\ntype Frm_Nail.Edit1 1\\r\nshot Frm_Nail @OUT@/nail.png\nshot Image1 @OUT@/marks.png\n"
    "state\n")
string(JOIN "" session ${session})
set(shots top bottom nail marks)
function(write_session file example out)
  string(REPLACE "@EXAMPLE@" "${example}" text "${session}")
  string(REPLACE "@OUT@" "${out}" text "${text}")
  file(WRITE ${file} "${text}")
endfunction()
write_session(${SCRATCH}/bare.script /usr/share/doc/zelmora/examples/fixture-demo/demo.brd
              /tmp/zelmora-session)
write_session(${SCRATCH}/built.script ${EXAMPLE} ${SCRATCH}/built)

# The root lives only while the hooks run (mmdebstrap's null format); the session's output is
# copied out of it.
set(run_session "mkdir -p /tmp/zelmora-session && zelmora --script /tmp/bare.script \
>/tmp/zelmora-session/stdout 2>/tmp/zelmora-session/stderr
echo $? >/tmp/zelmora-session/status")
run_in_bare_root(${SCRATCH}/bare/status status 600 --include=${debs}
                 "--customize-hook=copy-in ${SCRATCH}/bare.script /tmp"
                 "--customize-hook=chroot \"$1\" sh -c '${run_session}'"
                 "--customize-hook=sync-out /tmp/zelmora-session ${SCRATCH}/bare")
file(READ ${SCRATCH}/bare/stdout out_bare)
file(READ ${SCRATCH}/bare/stderr err_bare)
if(NOT status STREQUAL "0" OR NOT err_bare STREQUAL "")
  message(FATAL_ERROR "the installed program: exit status ${status}\n${out_bare}\n${err_bare}")
endif()

execute_process(COMMAND ${ZELMORA} --script ${SCRATCH}/built.script OUTPUT_VARIABLE out_built
                ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${ZELMORA} --script: ${rc}\n${out_built}\n${err}")
endif()
if(NOT out_bare MATCHES "^state {[^\n]*\"Image1Visible\": true, \"Image2Visible\": true")
  message(FATAL_ERROR "the installed program did not show the example board:\n${out_bare}")
endif()
if(NOT out_bare STREQUAL out_built)
  message(FATAL_ERROR "the installed program printed\n${out_bare}\nthe built one\n${out_built}")
endif()
foreach(png IN LISTS shots)
  file(SHA256 ${SCRATCH}/bare/${png}.png a)
  file(SHA256 ${SCRATCH}/built/${png}.png b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "the installed program drew ${png}.png differently from the built one "
                        "(both in ${SCRATCH})")
  endif()
endforeach()
string(TIMESTAMP ended "%s")
math(EXPR seconds "${ended} - ${started}")
file(SIZE ${debs} size)
message("the package (${size} bytes) installed and ran on a bare ${suite} root in ${seconds} s")
