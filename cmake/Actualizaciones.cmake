# The key that checks every update: the public half of an Ed25519 key pair, built into the program.
# Nothing at run time can change it; a build without one never updates itself, nor asks the feed.
set(TAVIA_CLAVE_DE_ACTUALIZACIONES "" CACHE STRING
  "Clave pública Ed25519 que firma las actualizaciones: sus 32 bytes en hexadecimal")
# Builds that run the tests trust a key of their own, made once per build folder; its private half
# stays in that folder, for the tests to sign with, and is never part of the sources.
option(TAVIA_CLAVE_DE_PRUEBA "Sin clave dada, generar una clave de prueba en la carpeta de compilación" OFF)

# The 64 hexadecimal digits of the public key in the DER file `der` (its last 32 bytes).
function(tavia_clave_de_der der salida)
  file(READ ${der} hex HEX)
  string(LENGTH "${hex}" largo)
  math(EXPR desde "${largo} - 64")
  string(SUBSTRING "${hex}" ${desde} 64 clave)
  set(${salida} ${clave} PARENT_SCOPE)
endfunction()

# What ships carries the release key: never a test key, never none.
if(TAVIA_ENTREGA)
  if(TAVIA_CLAVE_DE_PRUEBA)
    message(FATAL_ERROR "Una entrega no lleva una clave de prueba: configure con TAVIA_CLAVE_DE_PRUEBA=OFF "
      "(el preset entrega) y la clave de las entregas en TAVIA_CLAVE_DE_ACTUALIZACIONES.")
  endif()
  if(TAVIA_CLAVE_DE_ACTUALIZACIONES STREQUAL "")
    message(FATAL_ERROR "Una entrega necesita la clave pública que verifica las actualizaciones: "
      "cmake --preset entrega -DTAVIA_CLAVE_DE_ACTUALIZACIONES=<sus 64 cifras hexadecimales> "
      "(«Instalar» en README.md dice cómo sacarla de la clave privada).")
  endif()
  # Test keys are made in a build folder's clave_de_prueba/; one copied from there is refused.
  file(GLOB claves_de_prueba ${PROJECT_SOURCE_DIR}/build/*/clave_de_prueba/publica.der
    ${CMAKE_BINARY_DIR}/clave_de_prueba/publica.der)
  string(TOLOWER "${TAVIA_CLAVE_DE_ACTUALIZACIONES}" dada)
  foreach(der IN LISTS claves_de_prueba)
    tavia_clave_de_der(${der} de_prueba)
    if(dada STREQUAL de_prueba)
      get_filename_component(carpeta ${der} DIRECTORY)
      message(FATAL_ERROR "TAVIA_CLAVE_DE_ACTUALIZACIONES es la clave de prueba generada en ${carpeta}: "
        "su mitad privada está en esa carpeta, al alcance de quien la vea. Una entrega lleva la clave "
        "de las entregas, cuya mitad privada solo firma los anuncios del canal.")
    endif()
  endforeach()
endif()

set(TAVIA_CLAVE_EN_USO "${TAVIA_CLAVE_DE_ACTUALIZACIONES}")
set(TAVIA_CLAVE_PRIVADA_DE_PRUEBA "")
if(TAVIA_CLAVE_EN_USO STREQUAL "" AND TAVIA_CLAVE_DE_PRUEBA)
  set(carpeta ${CMAKE_BINARY_DIR}/clave_de_prueba)
  if(NOT EXISTS ${carpeta}/privada.pem)
    file(MAKE_DIRECTORY ${carpeta})
    execute_process(COMMAND openssl genpkey -algorithm ed25519 -out ${carpeta}/privada.pem
      RESULT_VARIABLE fallo ERROR_VARIABLE salida)
    if(fallo)
      message(FATAL_ERROR "No se pudo generar la clave de prueba de las actualizaciones: ${salida}")
    endif()
  endif()
  execute_process(COMMAND openssl pkey -in ${carpeta}/privada.pem -pubout -outform DER
    -out ${carpeta}/publica.der RESULT_VARIABLE fallo ERROR_VARIABLE salida)
  if(fallo)
    message(FATAL_ERROR "No se pudo leer la clave de prueba de las actualizaciones: ${salida}")
  endif()
  tavia_clave_de_der(${carpeta}/publica.der TAVIA_CLAVE_EN_USO)
  set(TAVIA_CLAVE_PRIVADA_DE_PRUEBA ${carpeta}/privada.pem)
endif()

if(NOT TAVIA_CLAVE_EN_USO STREQUAL "" AND NOT TAVIA_CLAVE_EN_USO MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "TAVIA_CLAVE_DE_ACTUALIZACIONES debe ser hexadecimal (64 cifras)")
endif()
string(LENGTH "${TAVIA_CLAVE_EN_USO}" largo)
if(NOT largo EQUAL 0 AND NOT largo EQUAL 64)
  message(FATAL_ERROR "TAVIA_CLAVE_DE_ACTUALIZACIONES debe tener 64 cifras hexadecimales")
endif()
if(largo EQUAL 0)
  message(STATUS "Sin clave de actualizaciones: este programa no se actualizará solo")
endif()
