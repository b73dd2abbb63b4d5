# The shell against the demo service: screenshots and the start-up, memory
# and scrolling figures (tools/screenshot/screenshot.sh, bench/ui/run.sh).
get_property(VYX_SCREENS_HAVE_HOME GLOBAL PROPERTY VYX_SCREENS_HAVE_HOME)
if(VYX_SCREENS_HAVE_HOME)
  add_executable(vyx-ui-snapshot ${CMAKE_SOURCE_DIR}/tools/screenshot/ui_snapshot.cpp)
  target_link_libraries(vyx-ui-snapshot PRIVATE vyx_ui vyx_uiplugin vyx_screens Qt6::Quick Qt6::WebEngineQuick Qt6::Test
    vyx_warnings)
  target_link_libraries(vyx-ui-snapshot PRIVATE vyx_screen_details vyx_screen_detailsplugin)
endif()
