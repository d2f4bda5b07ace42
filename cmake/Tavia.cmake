# The sanitizer builds (what the test command and CI make) link the program's layers as shared
# libraries: about ninety test programs use them, and each held its own instrumented copy of every
# layer it links, some 90 MB apiece. The program itself, the release and the fuzz builds keep
# them static.
if(TAVIA_SANITIZERS)
  set(TAVIA_TIPO_DE_BIBLIOTECA SHARED)
else()
  set(TAVIA_TIPO_DE_BIBLIOTECA STATIC)
endif()

# Shared compile settings for every target of the project.
function(tavia_opciones objetivo)
  target_compile_definitions(${objetivo} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
    QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
  target_compile_options(${objetivo} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(TAVIA_WERROR)
    target_compile_options(${objetivo} PRIVATE -Werror)
  endif()
  if(TAVIA_SANITIZERS)
    # AddressSanitizer (with LeakSanitizer) and UBSan; an undefined-behaviour finding ends the
    # process instead of printing and going on, so that it fails its test. Line tables are all the
    # reports need; full debug information would only make the build and its links slower. This is
    # the build CI makes, with every target, so its links go through gold, which takes about half
    # the time of the default linker on these executables. Their line tables are compressed.
    target_compile_options(${objetivo} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer -g1 -gz)
    target_link_options(${objetivo} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fuse-ld=gold -Wl,--compress-debug-sections=zlib)
  endif()
  if(TAVIA_FUZZ)
    # Coverage for libFuzzer on every layer, with the same sanitizers. Clang 14 cannot assemble the
    # function-type check (part of "undefined") for some of this code ("Cannot represent a
    # difference across sections"), so that one check stays off.
    target_compile_options(${objetivo} PRIVATE -O1 -fsanitize=fuzzer-no-link,address,undefined
      -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${objetivo} PRIVATE -fsanitize=address,undefined -fno-sanitize=function
      -fno-sanitize-recover=undefined)
  endif()
endfunction()

# Precompiled Qt headers: built once in tavia_pch_base and reused by every target.
set(TAVIA_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QDateTime>
  <QtCore/QByteArray> <QtCore/QTimer> <QtCore/QPointer> <QtCore/QUrl> <QtNetwork/QNetworkReply>
  <QtGui/QPainter> <QtWidgets/QWidget>
  <boost/json.hpp> <qcoro6/qcoro/qcorotask.h> <optional> <memory> <functional> <vector>)

function(tavia_pch_base)
  file(WRITE ${CMAKE_BINARY_DIR}/tavia_pch_base.cpp "// precompiled header holder\n")
  add_library(tavia_pch_base STATIC ${CMAKE_BINARY_DIR}/tavia_pch_base.cpp)
  tavia_opciones(tavia_pch_base)
  target_link_libraries(tavia_pch_base PUBLIC Qt6::Core Qt6::Network Qt6::Gui Qt6::Widgets
    Boost::json QCoro6::Core)
  target_precompile_headers(tavia_pch_base PRIVATE ${TAVIA_PCH_HEADERS})

endfunction()

# Targets with Qt Gui and Widgets reuse the shared header; libraries below them build their own.
function(tavia_pch objetivo)
  target_precompile_headers(${objetivo} REUSE_FROM tavia_pch_base)
endfunction()

function(tavia_pch_nucleo objetivo)
  target_precompile_headers(${objetivo} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QDateTime> <QtCore/QByteArray>
    <QtCore/QUrl> <boost/json.hpp> <qcoro6/qcoro/qcorotask.h> <optional> <memory> <functional>)
endfunction()

# One QtTest executable, run by CTest headless.
function(tavia_prueba nombre)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${nombre} ${P_SOURCES})
  tavia_opciones(${nombre})
  target_link_libraries(${nombre} PRIVATE Qt6::Test Qt6::Gui Qt6::Widgets ${P_LIBS})
  # QtTest defines each test's own folders as macros, which a shared header cannot match; the
  # tests share the program's header instead.
  target_precompile_headers(${nombre} REUSE_FROM tavia_pch_base)
  add_test(NAME ${nombre} COMMAND ${nombre})
  # QtTest's own watchdog would end a test function after 5 minutes, which a long walk over the
  # fake service can take on a loaded machine: the limit that counts is CTest's, below.
  set(entorno QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96 LANG=C.UTF-8 TZ=America/Guayaquil
    QTEST_FUNCTION_TIMEOUT=900000)
  if(TAVIA_SANITIZERS)
    list(APPEND entorno ASAN_OPTIONS=detect_leaks=1
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
      LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0)
  endif()
  # A whole test program may take eight times as long with every core busy as on a quiet machine.
  set_tests_properties(${nombre} PROPERTIES ENVIRONMENT "${entorno}" TIMEOUT 900)
endfunction()

# One layer of the program: every source under src/<carpeta>, which is also its include root.
# NUCLEO layers have no Qt Gui on their path, so they build a header cache of their own.
function(tavia_capa nombre carpeta)
  cmake_parse_arguments(C "NUCLEO" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE fuentes CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${carpeta}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/${carpeta}/*.h)
  add_library(${nombre} ${TAVIA_TIPO_DE_BIBLIOTECA} ${fuentes})
  tavia_opciones(${nombre})
  if(C_NUCLEO)
    tavia_pch_nucleo(${nombre})
  else()
    tavia_pch(${nombre})
  endif()
  target_include_directories(${nombre} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${carpeta})
  target_link_libraries(${nombre} PUBLIC ${C_LIBS})
endfunction()
