# SPDX-License-Identifier: Apache-2.0
# Run by cpack on the staged files, before they are packed: the programs lose
# their symbols and the sections nobody reads at run time (.comment, the
# compiler's version; .note), as Debian's own package builds strip them.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
if(NOT programs)
  message(FATAL_ERROR "no programs staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
endif()
foreach(program ${programs})
  execute_process(COMMAND "${CPACK_ROVA_STRIP}" --remove-section=.comment --remove-section=.note
                          "${program}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip failed on ${program}")
  endif()
endforeach()
