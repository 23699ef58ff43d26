# Installs the build into a scratch prefix and checks the desktop files there: each in its
# freedesktop place, accepted by the freedesktop validators, and the board type known to the
# MIME database by its glob.
#   cmake -DBUILD=<build dir> -DSCRATCH=<scratch dir> -P install_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${SCRATCH})
set(prefix ${SCRATCH}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(apps ${prefix}/share/applications/org.zelmora.Zelmora.desktop)
set(metainfo ${prefix}/share/metainfo/org.zelmora.Zelmora.metainfo.xml)
set(mime ${prefix}/share/mime/packages/zelmora.xml)
set(icons ${prefix}/share/icons/hicolor)
file(WRITE ${SCRATCH}/echo.script "echo installed\n")
execute_process(COMMAND ${prefix}/bin/zelmora --script ${SCRATCH}/echo.script OUTPUT_VARIABLE out
                ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "installed\n")
  message(FATAL_ERROR "the installed program: ${rc}\n${out}\n${err}")
endif()
foreach(f ${apps} ${metainfo} ${mime} ${icons}/scalable/apps/zelmora.svg)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# Each PNG is the size of the folder it is in (width and height from the IHDR chunk).
foreach(size 48 128)
  set(png ${icons}/${size}x${size}/apps/zelmora.png)
  if(NOT EXISTS ${png})
    message(FATAL_ERROR "not installed: ${png}")
  endif()
  file(READ ${png} head LIMIT 24 HEX)
  math(EXPR want "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING ${want} 2 -1 want)
  string(LENGTH ${want} len)
  while(len LESS 8)
    string(PREPEND want 0)
    string(LENGTH ${want} len)
  endwhile()
  if(NOT head STREQUAL "89504e470d0a1a0a0000000d49484452${want}${want}")
    message(FATAL_ERROR "${png} is not a ${size} x ${size} PNG: ${head}")
  endif()
endforeach()

file(STRINGS ${apps} entry)
foreach(line "Name=Zelmora" "Exec=zelmora %f" "Icon=zelmora"
             "MimeType=application/x-zelmora-board;application/x-ipc-d-356;")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "${apps} has no line ${line}")
  endif()
endforeach()

set(missing)
foreach(tool desktop-file-validate appstreamcli update-mime-database)
  find_program(${tool}_path ${tool})
  if(NOT ${tool}_path)
    list(APPEND missing ${tool})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed: ${missing} (scripts/setup.sh installs them)")
endif()

execute_process(COMMAND ${desktop-file-validate_path} ${apps} OUTPUT_VARIABLE out
                ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate ${apps}: ${rc}\n${out}")
endif()
execute_process(COMMAND ${appstreamcli_path} validate --no-net ${metainfo} OUTPUT_VARIABLE out
                ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate --no-net ${metainfo}: ${rc}\n${out}")
endif()
# As a desktop would with the prefix among its data folders.
set(ENV{XDG_DATA_DIRS} ${prefix}/share)
execute_process(COMMAND ${update-mime-database_path} ${prefix}/share/mime OUTPUT_VARIABLE out
                ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "update-mime-database: ${rc}\n${out}")
endif()
file(STRINGS ${prefix}/share/mime/globs2 globs)
foreach(glob "10:application/x-zelmora-board:*.brd" "10:application/x-ipc-d-356:*.ipc"
             "10:application/x-ipc-d-356:*.d356" "10:application/x-ipc-d-356:*.356"
             "10:application/x-ipc-d-356:*.net")
  if(NOT glob IN_LIST globs)
    message(FATAL_ERROR "the board types' glob ${glob} is not in the MIME database: ${globs}")
  endif()
endforeach()
