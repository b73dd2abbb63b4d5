# The shell against the demo service: screenshots and the start-up, memory
# and scrolling figures (tools/screenshot/screenshot.sh, bench/ui/run.sh).
add_executable(vyx-ui-snapshot ${CMAKE_SOURCE_DIR}/tools/screenshot/ui_snapshot.cpp)
target_link_libraries(vyx-ui-snapshot PRIVATE vyx_ui vyx_uiplugin vyx_screen_home vyx_screen_homeplugin
  Qt6::Quick Qt6::WebEngineQuick Qt6::Test vyx_warnings)
