# Passes when every file of the code's folders that reaches for test support (GoogleTest, Qt's
# test helpers, tests/support) is named as a test (`*_test.cpp`, `*_test.h`): the build leaves
# those out of the libraries, and a reader and the tools take them for what they are.
set(faltas "")
foreach(carpeta ${CARPETAS})
  file(GLOB_RECURSE fuentes ${RAIZ}/${carpeta}/*.cpp ${RAIZ}/${carpeta}/*.h)
  list(FILTER fuentes EXCLUDE REGEX "_test\\.(cpp|h)$")
  foreach(f ${fuentes})
    file(STRINGS ${f} lineas REGEX "#include [<\"](gtest/|gmock/|QTest|QSignalSpy|support/)")
    if(lineas)
      string(APPEND faltas "${f}\n")
    endif()
  endforeach()
endforeach()
if(faltas)
  message(FATAL_ERROR "Archivos de prueba sin nombre de prueba:\n${faltas}")
endif()
