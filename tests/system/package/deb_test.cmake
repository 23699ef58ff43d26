# Builds the Debian package from the build, checks its control fields and lintian's verdict (no
# error, no warning), unpacks it into a scratch root, checks its documentation (the manual page
# in step with --help, the changelog's and the metainfo's version) and runs the unpacked program
# on the example board: it must print and draw exactly what the program in the build does.
#   cmake -DBUILD=<build dir> -DCPACK=<cpack> -DSCRATCH=<scratch dir> -DZELMORA=<built program>
#         -DEXAMPLE=<example board> -DVERSION=<project version> -P deb_test.cmake
cmake_minimum_required(VERSION 3.25)
# cpack's dpkg-shlibdeps step needs file to tell the binaries; scripts/setup.sh installs them all.
foreach(tool dpkg-deb dpkg-shlibdeps file lintian man dpkg-parsechangelog)
  find_program(${tool}_path ${tool})
  if(NOT ${tool}_path)
    message(FATAL_ERROR "${tool} is not installed (scripts/setup.sh installs it)")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

include(${CMAKE_CURRENT_LIST_DIR}/builddeb.cmake)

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
# Worked out from the binary (the Qt libraries, print support among them, and libcrypto's
# libssl3 for the files' hashes), and the pictures' fonts named.
string(REGEX REPLACE " \\([^)]*\\)" "" names "${depends}")
string(REPLACE ", " ";" names "${names}")
foreach(dep libqt6widgets6 libqt6gui6 libqt6printsupport6 libssl3 libstdc++6 libc6
            fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra)
  if(NOT dep IN_LIST names)
    message(FATAL_ERROR "Depends lacks ${dep}: ${depends}")
  endif()
endforeach()

# Debian's own checks of the package: the information tags (I:) and notes may stay.
execute_process(COMMAND ${lintian_path} --no-tag-display-limit ${debs} OUTPUT_VARIABLE out
                ERROR_VARIABLE err RESULT_VARIABLE rc)
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" complaints "${out}")
if(complaints OR NOT rc EQUAL 0)
  message(FATAL_ERROR "lintian ${debs}: ${rc}\n${out}${err}")
endif()

set(root ${SCRATCH}/root)
execute_process(COMMAND ${dpkg-deb_path} -x ${debs} ${root} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x: ${rc}")
endif()
foreach(f usr/bin/zelmora usr/share/applications/org.zelmora.Zelmora.desktop
          usr/share/metainfo/org.zelmora.Zelmora.metainfo.xml usr/share/mime/packages/zelmora.xml
          usr/share/icons/hicolor/scalable/apps/zelmora.svg usr/share/man/man1/zelmora.1.gz
          usr/share/doc/zelmora/copyright usr/share/doc/zelmora/changelog.gz
          usr/share/doc/zelmora/README.md usr/share/doc/zelmora/scripting.md
          usr/share/doc/zelmora/examples/fixture-demo/demo.brd
          usr/share/doc/zelmora/examples/fixture-demo/jet.CON)
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "not in the package: /${f}")
  endif()
endforeach()

# The versions the changelog and the metainfo's latest release name are the package's.
execute_process(COMMAND ${dpkg-parsechangelog_path} -l ${root}/usr/share/doc/zelmora/changelog.gz
                        -S Version OUTPUT_VARIABLE logged OUTPUT_STRIP_TRAILING_WHITESPACE)
file(READ ${root}/usr/share/metainfo/org.zelmora.Zelmora.metainfo.xml metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\"" release "${metainfo}")
if(NOT logged STREQUAL VERSION OR NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "version ${VERSION}; the changelog's ${logged}, the metainfo's ${release}")
endif()

# The manual page says what --help says: each usage line, paragraph and option of the help (its
# words, however the page wraps them) is on the page, and they name the same options.
execute_process(COMMAND ${root}/usr/bin/zelmora --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C MANWIDTH=200 ${man_path} -l
                        ${root}/usr/share/man/man1/zelmora.1.gz
                OUTPUT_VARIABLE page ERROR_VARIABLE err RESULT_VARIABLE man_rc)
if(NOT rc EQUAL 0 OR NOT man_rc EQUAL 0)
  message(FATAL_ERROR "zelmora --help: ${rc}; man -l zelmora.1.gz: ${man_rc}\n${err}")
endif()
function(words text var)
  string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
  string(STRIP "${text}" text)
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
words("${page}" page_words)
# The help's pieces: a usage line, an option with its continuation lines, or a paragraph.
string(REGEX REPLACE "\n\n+" "\n\n" help_text "${help}")
string(REGEX REPLACE "(^|\n)Usage: " "\\1" help_text "${help_text}")
string(REGEX REPLACE "(^|\n)Options:\n" "\\1" help_text "${help_text}")
string(REGEX REPLACE "\n( +zelmora |  -)" "\n\n\\1" help_text "${help_text}")
string(REPLACE "\n\n" ";" pieces "${help_text}")
foreach(piece IN LISTS pieces)
  words("${piece}" piece)
  string(FIND "${page_words}" "${piece}" at)
  if(NOT piece STREQUAL "" AND at LESS 0)
    message(FATAL_ERROR "the manual page lacks what --help says:\n${piece}\npage:\n${page}")
  endif()
endforeach()
string(REGEX MATCHALL "--[a-z]+" help_options "${help}")
string(REGEX MATCHALL "--[a-z]+" page_options "${page}")
list(REMOVE_DUPLICATES help_options)
list(REMOVE_DUPLICATES page_options)
list(SORT help_options)
list(SORT page_options)
if(NOT help_options STREQUAL page_options)
  message(FATAL_ERROR "--help names ${help_options}, the manual page ${page_options}")
endif()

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
