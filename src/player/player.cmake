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

