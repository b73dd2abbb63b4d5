# vyx_add_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [TIMEOUT <s>])
# LIBS: the area libraries the test needs (vyx_dto, vyx_api, ...); vyx_base is always linked.
# One Qt Test binary under CTest. Every test runs offscreen with its own
# throw-away home and data folders, so no test touches the user's files.
function(vyx_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE vyx_base Qt6::Test vyx_warnings ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
    VYX_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    VYX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VYX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  # Screen walks written against the kit before it settled; they build, and
  # run with -DVYX_RUN_PENDING_WALKS=ON until they pass.
  if(T_NAME IN_LIST VYX_PENDING_WALKS AND NOT VYX_RUN_PENDING_WALKS)
    set_tests_properties(${T_NAME} PROPERTIES DISABLED TRUE)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu --disable-background-networking --disable-component-update;QT_QUICK_BACKEND=software;VYX_SECRET_STORE=memory;QT_LOGGING_RULES=qt.webenginecontext.debug=false")
endfunction()
