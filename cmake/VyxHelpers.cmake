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
  vyx_use_pch(${T_NAME} core)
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

# vyx_screen_uri_name(<out> <dir>): the screen folder's name as its module URI
# and plugin class spell it ("tvchannels" -> "Tvchannels").
function(vyx_screen_uri_name out dir)
  string(SUBSTRING ${dir} 0 1 first)
  string(SUBSTRING ${dir} 1 -1 rest)
  string(TOUPPER ${first} first)
  set(${out} ${first}${rest} PARENT_SCOPE)
endfunction()

# vyx_add_screen(<dir> QML_FILES <files...> [SOURCES <files...>] [RESOURCES <files...>]
#                [DEPS <targets...>])
# One screen folder: the static QML module vyx_screen_<dir> (URI Vyx.Screens.<Dir>,
# plugin class Vyx_Screens_<Dir>Plugin) with its controller sources and QML.
# DEPS: what the controllers link (default: vyx_core vyx_ui). The kit is built
# first in any case, so the QML compiler sees its types. Start-up links and
# imports every screen added here (src/app).
function(vyx_add_screen dir)
  cmake_parse_arguments(S "" "" "QML_FILES;SOURCES;RESOURCES;DEPS" ${ARGN})
  if(NOT S_DEPS)
    set(S_DEPS vyx_core vyx_ui)
  endif()
  vyx_screen_uri_name(Dir ${dir})
  set(target vyx_screen_${dir})

  qt_add_library(${target} STATIC)
  target_link_libraries(${target} PUBLIC ${S_DEPS} PRIVATE vyx_warnings)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  set(cachegen)
  if(NOT VYX_QML_CACHEGEN)
    set(cachegen NO_CACHEGEN)
  endif()
  add_dependencies(${target} vyx_ui)
  set(resources)
  if(S_RESOURCES)
    set(resources RESOURCES ${S_RESOURCES})
  endif()
  qt_add_qml_module(${target}
    URI Vyx.Screens.${Dir}
    ${cachegen}
    VERSION 1.0
    # Controllers derive from the kit's ScreenController.
    DEPENDENCIES Vyx
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Vyx/Screens/${Dir}
    QML_FILES ${S_QML_FILES}
    ${resources}
    SOURCES ${S_SOURCES}
  )
  vyx_library_build(${target} quick)
  set_property(GLOBAL APPEND PROPERTY VYX_SCREENS ${dir})
endfunction()
