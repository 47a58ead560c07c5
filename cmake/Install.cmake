# Install rules and the Debian package: the binary, its data (the UI font), a launcher entry and
# an icon drawn at build time by packaging/make_icon.py. `cpack -G DEB` in the build folder makes
# the package; its dependencies come from dpkg-shlibdeps.
include(GNUInstallDirs)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TARPETH_ICON ${PROJECT_BINARY_DIR}/packaging/tarpeth.png)
add_custom_command(OUTPUT ${TARPETH_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/make_icon.py ${TARPETH_ICON} 256
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/make_icon.py
  COMMENT "Drawing the launcher icon")
add_custom_target(tarpeth_icon ALL DEPENDS ${TARPETH_ICON})

install(TARGETS tarpeth RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The runner hands a windowed run to the player beside it.
if(TARGET tarpeth-player)
  install(TARGETS tarpeth-player RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES assets/fonts/DejaVuSans.ttf assets/fonts/DejaVuSans-Bold.ttf assets/fonts/LICENSE
  DESTINATION ${CMAKE_INSTALL_DATADIR}/tarpeth/fonts)
install(FILES packaging/tarpeth.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TARPETH_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_PACKAGE_NAME tarpeth)
set(CPACK_PACKAGE_VENDOR "Tarpeth")
set(CPACK_PACKAGE_CONTACT "Tarpeth maintainers <maintainers@tarpeth.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY tarpeth)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time on the first download, so the shared-library scan does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85)")
set(CPACK_STRIP_FILES ON)
include(CPack)
