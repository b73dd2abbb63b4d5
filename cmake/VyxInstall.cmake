# What `cmake --install` lays out, and the Debian package CPack makes of it.
# The QML modules are linked into the client; Qt and its QML modules come
# from the system.
include(GNUInstallDirs)

set(VYX_APP_ID app.vyx.Desktop)
set(VYX_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/vyx)
set(VYX_HOMEPAGE_URL "https://vyx.example/" CACHE STRING "Home page named in the AppStream metadata")
set(VYX_SCREENSHOT_BASE_URL "https://vyx.example/screenshots/" CACHE STRING
    "Where the published screenshots (docs/screenshots/*.png) are served, ending in /")

install(TARGETS vyx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The update helper is started by the client, never by the user.
install(TARGETS VYXApplyUpdate RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/vyx)

# The client finds these beside <bin>/../share/vyx (AppConfig::installedDataDir).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${VYX_SHARE_DIR}/assets)
install(FILES ${CMAKE_SOURCE_DIR}/node_modules/hls.js/dist/hls.min.js
        DESTINATION ${VYX_SHARE_DIR}/node_modules/hls.js/dist)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/node_modules/@fontsource/poppins/files/
        DESTINATION ${VYX_SHARE_DIR}/node_modules/@fontsource/poppins/files
        FILES_MATCHING PATTERN "poppins-latin-*-normal.woff*")

set(_linux ${CMAKE_SOURCE_DIR}/packaging/linux)
install(FILES ${_linux}/${VYX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${_linux}/${VYX_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${VYX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${VYX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/vyx.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VYX_APP_ID}.svg)
foreach(size 48 128 256)
  install(FILES ${_linux}/icons/${VYX_APP_ID}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${VYX_APP_ID}.png)
endforeach()

# Debian package: shared-library dependencies from dpkg-shlibdeps, plus the
# QML modules and fonts the client loads at run time, which no linker sees.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vyx)
set(CPACK_PACKAGE_VENDOR VYX)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of an online catalogue of films, series and live TV")
set(CPACK_PACKAGE_CONTACT "VYX <support@vyx.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-templates, qml6-module-qtquick-dialogs, qml6-module-qtquick-shapes, qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtwebengine, qml6-module-qtwebchannel, qml6-module-qtcore, qml6-module-qt-labs-platform, qml6-module-qt-labs-folderlistmodel, libqt6sql6-sqlite, libqt6svg6, fonts-material-design-icons-iconfont, fonts-noto-core")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Browse and search the catalogue, open a film's page with its watch links,\n watch in the built-in player, watch live TV with a programme guide and\n time shift, download films with resume, and keep personal lists.")
include(CPack)
