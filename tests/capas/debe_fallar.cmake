# Builds OBJETIVO in the build folder DIR and passes only when the compiler could not find a
# widget header: an objects' library must not see them.
# The compiler speaks English whatever the machine's language, so that its message can be found.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C LANGUAGE=
                        ${CMAKE_COMMAND} --build ${DIR} --target ${OBJETIVO}
                RESULT_VARIABLE resultado OUTPUT_VARIABLE salida ERROR_VARIABLE errores)
if(resultado EQUAL 0)
  message(FATAL_ERROR "${OBJETIVO} compiló: una biblioteca de objetos ve los encabezados de Qt Widgets")
endif()
string(FIND "${salida}${errores}" "QWidget: No such file" posicion)
if(posicion EQUAL -1)
  message(FATAL_ERROR "${OBJETIVO} falló por otra causa:\n${salida}${errores}")
endif()
