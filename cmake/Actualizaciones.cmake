# The key that checks every update: the public half of an Ed25519 key pair, built into the program.
# Nothing at run time can change it; a build without one never updates itself.
set(TAVIA_CLAVE_DE_ACTUALIZACIONES "" CACHE STRING
  "Clave pública Ed25519 que firma las actualizaciones: sus 32 bytes en hexadecimal")
# Builds that run the tests trust a key of their own, made once per build folder; its private half
# stays in that folder, for the tests to sign with, and is never part of the sources.
option(TAVIA_CLAVE_DE_PRUEBA "Sin clave dada, generar una clave de prueba en la carpeta de compilación" OFF)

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
  # The DER form ends with the 32 bytes of the key itself.
  file(READ ${carpeta}/publica.der der HEX)
  string(LENGTH "${der}" largo)
  math(EXPR desde "${largo} - 64")
  string(SUBSTRING "${der}" ${desde} 64 TAVIA_CLAVE_EN_USO)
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
