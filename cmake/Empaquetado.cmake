# What a package holds, and the two packages CPack makes from it:
#   cmake --build --preset rel --target package
# The .deb installs under /usr and takes Qt and the other libraries from Debian's packages; the
# .tar.gz is the same tree without a prefix, unpacked whole into one version folder of a per-user
# install (bin/tavia, share/tavia/version, the desktop entry, the icon and the fonts' licences).
install(TARGETS tavia RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/assets/escritorio/tavia.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/escritorio/tavia.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/assets/fonts/OFL-Manrope.txt ${PROJECT_SOURCE_DIR}/assets/fonts/OFL-SpaceMono.txt
  DESTINATION share/doc/tavia)
# A per-user install reads the version it runs from this file, so a package's version is the one
# its version folder and the update feed name.
file(WRITE ${CMAKE_BINARY_DIR}/version "${PROJECT_VERSION}\n")
install(FILES ${CMAKE_BINARY_DIR}/version DESTINATION share/tavia)

set(CPACK_PACKAGE_NAME tavia)
set(CPACK_PACKAGE_VENDOR TavIA)
set(CPACK_PACKAGE_CONTACT TavIA)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Investigación jurídica del Ecuador con asistente de IA")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The linked libraries come from dpkg-shlibdeps; what is loaded at run time without a link is named
# here: the platform plugins, Qt's Spanish texts and the reading-aloud backend.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, qt6-speech-speechd-plugin")
include(CPack)
