# What a package holds, and the two packages CPack makes from it (only in a release build, preset
# entrega: cmake --build --preset entrega). The .deb installs under /usr and takes Qt and the other
# libraries from Debian's packages; the .tar.gz is the same tree without a prefix, unpacked whole
# into one version folder of a per-user install (bin/tavia, share/tavia/version, the desktop entry,
# the icon, the copyright, the changelog and the fonts' licences).
set(TAVIA_MANTENEDOR "" CACHE STRING "Quien mantiene los paquetes, con su correo: «Nombre <correo>»")
if(NOT TAVIA_MANTENEDOR MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "Una entrega necesita quien mantiene sus paquetes, con su correo: "
    "-DTAVIA_MANTENEDOR=\"Nombre <correo@dominio>\" (va en el paquete y en su changelog).")
endif()

install(TARGETS tavia RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/assets/escritorio/tavia.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/escritorio/tavia.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/assets/fonts/OFL-Manrope.txt ${PROJECT_SOURCE_DIR}/assets/fonts/OFL-SpaceMono.txt
  DESTINATION share/doc/tavia)
# A per-user install reads the version it runs from this file, so a package's version is the one
# its version folder and the update feed name.
file(WRITE ${CMAKE_BINARY_DIR}/version "${PROJECT_VERSION}\n")
install(FILES ${CMAKE_BINARY_DIR}/version DESTINATION share/tavia)

# The copyright file in Debian's machine-readable form: the program's own terms and the fonts' OFL,
# whose text is cut from the licence files the set-up script lays into assets/fonts/ (each begins
# with its copyright line).
function(tavia_copyright_de archivo salida)
  file(STRINGS ${archivo} primera LIMIT_COUNT 1)
  string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" primera "${primera}")
  set(${salida} "${primera}" PARENT_SCOPE)
endfunction()
tavia_copyright_de(${PROJECT_SOURCE_DIR}/assets/fonts/OFL-Manrope.txt COPYRIGHT_MANROPE)
tavia_copyright_de(${PROJECT_SOURCE_DIR}/assets/fonts/OFL-SpaceMono.txt COPYRIGHT_SPACE_MONO)
file(READ ${PROJECT_SOURCE_DIR}/assets/fonts/OFL-Manrope.txt TEXTO_OFL)
# Without its copyright line (CMake's "^" would match at every line of a REGEX REPLACE).
string(FIND "${TEXTO_OFL}" "\n" fin)
math(EXPR fin "${fin} + 1")
string(SUBSTRING "${TEXTO_OFL}" ${fin} -1 TEXTO_OFL)
string(REGEX REPLACE "[ \t\r]+\n" "\n" TEXTO_OFL "${TEXTO_OFL}")
string(STRIP "${TEXTO_OFL}" TEXTO_OFL)
# Every line indented by one blank, an empty one written ".".
while(TEXTO_OFL MATCHES "\n\n")
  string(REPLACE "\n\n" "\n.\n" TEXTO_OFL "${TEXTO_OFL}")
endwhile()
string(REPLACE "\n" "\n " TEXTO_OFL " ${TEXTO_OFL}")
configure_file(${PROJECT_SOURCE_DIR}/assets/debian/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)

# The changelog, gzipped as Debian's policy asks (maximum compression, no time stamp). Its latest
# entry must be this version's.
file(STRINGS ${PROJECT_SOURCE_DIR}/assets/debian/changelog entrada LIMIT_COUNT 1)
if(NOT entrada MATCHES "^tavia \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "assets/debian/changelog no empieza por la entrada de la versión ${PROJECT_VERSION}: "
    "añádala antes de entregar")
endif()
configure_file(${PROJECT_SOURCE_DIR}/assets/debian/changelog ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
execute_process(COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/doc/changelog OUTPUT_FILE ${CMAKE_BINARY_DIR}/doc/changelog.gz
  RESULT_VARIABLE fallo)
if(fallo)
  message(FATAL_ERROR "No se pudo comprimir el changelog con gzip")
endif()
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION share/doc/tavia)

set(CPACK_PACKAGE_NAME tavia)
set(CPACK_PACKAGE_VENDOR TavIA)
set(CPACK_PACKAGE_CONTACT "${TAVIA_MANTENEDOR}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVIA_MANTENEDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "investigación jurídica del Ecuador con asistente de IA")
# The synopsis is the summary above; this is the extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Cliente de escritorio de TavIA, el servicio de investigación jurídica:
un asistente de IA que responde en un chat y cita sentencias y normas, el
compendio de jurisprudencia con la ficha de cada resolución, la normativa
con sus artículos y redacciones anteriores, el Radar de causas y la
Jurimetría de los tribunales, en una sola ventana. Todos los datos viven en
el servicio; el programa guarda solo los datos de acceso, en el almacén de
credenciales del sistema, y sus preferencias.")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The linked libraries come from dpkg-shlibdeps; what is loaded at run time without a link is named
# here: the platform plugins, Qt's Spanish texts and the reading-aloud backend. Reading aloud needs
# the speech service with a Spanish voice, which a desktop may do without.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, qt6-speech-speechd-plugin")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "speech-dispatcher, speech-dispatcher-espeak-ng")
include(CPack)
