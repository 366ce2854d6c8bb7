# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program: a windowed program (no console of its own) with the program's icon, and an
# install folder that holds it, its modules and everything they load, which
# scripts/windows/package.sh zips and wraps in the installer.

enable_language(RC)
set_target_properties(pellory PROPERTIES WIN32_EXECUTABLE ON)
# The icon the Start menu, the task bar and Explorer show, drawn by artgen.
set(PELLORY_WINDOWS_ICON ${PELLORY_RESOURCE_DIR}/1068.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/pellory.rc.in ${CMAKE_BINARY_DIR}/packaging/pellory.rc @ONLY)
target_sources(pellory PRIVATE ${CMAKE_BINARY_DIR}/packaging/pellory.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/packaging/pellory.rc PROPERTIES
                            OBJECT_DEPENDS ${PELLORY_WINDOWS_ICON})
add_custom_target(pellory_windows_icon DEPENDS ${PELLORY_WINDOWS_ICON})
add_dependencies(pellory pellory_windows_icon)

install(TARGETS pellory RUNTIME DESTINATION .)
# The modules install beside it by their own rules (PELLORY_MODULE_INSTALL_DIR).
install(FILES ${PELLORY_WINDOWS_ICON} DESTINATION . RENAME pellory.ico)
install(FILES LICENSE README.md CHANGELOG.md DESTINATION .)
