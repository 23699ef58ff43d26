# Builds the Debian package from the build, checks its control fields, unpacks it into a scratch
# root and runs the unpacked program on the example board: it must print and draw exactly what
# the program in the build does.
#   cmake -DBUILD=<build dir> -DCPACK=<cpack> -DSCRATCH=<scratch dir> -DZELMORA=<built program>
#         -DEXAMPLE=<example board> -DVERSION=<project version> -P deb_test.cmake
cmake_minimum_required(VERSION 3.25)
# cpack's dpkg-shlibdeps step needs file to tell the binaries; scripts/setup.sh installs them all.
foreach(tool dpkg-deb dpkg-shlibdeps file)
  find_program(${tool}_path ${tool})
  if(NOT ${tool}_path)
    message(FATAL_ERROR "${tool} is not installed (scripts/setup.sh installs it)")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

execute_process(COMMAND ${CPACK} -G DEB -B ${SCRATCH}/out --config ${BUILD}/CPackConfig.cmake
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
file(GLOB debs ${SCRATCH}/out/zelmora_*.deb)
list(LENGTH debs n)
if(NOT rc EQUAL 0 OR NOT n EQUAL 1)
  message(FATAL_ERROR "cpack -G DEB: ${rc}, packages: ${debs}\n${out}")
endif()

# The control fields a user's apt depends on.
function(field name var)
  execute_process(COMMAND ${dpkg-deb_path} -f ${debs} ${name} OUTPUT_VARIABLE v
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -f ${debs} ${name}: ${rc}")
  endif()
  set(${var} "${v}" PARENT_SCOPE)
endfunction()
field(Package package)
field(Version version)
field(Depends depends)
if(NOT package STREQUAL "zelmora" OR NOT version STREQUAL VERSION)
  message(FATAL_ERROR "package ${package} ${version}, expected zelmora ${VERSION}")
endif()
# Worked out from the binary (the Qt libraries), and the pictures' fonts named.
string(REGEX REPLACE " \\([^)]*\\)" "" names "${depends}")
string(REPLACE ", " ";" names "${names}")
foreach(dep libqt6widgets6 libqt6gui6 libstdc++6 libc6 fonts-liberation2 fonts-dejavu-core
            fonts-dejavu-extra)
  if(NOT dep IN_LIST names)
    message(FATAL_ERROR "Depends lacks ${dep}: ${depends}")
  endif()
endforeach()

set(root ${SCRATCH}/root)
execute_process(COMMAND ${dpkg-deb_path} -x ${debs} ${root} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x: ${rc}")
endif()
foreach(f usr/bin/zelmora usr/share/applications/org.zelmora.Zelmora.desktop
          usr/share/metainfo/org.zelmora.Zelmora.metainfo.xml usr/share/mime/packages/zelmora.xml
          usr/share/icons/hicolor/scalable/apps/zelmora.svg)
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "not in the package: /${f}")
  endif()
endforeach()

# The same session through both programs; the shots go to each its own folder.
foreach(who unpacked built)
  file(MAKE_DIRECTORY ${SCRATCH}/${who})
  file(WRITE ${SCRATCH}/${who}/session.script
       "open ${EXAMPLE}\nstate\nshot Image1 ${SCRATCH}/${who}/top.png\n"
       "shot Image2 ${SCRATCH}/${who}/bottom.png\n")
endforeach()
set(program_unpacked ${root}/usr/bin/zelmora)
set(program_built ${ZELMORA})
foreach(who unpacked built)
  execute_process(COMMAND ${program_${who}} --script ${SCRATCH}/${who}/session.script
                  OUTPUT_VARIABLE out_${who} ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${program_${who}} --script: ${rc}\n${out_${who}}\n${err}")
  endif()
endforeach()
if(NOT out_unpacked MATCHES "^state {[^\n]*\"Image1Visible\": true, \"Image2Visible\": true")
  message(FATAL_ERROR "the unpacked program did not show the example board:\n${out_unpacked}")
endif()
if(NOT out_unpacked STREQUAL out_built)
  message(FATAL_ERROR "the unpacked program printed\n${out_unpacked}\nthe built one\n${out_built}")
endif()
foreach(png top bottom)
  file(SHA256 ${SCRATCH}/unpacked/${png}.png a)
  file(SHA256 ${SCRATCH}/built/${png}.png b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "the unpacked program drew ${png}.png differently from the built one")
  endif()
endforeach()
