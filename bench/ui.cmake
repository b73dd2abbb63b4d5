# The shell against the demo service: screenshots and the start-up, memory
# and scrolling figures (tools/screenshot/screenshot.sh, bench/ui/run.sh), and
# the plain Qt Quick floor they are set against.
add_executable(vyx-ui-snapshot ${CMAKE_SOURCE_DIR}/tools/screenshot/ui_snapshot.cpp)
target_link_libraries(vyx-ui-snapshot PRIVATE vyx_ui vyx_uiplugin vyx_screen_home vyx_screen_homeplugin
  Qt6::Quick Qt6::WebEngineQuick Qt6::Test vyx_warnings)
target_include_directories(vyx-ui-snapshot PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ui)
# The toolkit's floor that the UI figures are set against: plain Qt Quick.
add_executable(vyx-ui-floor ${CMAKE_CURRENT_SOURCE_DIR}/ui/ui_floor.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/frame_probe.h)
target_link_libraries(vyx-ui-floor PRIVATE Qt6::Quick Qt6::Qml Qt6::Test vyx_warnings)
target_link_libraries(vyx-ui-snapshot PRIVATE vyx_screen_downloadsplugin vyx_screen_updateplugin vyx_screen_aboutplugin)
target_link_libraries(vyx-ui-snapshot PRIVATE vyx_browserplugin vyx_screen_tvchannelsplugin vyx_screen_nativeplayerplugin vyx_screen_tvguideplugin)
target_link_libraries(vyx-ui-snapshot PRIVATE vyx_screen_details vyx_screen_detailsplugin)
target_link_libraries(vyx-ui-snapshot PRIVATE vyx_screen_player vyx_screen_playerplugin)
