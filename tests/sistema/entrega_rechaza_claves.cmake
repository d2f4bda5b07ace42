# A release build (TAVIA_ENTREGA) refuses to configure with a key that is not the release key: a
# test key copied from a build folder, one generated at configure time, or none. Each case is
# configured in a scratch folder and must stop with its own message.
#   cmake -DFUENTES=<raíz> -DCARPETA=<carpeta de trabajo> -DCLAVE_DE_PRUEBA=<hex> -P entrega_rechaza_claves.cmake
set(casos
  "clave copiada|-DTAVIA_CLAVE_DE_ACTUALIZACIONES=${CLAVE_DE_PRUEBA}|es la clave de prueba generada en"
  "clave generada|-DTAVIA_CLAVE_DE_PRUEBA=ON|no lleva una clave de prueba"
  "sin clave|-DTAVIA_CLAVE_DE_ACTUALIZACIONES=|necesita la clave pública")
set(fallos 0)
foreach(caso IN LISTS casos)
  string(REPLACE "|" ";" partes "${caso}")
  list(GET partes 0 nombre)
  list(GET partes 1 opcion)
  list(GET partes 2 esperado)
  file(REMOVE_RECURSE ${CARPETA})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${FUENTES} -B ${CARPETA} -G Ninja -DTAVIA_ENTREGA=ON
      "-DTAVIA_MANTENEDOR=Pruebas <pruebas@example.com>" ${opcion}
    RESULT_VARIABLE resultado OUTPUT_VARIABLE salida ERROR_VARIABLE salida)
  string(REGEX REPLACE "\n *" " " salida "${salida}")
  if(resultado EQUAL 0)
    message(SEND_ERROR "${nombre}: la entrega se configuró")
    set(fallos 1)
  elseif(NOT salida MATCHES "${esperado}")
    message(SEND_ERROR "${nombre}: se detuvo sin decir «${esperado}»:\n${salida}")
    set(fallos 1)
  else()
    message(STATUS "${nombre}: rechazada")
  endif()
endforeach()
file(REMOVE_RECURSE ${CARPETA})
