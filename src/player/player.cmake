# vyx_player: watch address, request rules and the web view host logic, free
# of WebEngine so that the download engine and unit tests can use it.
vyx_add_library(vyx_player
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/state_error.h
    ${CMAKE_CURRENT_LIST_DIR}/hls_utils.h ${CMAKE_CURRENT_LIST_DIR}/hls_utils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/request_rules.h ${CMAKE_CURRENT_LIST_DIR}/request_rules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/watch_url.h ${CMAKE_CURRENT_LIST_DIR}/watch_url.cpp
  DEPS vyx_base
)
