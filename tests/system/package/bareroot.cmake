# What a test on a bare Debian root needs: root, mmdebstrap, this machine's release and apt
# sources (`suite`, `sources`) and a package registry that answers. Sets `bare_skip` to the reason
# where one is missing that the test is to be skipped for; fails where a tool is not installed.
# Empties SCRATCH.
set(bare_skip)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  set(bare_skip "not root, and mmdebstrap needs root to make the Debian root")
  return()
endif()
find_program(mmdebstrap mmdebstrap)
find_program(apt_helper apt-helper PATHS /usr/lib/apt NO_DEFAULT_PATH)
if(NOT mmdebstrap OR NOT apt_helper)
  message(FATAL_ERROR "mmdebstrap or apt's apt-helper is not installed (scripts/setup.sh "
                      "installs them)")
endif()

# This machine's release and apt sources, as they are.
set(suite)
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release codename REGEX "^VERSION_CODENAME=")
  string(REGEX REPLACE "^VERSION_CODENAME=\"?([^\"]*)\"?$" "\\1" suite "${codename}")
endif()
file(GLOB sources /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
if(EXISTS /etc/apt/sources.list)
  list(PREPEND sources /etc/apt/sources.list)
endif()
set(uri)
foreach(f IN LISTS sources)
  file(READ ${f} text)
  if(NOT uri AND text MATCHES "(^|\n)URIs: *([^ \n]+)")
    set(uri ${CMAKE_MATCH_2})
  elseif(NOT uri AND text MATCHES "(^|\n)deb +(\\[[^]]*\\] +)?([^ \n]+)")
    set(uri ${CMAKE_MATCH_3})
  endif()
endforeach()
if(suite STREQUAL "" OR NOT uri)
  set(bare_skip "not a Debian release with apt sources (release '${suite}', sources ${sources})")
  return()
endif()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${apt_helper} download-file ${uri}/dists/${suite}/InRelease
                        ${SCRATCH}/InRelease
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc TIMEOUT 20)
if(NOT rc EQUAL 0)
  set(bare_skip "the package registry ${uri} is not reachable: ${rc}\n${out}")
  return()
endif()

# Makes a minimal root that lives only while its hooks run (mmdebstrap's null format), with the
# extra options and hooks given, and reads the status the hooks copied out to `status_file`
# into `status` (the hooks' commands hold no ";", which would part them). Fails, with mmdebstrap's log in SCRATCH/mmdebstrap.log, where no status came out.
function(run_in_bare_root status_file status timeout)
  execute_process(
    COMMAND ${mmdebstrap} --variant=minbase
            --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount ${ARGN} ${suite} /dev/null
            ${sources}
    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc TIMEOUT ${timeout})
  file(WRITE ${SCRATCH}/mmdebstrap.log "${log}")
  if(NOT rc EQUAL 0 OR NOT EXISTS ${status_file})
    message(FATAL_ERROR "mmdebstrap: ${rc} (log in ${SCRATCH}/mmdebstrap.log)\n${log}")
  endif()
  file(READ ${status_file} text)
  string(STRIP "${text}" text)
  set(${status} "${text}" PARENT_SCOPE)
endfunction()
