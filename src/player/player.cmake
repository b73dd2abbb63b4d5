# vyx_player: watch address, request rules and the web view host logic, free
# of WebEngine so that the download engine and unit tests can use it.
set(_p ${CMAKE_CURRENT_LIST_DIR})
vyx_add_library(vyx_player
  SOURCES
    ${_p}/state_error.h
    ${_p}/hls_utils.h ${_p}/hls_utils.cpp
    ${_p}/request_rules.h ${_p}/request_rules.cpp
    ${_p}/watch_url.h ${_p}/watch_url.cpp
    ${_p}/browser_view.h ${_p}/browser_platform_error.h
    ${_p}/desktop_download_offer.h ${_p}/desktop_download_offer.cpp
    ${_p}/desktop_player_handle.h ${_p}/desktop_player_handle.cpp
    ${_p}/win_player_handle.h ${_p}/win_player_handle.cpp
    ${_p}/desktop_webview_shared.h ${_p}/desktop_webview_shared.cpp
    ${_p}/desktop_webview_params.h
    ${_p}/stream_player_html.h ${_p}/stream_player_html.cpp
    ${_p}/windows_desktop_webview.h ${_p}/windows_desktop_webview.cpp
  DEPS vyx_base vyx_dto
)

# vyx_browser: the Qt WebEngine side, as the QML module Vyx.Browser.
qt_add_library(vyx_browser STATIC)
target_link_libraries(vyx_browser
  PUBLIC vyx_player Qt6::Qml Qt6::Quick Qt6::QuickControls2 Qt6::WebEngineQuick Qt6::WebChannel
  PRIVATE vyx_warnings)
target_include_directories(vyx_browser PUBLIC ${CMAKE_SOURCE_DIR}/src PRIVATE ${CMAKE_CURRENT_LIST_DIR}/browser)
qt_add_qml_module(vyx_browser
  URI Vyx.Browser
  VERSION 1.0
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Vyx/Browser
  QML_FILES
    browser/DesktopWebView.qml
  SOURCES
    browser/browser_environment.h browser/browser_environment.cpp
    browser/browser_request_interceptor.h browser/browser_request_interceptor.cpp
    browser/desktop_webview.h browser/desktop_webview.cpp
    browser/web_message_sink.h
    browser/webengine_browser_view.h browser/webengine_browser_view.cpp
)
