# Precompiled headers, one per layer kind, each built once and reused by every
# target of that kind (VYX_PRECOMPILE_HEADERS, on in the CI preset): most of a
# unit's front-end time goes to Qt's and QCoro's headers. The lists hold only
# what many units include; a header of our own never goes in (it would make
# every unit rebuild when it changes).
#
#   vyx_pch_core   the non-UI libraries, tools, tests, benchmarks  Qt Core/Network, QCoro
#   vyx_pch_quick  the kit, screens, browser and start-up          + Qt Qml/Quick
#
# GCC takes a precompiled header only where the Qt module macros it saw
# (QT_SQL_LIB, QT_TESTCASE_BUILDDIR, ...) are defined alike, so each list holds
# the headers of modules that every target of its kind links; Qt Test's
# headers stay out (each test defines its own QT_TESTCASE_BUILDDIR).
#
# vyx_use_pch(<target> core|quick) attaches one; without the option it does nothing.

if(VYX_PRECOMPILE_HEADERS)
  set(VYX_PCH_CORE_HEADERS
    <algorithm> <functional> <memory> <optional> <stdexcept> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
    <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QLoggingCategory> <QObject>
    <QPointer> <QRegularExpression> <QString> <QStringList> <QTimer> <QUrl> <QVariant>
    <QNetworkAccessManager> <QNetworkReply>
    <QCoroTask> <QCoroNetworkReply>)
  set(VYX_PCH_QUICK_HEADERS ${VYX_PCH_CORE_HEADERS}
    <QQmlEngine> <QtQml/qqmlregistration.h> <QQuickItem> <QQuickWindow>)

  set(_pch_dummy ${CMAKE_BINARY_DIR}/generated_pch/pch_unit.cpp)
  file(CONFIGURE OUTPUT ${_pch_dummy} CONTENT "// The unit that builds a shared precompiled header.\n")
  foreach(kind core quick)
    add_library(vyx_pch_${kind} STATIC ${_pch_dummy})
    set_target_properties(vyx_pch_${kind} PROPERTIES AUTOMOC OFF)
    target_link_libraries(vyx_pch_${kind} PRIVATE
      Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network
      # -Wpedantic changes the predefined macros, which a precompiled header must match.
      vyx_warnings)
  endforeach()
  target_link_libraries(vyx_pch_quick PRIVATE Qt6::Qml Qt6::Quick)
  target_precompile_headers(vyx_pch_core PRIVATE ${VYX_PCH_CORE_HEADERS})
  target_precompile_headers(vyx_pch_quick PRIVATE ${VYX_PCH_QUICK_HEADERS})
endif()

function(vyx_use_pch target kind)
  if(VYX_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} REUSE_FROM vyx_pch_${kind})
  endif()
endfunction()

# vyx_library_build(<target>): how a library under src/ is compiled (its
# precompiled header, and unity batches when VYX_UNITY_BUILD is on).
function(vyx_library_build target kind)
  vyx_use_pch(${target} ${kind})
  if(VYX_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  endif()
endfunction()
