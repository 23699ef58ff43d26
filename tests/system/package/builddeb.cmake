# Included by the package tests: builds the Debian package of the build in BUILD with CPACK into
# SCRATCH/out and sets `debs` to the one package made.
execute_process(COMMAND ${CPACK} -G DEB -B ${SCRATCH}/out --config ${BUILD}/CPackConfig.cmake
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
file(GLOB debs ${SCRATCH}/out/zelmora_*.deb)
list(LENGTH debs n)
if(NOT rc EQUAL 0 OR NOT n EQUAL 1)
  message(FATAL_ERROR "cpack -G DEB: ${rc}, packages: ${debs}\n${out}")
endif()
