# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install` and by CPack: writes a file that names where the program lands, with the
# prefix of this install (not the one configured), and installs it, gzipped where asked.
#   in: PELLORY_TEMPLATE, PELLORY_OUTPUT (a path in the build tree), PELLORY_DESTINATION (below
#   the prefix), PELLORY_PROGRAM_DIR (the program's folder below the prefix), PELLORY_GZIP
set(PELLORY_PROGRAM "${CMAKE_INSTALL_PREFIX}/${PELLORY_PROGRAM_DIR}/pellory")
configure_file("${PELLORY_TEMPLATE}" "${PELLORY_OUTPUT}" @ONLY)
set(installed "${PELLORY_OUTPUT}")
if(PELLORY_GZIP)
  # Debian's way: best compression, no name or time stamp in the header.
  execute_process(COMMAND gzip -9nf "${PELLORY_OUTPUT}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${PELLORY_OUTPUT}: ${status}")
  endif()
  set(installed "${PELLORY_OUTPUT}.gz")
endif()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${PELLORY_DESTINATION}" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES "${installed}")
